#!/usr/bin/python3
"""Opens the page's ?bench mode in headless Chromium and prints its frame times.

  bench/web_bench.py [SITE_DIR]      (build-web/site by default)
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build-web', 'site')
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
            print(driver.execute_script("return document.getElementById('output').textContent"), end='')
        finally:
            driver.quit()
            server.terminate()


if __name__ == '__main__':
    main()
