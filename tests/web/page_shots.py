#!/usr/bin/python3
"""The two pictures of the page in README: at a phone's size with its on-screen keys and
at a desktop's, each with the example scene loaded.

  page_shots.py SITE_DIR OUTPUT_DIR      (writes browser-phone.png, browser-desktop.png)
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_devices  # noqa: E402
import page_test  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

LOAD_EXAMPLE = [Keys.ENTER, Keys.ENTER] + list('torus-and-sphere.3d') + [Keys.ENTER, Keys.ESCAPE]


def main():
    site, output = sys.argv[1], os.path.abspath(sys.argv[2])
    port = page_test.free_port()
    server = page_devices.serve(site, port)
    work = tempfile.mkdtemp(prefix='kv-shots-')
    page = page_test.Page('http://127.0.0.1:%d/index.html' % port, os.path.join(work, 'profile'))
    try:
        for name, size, touch, ratio in (('phone', (390, 844), True, 2), ('desktop', (1280, 800), False, 1)):
            page_devices.emulate(page, size, touch, ratio)
            page.load('')
            page.type(LOAD_EXAMPLE)
            page.idle()
            page.js('document.getElementById("note").textContent = ""; document.activeElement.blur()')
            page.driver.save_screenshot(os.path.join(output, 'browser-%s.png' % name))
    finally:
        page.driver.quit()
        page_devices.stop(server)


if __name__ == '__main__':
    main()
