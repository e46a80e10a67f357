#!/usr/bin/python3
"""The browser page against the headless player: headless Chromium loads the page from
scripts/serve-web.sh, the key scripts are typed into its canvas, and at each @shot and
at the end the canvas must be, pixel for pixel, the picture kestrovarinda-play writes
for the same keys. Then the page's files: a scene saved and found again after a reload,
a scene opened from a file, a broken scene, and F12's screenshot.

  page_test.py SITE_DIR PLAY_BINARY OUTPUT_DIR
"""
import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import types

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_indexed import PALETTE, read_indexed  # noqa: E402
import page_devices  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
E2E = os.path.join(ROOT, 'tests', 'e2e')
# Every primitive in every mode in one page load, spheres included.
SCRIPTS = [os.path.join(E2E, name) for name in (
    'startup.keys', 'menus_walk.keys', 'dialogs.keys', 'setup_colors.keys')] + [
    os.path.join(ROOT, 'tests', 'backends', 'every_primitive.keys'), os.path.join(HERE, 'movie_maker.keys')]
PAGE_FILES = {'/', '/index.html', '/kestrovarinda.js', '/kestrovarinda.wasm', '/sw.js', '/manifest.webmanifest',
              '/torus-and-sphere.3d'} | {'/kestrovarinda-%d.png' % n for n in (32, 48, 64, 128, 256)}
KEY_NAMES = {
    'Enter': Keys.ENTER, 'Esc': Keys.ESCAPE, 'Up': Keys.ARROW_UP, 'Down': Keys.ARROW_DOWN,
    'Left': Keys.ARROW_LEFT, 'Right': Keys.ARROW_RIGHT, 'Backspace': Keys.BACK_SPACE,
    'Tab': Keys.TAB, 'Space': ' ', 'Home': Keys.HOME, 'End': Keys.END, 'PgUp': Keys.PAGE_UP,
    'PgDn': Keys.PAGE_DOWN, 'Ins': Keys.INSERT, 'Del': Keys.DELETE,
}
KEY_NAMES.update({'F%d' % n: getattr(Keys, 'F%d' % n) for n in range(1, 11)})
CANVAS_INDICES = """
const palette = %s;
const colors = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i]));
const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
let text = '';
for (let at = 0; at < 640 * 480; at += 4096) {
  const chunk = [];
  for (let i = at; i < Math.min(at + 4096, 640 * 480); ++i) {
    const index = colors.get((data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2]);
    chunk.push(index === undefined || data[4 * i + 3] !== 255 ? 255 : index);
  }
  text += String.fromCharCode.apply(null, chunk);
}
return btoa(text);
""" % [list(c) for c in PALETTE]

failures = []


def tokens(text):
    """The tokens of a key script: quoted text, or words; # starts a comment."""
    found = []
    for line in text.splitlines():
        for match in re.finditer(r'"((?:[^"\\]|\\.)*)"|(#.*)|(\S+)', line):
            if match.group(2) is not None:
                break
            if match.group(1) is not None:
                found.append(('text', re.sub(r'\\(.)', r'\1', match.group(1))))
            else:
                found.append(('word', match.group(3)))
    return found


def steps(text):
    """The script as ('keys', [...]), ('shot', name) and ('frames', n) steps."""
    items, words = [], iter(tokens(text))
    for kind, value in words:
        if kind == 'text':
            items.append(('keys', list(value)))
        elif value in ('@shot', '@frames', '@ticks'):
            items.append((value[1:], next(words)[1]))
        elif value.startswith('@'):
            continue  # @state and @record change nothing on the screen
        else:
            name, _, count = value.partition('*')
            key = KEY_NAMES.get(name, name if len(name) == 1 else None)
            if key is None:
                raise ValueError('unknown key ' + value)
            items.append(('keys', [key] * int(count or 1)))
    return items


def play(script_path, folder, files=(), final='final.png'):
    """Runs the headless player in folder; its @shot pictures and the final one land there."""
    for f in files:
        shutil.copy(f, folder)
    subprocess.run([PLAY, '--keys', script_path, '--final', final], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, timeout=120)


