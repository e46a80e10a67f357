"""The page on other devices and without a network, for page_test.py: a phone's touch
screen driving the program through the on-screen keys alone, the page at five viewport
sizes, several files dropped at once, and the page after its first visit with the
server gone and then serving a new build."""
import json
import os
import shutil
import socket
import subprocess
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PHONE, TURNED = (390, 844), (844, 390)
VIEWPORTS = [((320, 568), True), (PHONE, True), (TURNED, True), ((768, 1024), True), ((1920, 1080), False)]
# The on-screen key of each key of a script.
PAD_KEYS = {'Enter': 'Enter', 'Esc': 'Escape', 'Up': 'ArrowUp', 'Down': 'ArrowDown', 'Left': 'ArrowLeft',
            'Right': 'ArrowRight', 'Backspace': 'Backspace', 'Space': ' '}

# A sphere and a cube, the Wireframe mode, and the scene saved as phone.3d, typed on the
# device's keyboard; after a reload, File, Load of it.
PHONE_MAKE = ('Right Enter Enter Enter Right*12 Enter Enter Enter @shot sphere.png '
              'Down*3 Enter Enter Right*15 Enter @shot cube.png '
              'Right Right Down Enter Esc @shot wireframe.png '
              'Left Left Left Enter Down Enter "phone.3d" Enter\n')
PHONE_LOAD = 'Enter Enter "phone.3d" Enter\n'
EXAMPLE_LOAD = 'Enter Enter "torus-and-sphere.3d" Enter\n'


def emulate(page, size, touch, ratio=None):
    """The viewport of a phone or tablet held as size says (touch), or a desktop's."""
    width, height = size
    angle = 90 if width > height else 0
    if ratio is None:
        ratio = 3 if touch and width < 900 else 1
    page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': ratio,
        'mobile': touch, 'screenOrientation': {'type': 'landscapePrimary' if angle else 'portraitPrimary',
                                               'angle': angle}})
    page.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': touch, 'maxTouchPoints': 5})


def tap(page, selector, hold_ms=0):
    """Touches the middle of the element and lets go, as a finger does; the element
    must be the one there, not covered by another."""
    x, y, hit = page.js("""
        const e = document.querySelector(arguments[0]);
        const r = e.getBoundingClientRect();
        const x = r.left + r.width / 2, y = r.top + r.height / 2;
        return [x, y, document.elementFromPoint(x, y) === e];""", selector)
    if not hit:
        raise AssertionError('the key %s is covered or off the screen' % selector)
    page.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
    if hold_ms:
        time.sleep(hold_ms / 1000)
    page.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})


def tap_keys(page, text, ctx, expected_folder, label, final='final.png'):
    """Taps the keys of a script on the on-screen keys; quoted text is typed on the
    device's keyboard after the Type key."""
    words = iter(ctx.tokens(text))
    for kind, value in words:
        if kind == 'text':
            tap(page, '#type-key')
            page.driver.execute_cdp_cmd('Input.insertText', {'text': value})
        elif value == '@shot':
            shot = next(words)[1]
            ctx.compare(page.canvas(), os.path.join(expected_folder, shot), label + ' ' + shot)
        else:
            name, _, count = value.partition('*')
            for _ in range(int(count or 1)):
                tap(page, '#pad button[data-key="%s"]' % PAD_KEYS.get(name, name))
    ctx.compare(page.canvas(), os.path.join(expected_folder, final), label + ' (end)')


def phone_test(page, work, ctx):
    """At a phone's size, held upright and then turned, the on-screen keys alone make,
    show and save a scene, which loads again after a reload; the canvas is the player's."""
    folder = ctx.keys_folder(work, 'phone', (('make', PHONE_MAKE), ('load', PHONE_LOAD)))
    ctx.play(os.path.join(folder, 'make.keys'), folder, final='saved.png')
    ctx.play(os.path.join(folder, 'load.keys'), folder, final='loaded.png')
    emulate(page, PHONE, True)
    page.load()
    if page.js('return document.getElementById("pad").hidden'):
        ctx.failures.append('a phone gets no on-screen keys')
        return
    tap_keys(page, PHONE_MAKE, ctx, folder, 'phone', final='saved.png')
    page.wait(lambda: page.js('return Module.kv.persisted && document.getElementById("files").value') == 'phone.3d',
              'the saved scene in the list')
    note = page.js('return document.getElementById("note").textContent')
    if 'Saved phone.3d' not in note:
        ctx.failures.append('after a save the note says %r' % note)
    held_key_test(page, ctx)
    emulate(page, TURNED, True)
    page.load()
    tap_keys(page, PHONE_LOAD, ctx, folder, 'phone.3d loaded after a reload, turned', final='loaded.png')


