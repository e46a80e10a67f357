#!/usr/bin/python3
"""Opens the page's ?bench mode in headless Chromium and prints its frame times.

  bench/web_bench.py [SITE_DIR]      (build-web/site by default)
  bench/web_bench.py --native BENCH_RENDER [--native ...] [--rounds N] [--core C] [--row NAME ...] [SITE_DIR ...]

With --native, each round times every BM_Frame row in turn: the row in every
bench_render named (the fastest of three repetitions of at least a second, as the page
takes the fastest of three rounds), then in every page named (?bench=ROW), all on core
C when it is given. Row by row, the native and browser times are taken moments apart,
so that a machine whose speed wanders from minute to minute weighs on both alike. The
end prints the median of the rounds and, for the last page against each native build,
the median of the rounds' ratios.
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
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def browser_output(site, row=''):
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
            query = 'bench=' + urllib.parse.quote(row) if row else 'bench'
            driver.get('http://127.0.0.1:%d/index.html?%s' % (port, query))
            end = time.time() + 600
            while time.time() < end:
                if driver.execute_script('return !!(window.Module && Module.kv && Module.kv.benchDone)'):
                    break
                time.sleep(0.5)
            return driver.execute_script("return document.getElementById('output').textContent")
        finally:
            driver.quit()
            server.terminate()


def browser_times(site, row=''):
    """The page's rows (or the one row) as {name: ms}."""
    times = {}
    for line in browser_output(site, row).splitlines():
        m = re.match(r'^(\S+/\S+)\s+([0-9.]+)$', line)
        if m:
            times[m.group(1)] = float(m.group(2))
    return times


def native_rows(binary):
    """The names of bench_render's BM_Frame rows, without BM_Frame/."""
    out = subprocess.run([binary, '--benchmark_list_tests', '--benchmark_filter=BM_Frame/'],
                         check=True, capture_output=True, text=True).stdout
    return [line[len('BM_Frame/'):] for line in out.split()]


def native_times(binary, row):
    """bench_render's BM_Frame row as {name: ms}, the fastest repetition."""
    with tempfile.NamedTemporaryFile(suffix='.json') as out:
        subprocess.run([binary, '--benchmark_filter=^BM_Frame/%s$' % re.escape(row), '--benchmark_min_time=1',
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


def compare(natives, sites, rounds, only):
    rows = {}  # name -> column -> the rounds' times
    names = [n for n in native_rows(natives[0]) if not only or n in only]
    for r in range(rounds):
        for name in names:
            for binary in natives:
                for n, ms in native_times(binary, name).items():
                    rows.setdefault(n, {}).setdefault(binary, []).append(ms)
            for site in sites:
                for n, ms in browser_times(site, name).items():
                    rows.setdefault(n, {}).setdefault(site, []).append(ms)
        print('round %d of %d done' % (r + 1, rounds), file=sys.stderr)
    columns = natives + sites
    print('| frame | ' + ' | '.join(columns) + ' | ' +
          ' | '.join('page / ' + os.path.basename(b) for b in natives) + ' |')
    for name in names:
        cols = rows.get(name, {})
        if any(len(cols.get(c, [])) != rounds for c in columns):
            continue
        med = ['%.3f' % statistics.median(cols[c]) for c in columns]
        ratios = ['%.2f' % statistics.median(p / n for p, n in zip(cols[sites[-1]], cols[b])) for b in natives]
        print('| %s | %s |' % (name, ' | '.join(med + ratios)))


def main():
    parser = argparse.ArgumentParser(description='The browser\'s BM_Frame rows, and the native ones beside them.')
    parser.add_argument('sites', nargs='*', default=[os.path.join(ROOT, 'build-web', 'site')])
    parser.add_argument('--native', action='append', default=[], help='a bench_render to time in each round')
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--core', type=int, help='the one core every program runs on')
    parser.add_argument('--row', action='append', default=[], help='a row to time (all rows by default)')
    args = parser.parse_args()
    if args.core is not None:
        os.sched_setaffinity(0, {args.core})  # inherited by the native bench, the server and Chromium
    if args.native:
        compare(args.native, args.sites, args.rounds, args.row)
    else:
        for site in args.sites:
            print(browser_output(site), end='')


if __name__ == '__main__':
    main()