def keys_folder(work, name, scripts):
    """A new folder work/name with each of scripts (part name, keys) as part.keys in it."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    for part, text in scripts:
        with open(os.path.join(folder, part + '.keys'), 'w') as f:
            f.write(text)
    return folder


class Page:
    def __init__(self, url, profile):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        for arg in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update',
                    '--disable-sync', '--window-size=1400,1100', '--user-data-dir=' + profile):
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
        self.url = url

    def load(self, query='?step'):
        self.driver.get(self.url + query)
        self.wait(lambda: self.js('return !!(window.Module && Module.kv && Module.kv.running)'), 'start-up')
        self.idle()

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def wait(self, condition, what, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return
            time.sleep(0.02)
        raise TimeoutError('the page did not get to ' + what)

    def idle(self):
        """Waits until the program waits for a key with its picture on the canvas; 1 at
        a keyboard wait, 2 at a poll."""
        where = []
        self.wait(lambda: where.append(self.js('return Module.kv.idleAt()')) or where[-1] != 0, 'a keyboard wait')
        return where[-1]

    def type(self, keys):
        self.driver.find_element(By.ID, 'screen').click()
        chain = ActionChains(self.driver)
        for key in keys:
            chain.send_keys(key)
        chain.perform()

    def frames(self, count):
        if self.idle() == 2:  # a blocking wait passes over the directive
            self.js('Module.kv.grantFrames(arguments[0])', count)
        self.idle()

    def canvas(self):
        self.idle()
        return base64.b64decode(self.js(CANVAS_INDICES))

    def run(self, text, expected_folder, label, final='final.png'):
        for kind, value in steps(text):
            if kind == 'keys':
                self.type(value)
            elif kind == 'frames':
                self.frames(int(value))
            elif kind == 'ticks':
                raise ValueError('the page cannot advance its clock: ' + label)
            else:
                compare(self.canvas(), os.path.join(expected_folder, value), label + ' ' + value)
        compare(self.canvas(), os.path.join(expected_folder, final), label + ' (end)')

    def opened(self, action, then=()):
        """Opens a scene with action, types the keys of then (Esc from a pull-down) and
        waits until the program has taken it."""
        count = self.js('return Module.kv.scenesOpened')
        action()
        if then:
            self.type(list(then))
        self.wait(lambda: self.js('return Module.kv.scenesOpened') > count, 'the scene opened')

    def open_file(self, path, then=()):
        self.opened(lambda: self.driver.find_element(By.ID, 'picker').send_keys(path), then)

    def drop_file(self, path, then=()):
        self.opened(lambda: self.drop([(os.path.basename(path), path)]), then)

    def drop(self, files):
        """Drops files, (name, path) pairs, on the canvas at once."""
        contents = []
        for name, path in files:
            with open(path, 'rb') as f:
                contents.append([name, list(f.read())])
        self.js("""
            const transfer = new DataTransfer();
            for (const [name, bytes] of arguments[0]) transfer.items.add(new File([new Uint8Array(bytes)], name));
            document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));
        """, contents)

    def errors(self):
        return [e['message'] for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']


def write_png(path, indices):
    """The indices as an 8-bit indexed PNG, for looking at a failure."""
    import struct
    import zlib

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    raw = b''.join(b'\0' + bytes(min(i, 15) for i in indices[y * 640:(y + 1) * 640]) for y in range(480))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 640, 480, 8, 3, 0, 0, 0)) +
                chunk(b'PLTE', bytes(v for c in PALETTE for v in c)) + chunk(b'IDAT', zlib.compress(raw)) +
                chunk(b'IEND', b''))


def compare(actual, expected_png, label):
    with open(expected_png, 'rb') as f:
        width, height, expected = read_indexed(f.read())
    if (width, height) != (640, 480) or actual == expected:
        if (width, height) != (640, 480):
            failures.append('%s: the expected picture is %dx%d' % (label, width, height))
        return
    differing = [i for i in range(len(expected)) if actual[i] != expected[i]]
    first = differing[0]
    name = re.sub(r'[^A-Za-z0-9_.-]+', '_', label)
    write_png(os.path.join(OUTPUT, name + '_actual.png'), actual)
    failures.append('%s: %d pixels differ, the first at (%d, %d): canvas %d, player %d' % (
        label, len(differing), first % 640, first // 640, actual[first], expected[first]))


def script_tests(page, work):
    for path in SCRIPTS:
        name = os.path.basename(path)
        folder = os.path.join(work, name)
        os.makedirs(folder)
        play(path, folder)
        page.load()
        with open(path) as f:
            page.run(f.read(), folder, name)


def opened_as_typed(page, work, name, text, scene, open_scene, then=()):
    """Opens scene in the page, types then, and compares the canvas with the player's
    picture after the keys of text, which load the same file."""
    folder = os.path.join(work, name)
    os.makedirs(folder)
    script = os.path.join(folder, name + '.keys')
    with open(script, 'w') as f:
        f.write(text)
    play(script, folder, [scene])
    open_scene(scene, then)
    compare(page.canvas(), os.path.join(folder, 'final.png'), name)


CUBE_AND_SAVE = 'Right Enter Down*3 Enter Enter Right*15 Enter Left Down Enter "saved.3d" Enter\n'
LOAD_SAVED = 'Enter Enter "saved.3d" Enter @shot loaded.png\n'


def saved_scene_tests(page, work):
    """A scene saved in the page is kept in the browser and loads after a reload;
    "Download" gives it back; another file of its name is opened beside it."""
    folder = keys_folder(work, 'saved', (('save', CUBE_AND_SAVE), ('load', LOAD_SAVED)))
    play(os.path.join(folder, 'save.keys'), folder, final='saved.png')
    play(os.path.join(folder, 'load.keys'), folder)
    page.load()
    page.run(CUBE_AND_SAVE, folder, 'save', final='saved.png')
    page.wait(lambda: page.js('return Module.kv.persisted'), 'the saved scene kept')
    page.load()
    page.run(LOAD_SAVED, folder, 'load after a reload')
    # "Download" hands over the stored file as the player wrote it.
    Select(page.driver.find_element(By.ID, 'files')).select_by_value('saved.3d')
    page.driver.find_element(By.ID, 'download').click()
    got = page.js('const d = Module.kv.lastDownload; return d && [d.name, Array.from(d.bytes)]')
    with open(os.path.join(folder, 'saved.3d'), 'rb') as f:
        if got is None or got[0] != 'saved.3d' or bytes(got[1]) != f.read():
            failures.append('Download does not give the saved scene')
    same_name_test(page, work, folder)


CUBE = 'Right Enter Down*3 Enter Enter Right*15 Enter\n'
NEWEST_KEPT = 'return FS.readdir("/kestrovarinda").filter(n => n.startsWith("unsaved-")).sort().pop() || null'


def kept_scene_test(page, work):
    """A changed scene nobody saved is kept in the browser's storage as the user works,
    with no further key, and after a reload the list offers it first."""
    folder = keys_folder(work, 'kept', (('save', CUBE_AND_SAVE), ('cube', CUBE)))
    play(os.path.join(folder, 'save.keys'), folder, final='saved.png')
    play(os.path.join(folder, 'cube.keys'), folder)
    page.load()
    before = page.js(NEWEST_KEPT)
    page.run(CUBE, folder, 'a cube left unsaved')
    page.wait(lambda: page.js(NEWEST_KEPT) not in (None, before) and page.js('return Module.kv.persisted'),
              'the changed scene kept', timeout=15)
    name = page.js(NEWEST_KEPT)
    page.load()
    first = page.js('return document.getElementById("files").options[0].value')
    if first != name:
        failures.append('the list offers %s first, not the kept scene %s' % (first, name))
    kept = page.js('return Array.from(FS.readFile("/kestrovarinda/" + arguments[0]))', name)
    with open(os.path.join(folder, 'saved.3d'), 'rb') as f:
        if bytes(kept) != f.read():
            failures.append('the kept scene is not the scene a save of the same keys writes')


def same_name_test(page, work, folder):
    """Another file of the same name is kept beside the saved scene, not over it."""
    other = os.path.join(work, 'other')
    os.makedirs(other)
    shutil.copy(os.path.join(E2E, 'file_load.files', 'scene.3d'), os.path.join(other, 'saved.3d'))
    shutil.copy(os.path.join(E2E, 'file_load.files', 'scene.3d'), os.path.join(folder, 'saved-1.3d'))
    with open(os.path.join(folder, 'beside.keys'), 'w') as f:
        f.write(LOAD_SAVED + 'Esc Enter Enter "saved-1.3d" Enter Esc\n')
    play(os.path.join(folder, 'beside.keys'), folder, final='beside.png')
    page.drop_file(os.path.join(other, 'saved.3d'), then=[Keys.ESCAPE])
    compare(page.canvas(), os.path.join(folder, 'beside.png'), 'a second saved.3d')
    kept = page.js('return Array.from(FS.readFile("/kestrovarinda/saved.3d"))')
    with open(os.path.join(folder, 'saved.3d'), 'rb') as f:
        if bytes(kept) != f.read():
            failures.append('opening a file of the same name replaced the saved scene')


def open_scene_tests(page, work):
    """"Open scene..." loads a file as File, Load does, on the menu bar: at once there,
    and from an open pull-down once Esc has closed it; a broken file dropped on the
    canvas gets the program's message."""
    scene = os.path.join(E2E, 'file_load.files', 'scene.3d')
    broken = os.path.join(E2E, 'file_load_errors.files', 'broken.3d')
    page.load()
    opened_as_typed(page, work, 'open_at_bar', 'Enter Enter "scene.3d" Enter Esc\n', scene, page.open_file)
    page.load()
    page.type([Keys.ARROW_RIGHT, Keys.ENTER])
    page.idle()
    opened_as_typed(page, work, 'open_in_pulldown', 'Right Enter Esc Left Enter Enter "scene.3d" Enter Esc Right\n',
                    scene, page.open_file, then=[Keys.ESCAPE])
    page.load()
    opened_as_typed(page, work, 'open_broken', 'Enter Enter "broken.3d" Enter\n', broken, page.drop_file)
    if not page.js('return Module.kv.running'):
        failures.append('the program ended after a broken scene')