def held_key_test(page, ctx):
    """A key held down repeats, as a keyboard's does; a tap gives one key."""
    page.js("""
        const keys = Module.kv.heldKeys = [], down = Module._web_key_down;
        Module._web_key_down = function (text, flags) { keys.push([UTF8ToString(text), flags]); return down(text, flags); };""")
    tap(page, '#pad button[data-key="x"]', hold_ms=900)
    tap(page, '#pad button[data-key="y"]')
    keys = page.js('return Module.kv.heldKeys')
    xs = [k for k in keys if k[0] == 'x']
    if len(xs) < 5 or xs[0][1] != 0 or any(k[1] != 8 for k in xs[1:]) or [k for k in keys if k[0] == 'y'] != [['y', 0]]:
        ctx.failures.append('held x and tapped y gave %r' % keys)


def viewport_tests(page, ctx, output):
    """At each size the whole screen is visible, nothing scrolls sideways, no control
    covers the screen, and the on-screen keys are big enough to hit."""
    for size, touch in VIEWPORTS:
        emulate(page, size, touch)
        page.load()
        page.idle()
        time.sleep(0.2)
        facts = page.js("""
            const c = document.getElementById('screen').getBoundingClientRect();
            const inside = c.left >= 0 && c.top >= 0 && c.right <= innerWidth + 0.5 && c.bottom <= innerHeight + 0.5;
            const over = Array.from(document.querySelectorAll('button, select, #note, #hint')).filter(e => {
              const r = e.getBoundingClientRect();
              return r.width > 0 && r.left < c.right && r.right > c.left && r.top < c.bottom && r.bottom > c.top;
            }).map(e => e.id || e.textContent);
            const small = Array.from(document.querySelectorAll('#pad button')).filter(e => {
              const r = e.getBoundingClientRect();
              return r.width > 0 && (r.width < 44 || r.height < 44);
            }).length;
            return {inside: inside, over: over, small: small, width: c.width, height: c.height,
                    scroll: document.documentElement.scrollWidth - innerWidth,
                    pad: !document.getElementById('pad').hidden};""")
        label = '%dx%d' % size
        page.driver.save_screenshot(os.path.join(output, 'viewport-%s.png' % label))
        problems = []
        if not facts['inside']:
            problems.append('the screen (%gx%g) is not all visible' % (facts['width'], facts['height']))
        if facts['scroll'] > 0:
            problems.append('the page scrolls sideways by %d px' % facts['scroll'])
        if facts['over']:
            problems.append('%s cover the screen' % ', '.join(facts['over']))
        if facts['small']:
            problems.append('%d on-screen keys are smaller than 44 x 44' % facts['small'])
        if facts['pad'] != touch:
            problems.append('the on-screen keys are %s' % ('shown' if facts['pad'] else 'hidden'))
        if abs(facts['width'] * 3 - facts['height'] * 4) > 4:
            problems.append('the screen is %gx%g, not 4:3' % (facts['width'], facts['height']))
        ctx.failures.extend('%s: %s' % (label, p) for p in problems)
        print('page at %s: the screen %gx%g CSS px%s' % (label, facts['width'], facts['height'],
                                                          ', with the on-screen keys' if facts['pad'] else ''))


def many_files_test(page, work, ctx):
    """Three files dropped at once are all copied in, the last one is loaded, and a name
    that cannot be kept gets a note saying why, with no error."""
    scene = os.path.join(ctx.E2E, 'file_load.files', 'scene.3d')
    folder = os.path.join(work, 'many')
    os.makedirs(folder)
    with open(os.path.join(folder, 'many.keys'), 'w') as f:
        f.write('Enter Enter "last.3d" Enter Esc\n')
    shutil.copy(scene, os.path.join(folder, 'last.3d'))
    ctx.play(os.path.join(folder, 'many.keys'), folder)
    page.load()
    page.opened(lambda: page.drop([('first.3d', scene), ('..', scene), ('last.3d', scene)]))
    ctx.compare(page.canvas(), os.path.join(folder, 'final.png'), 'the last of three files dropped')
    names = page.js('return Array.from(document.getElementById("files").options).map(o => o.value)')
    note = page.js('return document.getElementById("note").textContent')
    if 'first.3d' not in names or 'last.3d' not in names or page.js('return document.getElementById("files").value') != 'last.3d':
        ctx.failures.append('three files dropped: the list is %r' % names)
    if 'first.3d' not in note or '..' not in note or 'last.3d' not in note:
        ctx.failures.append('three files dropped: the note says %r' % note)


def serve(site, port):
    """Serves site on port, once it answers."""
    server = subprocess.Popen([os.path.join(ctx_root(), 'scripts', 'serve-web.sh'), str(port), site],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.time() + 20
    while time.time() < end:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=1).close()
            return server
        except OSError:
            time.sleep(0.05)
    raise TimeoutError('the server on port %d did not start' % port)


def ctx_root():
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def stop(server):
    server.terminate()
    server.wait(timeout=10)


