#!/usr/bin/python3
"""Opens the page's ?bench mode in headless Chromium and prints its frame times.

  bench/web_bench.py [SITE_DIR]      (build-web/site by default)
  bench/web_bench.py --native BENCH_RENDER [--native ...] [--rounds N] [--core C] [SITE_DIR ...]

With --native, each round times the native BM_Frame rows of every bench_render named
(the fastest of three repetitions of at least a second, as the page takes the fastest
of three rounds) and then those of every page named, one after the other, all on core
C when it is given; the end prints the median of the rounds, and the ratio of the last
page to each native build.
"""
import argparse
import json
import os
import re
import statistics
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def browser_output(site):
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([os.path.join(ROOT, 'scripts', 'serve-web.sh'), str(port), site],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    with tempfile.TemporaryDirectory() as profile:
        for arg in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update',
                    '--disable-sync', '--user-data-dir=' + profile):
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        time.sleep(0.5)
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        try:
            driver.set_script_timeout(600)
            driver.get('http://127.0.0.1:%d/index.html?bench' % port)
            end = time.time() + 600
            while time.time() < end:
                if driver.execute_script('return !!(window.Module && Module.kv && Module.kv.benchDone)'):
                    break
                time.sleep(0.5)
            return driver.execute_script("return document.getElementById('output').textContent")
        finally:
            driver.quit()
            server.terminate()


def browser_times(site):
    """The page's rows as {name: ms}."""
    times = {}
    for line in browser_output(site).splitlines():
        m = re.match(r'^(\S+/\S+)\s+([0-9.]+)$', line)
        if m:
            times[m.group(1)] = float(m.group(2))
    return times


def native_times(binary):
    """bench_render's BM_Frame rows as {name: ms}, the fastest repetition of each."""
    with tempfile.NamedTemporaryFile(suffix='.json') as out:
        subprocess.run([binary, '--benchmark_filter=BM_Frame/', '--benchmark_min_time=1',
                        '--benchmark_repetitions=3', '--benchmark_out=' + out.name,
                        '--benchmark_out_format=json'], check=True, stdout=subprocess.DEVNULL)
        runs = json.load(open(out.name))['benchmarks']
    scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}
    times = {}
    for run in runs:
        if run.get('run_type') != 'iteration':
            continue
        name = run['run_name'][len('BM_Frame/'):]
        ms = run['real_time'] * scale[run['time_unit']]
        times[name] = min(ms, times.get(name, ms))
    return times


def compare(natives, sites, rounds):
    rows = {}  # name -> column -> the rounds' times
    for r in range(rounds):
        for binary in natives:
            for name, ms in native_times(binary).items():
                rows.setdefault(name, {}).setdefault(binary, []).append(ms)
        for site in sites:
            for name, ms in browser_times(site).items():
                rows.setdefault(name, {}).setdefault(site, []).append(ms)
        print('round %d of %d done' % (r + 1, rounds), file=sys.stderr)
    columns = natives + sites
    print('| frame | ' + ' | '.join(columns) + ' | ' +
          ' | '.join('page / ' + os.path.basename(b) for b in natives) + ' |')
    for name, cols in rows.items():
        med = {c: statistics.median(cols[c]) for c in columns if c in cols}
        if len(med) < len(columns):
            continue
        cells = ['%.3f' % med[c] for c in columns] + ['%.2f' % (med[sites[-1]] / med[b]) for b in natives]
        print('| %s | %s |' % (name, ' | '.join(cells)))


def main():
    parser = argparse.ArgumentParser(description='The browser\'s BM_Frame rows, and the native ones beside them.')
    parser.add_argument('sites', nargs='*', default=[os.path.join(ROOT, 'build-web', 'site')])
    parser.add_argument('--native', action='append', default=[], help='a bench_render to time in each round')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--core', type=int, help='the one core every program runs on')
    args = parser.parse_args()
    if args.core is not None:
        os.sched_setaffinity(0, {args.core})  # inherited by the native bench, the server and Chromium
    if args.native:
        compare(args.native, args.sites, args.rounds)
    else:
        for site in args.sites:
            print(browser_output(site), end='')


if __name__ == '__main__':
    main()