def screenshot_and_exit_tests(page):
    """F12 hands over the screen as the PNG the window writes; File, Exit ends the
    program with status 0, and the page says so. The program waits in a message box over the menu bar."""
    page.js('Module.kv.lastDownload = null')
    page.type([Keys.F12])
    page.wait(lambda: page.js('return Module.kv.lastDownload !== null'), 'the screenshot')
    shot = page.js('return [Module.kv.lastDownload.name, Array.from(Module.kv.lastDownload.bytes)]')
    if shot[0] != 'kestrovarinda-0001.png':
        failures.append('the screenshot is called ' + shot[0])
    if read_indexed(bytes(shot[1]))[2] != page.canvas():
        failures.append('the screenshot is not the canvas')
    # The SVG button beside Screenshot offers the same screen as a drawing.
    page.js('Module.kv.lastDownload = null')
    page.driver.find_element(By.ID, 'shot-svg').click()
    page.wait(lambda: page.js('return Module.kv.lastDownload !== null'), 'the SVG screenshot')
    svg = page.js('const d = Module.kv.lastDownload; return [d.name, new TextDecoder().decode(d.bytes)]')
    if svg[0] != 'kestrovarinda-0002.svg' or not svg[1].startswith('<?xml') or '</svg>' not in svg[1]:
        failures.append('the SVG screenshot is %s, %d characters' % (svg[0], len(svg[1])))
    page.type([' ', Keys.ENTER, Keys.ARROW_UP, Keys.ENTER])
    page.wait(lambda: not page.js('return Module.kv.running'), 'the end of the program')
    if page.js('return Module.kv.exitCode') != 0:
        failures.append('File, Exit ended the program with %s' % page.js('return Module.kv.exitCode'))