def offline_test(page, site, work, ctx):
    """After one visit the page starts with its server gone, and a scene saved before is
    still there; a new build at the same address is taken at the next visit."""
    port = ctx.free_port()
    url = 'http://127.0.0.1:%d/index.html' % port
    server = serve(site, port)
    try:
        page.driver.get(url + '?step')
        page.wait(lambda: page.js('return !!(Module.kv && Module.kv.running)'), 'start-up')
        page.wait(lambda: page.js('return !!navigator.serviceWorker.controller'), 'the service worker', timeout=30)
        first_visit_test(page, site, work, ctx)
        page.idle()
        page.type([k for _, keys in ctx.steps(ctx.CUBE_AND_SAVE) for k in keys])
        page.idle()
        page.wait(lambda: page.js('return Module.kv.persisted && FS.analyzePath("/kestrovarinda/saved.3d").exists'),
                  'the scene saved')
    finally:
        stop(server)
    page.driver.get(url + '?step')
    try:
        page.wait(lambda: page.js('return !!(window.Module && Module.kv && Module.kv.running)'), 'start-up offline')
        if not page.js('return FS.analyzePath("/kestrovarinda/saved.3d").exists'):
            ctx.failures.append('offline, the saved scene is gone')
    except TimeoutError:
        ctx.failures.append('with no server the page does not start')
    new_site = os.path.join(work, 'new-site')
    shutil.copytree(site, new_site)
    with open(os.path.join(new_site, 'index.html')) as f:
        html = f.read()
    with open(os.path.join(new_site, 'index.html'), 'w') as f:
        f.write(html.replace('<title>', '<meta name="kv-build" content="new">\n<title>'))
    with open(os.path.join(new_site, 'sw.js')) as f:
        worker = f.read()
    with open(os.path.join(new_site, 'sw.js'), 'w') as f:
        f.write(worker.replace("var BUILD = '", "var BUILD = 'new-"))
    server = serve(new_site, port)
    try:
        page.driver.get(url + '?step')
        page.wait(lambda: page.js('return !!(window.Module && Module.kv && Module.kv.running)'), 'start-up')
        if not page.js('return !!document.querySelector("meta[name=kv-build]")'):
            ctx.failures.append('the next visit after a new build still shows the old page')
    finally:
        stop(server)


def first_visit_test(page, site, work, ctx):
    """On the first visit the page shows its one-line hint, and the folder holds the
    example scene, which File, Load finds."""
    if page.js('return document.getElementById("hint").hidden'):
        ctx.failures.append('the first visit shows no hint')
    folder = os.path.join(work, 'example')
    os.makedirs(folder)
    example = os.path.join(site, 'torus-and-sphere.3d')
    with open(os.path.join(folder, 'example.keys'), 'w') as f:
        f.write(EXAMPLE_LOAD)
    ctx.play(os.path.join(folder, 'example.keys'), folder, [example])
    page.idle()
    page.type([k for _, keys in ctx.steps(EXAMPLE_LOAD) for k in keys])
    ctx.compare(page.canvas(), os.path.join(folder, 'final.png'), 'the example scene loaded')
    page.type([Keys.ESCAPE])


LIGHTHOUSE = os.path.join(ctx_root(), '.npm-tools', 'node_modules', 'lighthouse', 'cli', 'index.js')


def lighthouse_test(site, work, ctx):
    """Lighthouse's Accessibility and Best Practices scores on a phone's settings and a
    desktop's, at least 95 each; skipped, saying so, without Lighthouse."""
    if not os.path.exists(LIGHTHOUSE):
        print('page tests: Lighthouse is not installed (scripts/setup-npm-tools.sh); its scores are skipped')
        return
    flags = '--headless=new --disable-gpu' + (' --no-sandbox' if os.geteuid() == 0 else '')
    port = ctx.free_port()
    server = serve(site, port)
    try:
        for preset in ('phone', 'desktop'):
            report = os.path.join(work, 'lighthouse-%s.json' % preset)
            subprocess.run(['node', LIGHTHOUSE, 'http://127.0.0.1:%d/index.html' % port, '--quiet',
                            '--only-categories=accessibility,best-practices', '--output=json',
                            '--output-path=' + report, '--chrome-flags=' + flags] +
                           (['--preset=desktop'] if preset == 'desktop' else []),
                           env=dict(os.environ, CHROME_PATH='/usr/bin/chromium'), check=True, timeout=180)
            with open(report) as f:
                found = json.load(f)
            scores = {key: round(100 * (c['score'] or 0)) for key, c in found['categories'].items()}
            print('Lighthouse, %s: Accessibility %d, Best Practices %d' % (
                preset, scores['accessibility'], scores['best-practices']))
            for key, score in scores.items():
                if score < 95:
                    failed = [a['title'] for a in found['audits'].values() if a.get('score') == 0]
                    ctx.failures.append('Lighthouse %s %s is %d: %s' % (preset, key, score, '; '.join(failed)))
    finally:
        stop(server)


def run(page, site, work, output, ctx):
    phone_test(page, work, ctx)
    viewport_tests(page, ctx, output)
    emulate(page, (1400, 1000), False)
    many_files_test(page, work, ctx)
    offline_test(page, site, work, ctx)
    lighthouse_test(site, work, ctx)
