#!/usr/bin/python3
"""The SVG pictures against the PNG ones: kestrovarinda-play writes both at each @shot
of the start-up, menu, dialog and render scripts; headless Chromium rasterises each SVG
at 640 x 480 and at least MIN_AGREEMENT of its pixels must equal the PNG's. Every SVG
written (the screen, the scene and the plotter lines) must parse as XML and load in
Chromium. The rasterised SVGs that fall short are left in OUTPUT_DIR to look at.

  svg_agreement.py PLAY_BINARY OUTPUT_DIR
"""
import base64
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(os.path.dirname(HERE), 'e2e')
SCRIPTS = ['startup', 'menus_walk', 'dialogs', 'setup_colors', 'about_box', 'cursor_line', 'cursor_edge',
           'file_load_errors', 'render_torus', 'render_cube', 'render_sphere']
MIN_AGREEMENT = 99.0
# The scene and plotter outputs, from the torus in three modes.
VECTOR_SCRIPTS = {
    'torus_color': 'Enter Enter Esc',
    'torus_dotlines': 'Enter Down*4 Enter Esc',
    'torus_wireframe': 'Enter Down*1 Enter Esc',
}
TORUS = ('Right Enter Down Enter Enter Right*15 Enter Right*5 Enter Enter Enter '
         'Right Enter Down Enter Esc Right ')

COMPARE = """
const [svg, png, done] = arguments;
const load = src => new Promise((ok, fail) => {
  const image = new Image(); image.onload = () => ok(image); image.onerror = () => fail(src.slice(0, 40));
  image.src = src; });
Promise.all([load('data:image/svg+xml;base64,' + svg), load('data:image/png;base64,' + png)]).then(([a, b]) => {
  const canvas = document.createElement('canvas'); canvas.width = 640; canvas.height = 480;
  const g = canvas.getContext('2d');
  g.drawImage(a, 0, 0, 640, 480);
  const da = g.getImageData(0, 0, 640, 480).data;
  const shown = canvas.toDataURL('image/png');
  g.clearRect(0, 0, 640, 480); g.drawImage(b, 0, 0);
  const db = g.getImageData(0, 0, 640, 480).data;
  let same = 0;
  for (let i = 0; i < 640 * 480 * 4; i += 4)
    if (da[i] === db[i] && da[i + 1] === db[i + 1] && da[i + 2] === db[i + 2]) ++same;
  done([same, shown]);
}).catch(e => done([-1, String(e)]));
"""
LOADS = """
const [svg, done] = arguments;
const image = new Image();
image.onload = () => done(image.naturalWidth > 0);
image.onerror = () => done(false);
image.src = 'data:image/svg+xml;base64,' + svg;
"""


def run_play(play, folder, args, keys):
    path = os.path.join(folder, 'run.keys')
    with open(path, 'w') as f:
        f.write(keys)
    subprocess.run([play, '--keys', path] + args, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   timeout=120)


def make_pictures(play, folder):
    """The (name, svg, png) triples of the scripts, each @shot with an @svg beside it."""
    pairs = []
    for name in SCRIPTS:
        with open(os.path.join(E2E, name + '.keys')) as f:
            text = f.read()
        shots = re.findall(r'@shot (\S+)\.png', text)
        text = re.sub(r'@shot (\S+)\.png', r'@shot \1.png @svg \1.svg', text)
        run_play(play, folder, ['--final', name + '_end.png', '--svg', name + '_end.svg'], text)
        pairs += [(shot, shot + '.svg', shot + '.png') for shot in shots + [name + '_end']]
    return pairs


def make_vectors(play, folder):
    files = []
    for name, keys in VECTOR_SCRIPTS.items():
        args = ['--svg-scene', name + '_scene.svg', '--svg-plot', name + '_plot.svg', '--hidden', '--layers']
        run_play(play, folder, args, TORUS + keys)
        files += [name + '_scene.svg', name + '_plot.svg']
    return files


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ('--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--force-device-scale-factor=1',
                '--user-data-dir=' + profile):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.set_script_timeout(60)
    return driver


def b64(path):
    with open(path, 'rb') as f:
        return base64.b64encode(f.read()).decode()


def main():
    play, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    pairs = make_pictures(play, out)
    vectors = make_vectors(play, out)
    failures = []
    for svg in [p[1] for p in pairs] + vectors:
        try:
            ET.parse(os.path.join(out, svg))
        except ET.ParseError as error:
            failures.append('%s: not XML: %s' % (svg, error))
    largest = max(os.path.getsize(os.path.join(out, p[1])) for p in pairs)
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            driver.get('about:blank')
            for name, svg, png in pairs:
                same, shown = driver.execute_async_script(COMPARE, b64(os.path.join(out, svg)),
                                                          b64(os.path.join(out, png)))
                if same < 0:
                    failures.append('%s: Chromium could not load it (%s)' % (svg, shown))
                    continue
                percent = 100.0 * same / (640 * 480)
                print('svg-agreement: %-36s %7.3f %% of the pixels' % (name, percent))
                if percent < MIN_AGREEMENT:
                    failures.append('%s: %.3f %% < %.1f %%' % (name, percent, MIN_AGREEMENT))
                    with open(os.path.join(out, name + '.chromium.png'), 'wb') as f:
                        f.write(base64.b64decode(shown.split(',', 1)[1]))
            for svg in vectors:
                if not driver.execute_async_script(LOADS, b64(os.path.join(out, svg))):
                    failures.append('%s: Chromium could not load it' % svg)
        finally:
            driver.quit()
    print('svg-agreement: %d pictures, the largest screen SVG %d bytes' % (len(pairs), largest))
    for failure in failures:
        print('svg-agreement: FAIL ' + failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