def alt_enter_test(page, work):
    """Alt+Enter belongs to the page: the program never sees the Enter."""
    page.load()
    page.driver.find_element(By.ID, 'screen').click()
    ActionChains(page.driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
    compare(page.canvas(), os.path.join(work, 'startup.keys', 'final.png'), 'Alt+Enter')


def free_running_movie_maker(page):
    """Out of the test mode Movie Maker turns the scene at every animation frame by
    itself, and Esc still stops it."""
    page.load('')
    page.type([k for kind, keys in steps(TORUS_IN_MOVIE_MAKER) for k in keys])
    time.sleep(0.5)
    if page.js('return Module.kv.idleAt()') != 0:
        failures.append('Movie Maker waits for a key')
    first = base64.b64decode(page.js(CANVAS_INDICES))
    time.sleep(0.3)
    if base64.b64decode(page.js(CANVAS_INDICES)) == first:
        failures.append('Movie Maker does not turn the scene by itself')
    page.type([Keys.ESCAPE])
    if page.idle() != 1:
        failures.append('Esc does not stop Movie Maker')


def bench_row_test(page):
    """?bench=ROW times that row alone and prints it with a time, then 'bench done'."""
    page.driver.get(page.url + '?bench=Color/sphere_default')
    page.wait(lambda: page.js('return !!(window.Module && Module.kv && Module.kv.benchDone)'), 'the bench', timeout=60)
    lines = page.js("return document.getElementById('output').textContent").split('\n')
    rows = [l.split() for l in lines if '/' in l]
    if len(rows) != 1 or rows[0][0] != 'Color/sphere_default' or not float(rows[0][1]) > 0:
        failures.append('?bench=Color/sphere_default printed %r' % lines)
    if 'bench done' not in lines:
        failures.append('the bench did not say it was done')


TORUS_IN_MOVIE_MAKER = 'Right Enter Down Enter Enter Right*15 Enter Right*5 Enter Enter Enter Right Down*4 Enter'


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def main():
    global PLAY, OUTPUT
    site, PLAY, OUTPUT = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    os.makedirs(OUTPUT, exist_ok=True)
    port = free_port()
    server = subprocess.Popen([os.path.join(ROOT, 'scripts', 'serve-web.sh'), str(port), site],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    work = tempfile.mkdtemp(prefix='kv-page-')
    page = None
    try:
        time.sleep(0.5)
        page = Page('http://127.0.0.1:%d/index.html' % port, os.path.join(work, 'profile'))
        script_tests(page, work)
        alt_enter_test(page, work)
        free_running_movie_maker(page)
        saved_scene_tests(page, work)
        kept_scene_test(page, work)
        open_scene_tests(page, work)
        screenshot_and_exit_tests(page)
        bench_row_test(page)
        page_devices.run(page, site, work, OUTPUT, types.SimpleNamespace(
            steps=steps, tokens=tokens, compare=compare, play=play, keys_folder=keys_folder,
            failures=failures, E2E=E2E,
            CUBE_AND_SAVE=CUBE_AND_SAVE, free_port=free_port))
        failures.extend('browser: ' + e for e in page.errors())
    finally:
        if page is not None:
            page.driver.quit()
        server.terminate()
        log = server.communicate(timeout=10)[1]
        shutil.rmtree(work, ignore_errors=True)
    requested = set(m.group(1).split('?')[0] for m in re.finditer(r'"GET (\S+) HTTP', log))
    if not requested <= PAGE_FILES:
        failures.append('the page asked for ' + ', '.join(sorted(requested - PAGE_FILES)))
    for f in failures:
        print('FAIL: ' + f)
    print('page tests: %d scripts and the file tests, %d failures' % (len(SCRIPTS), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
