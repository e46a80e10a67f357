// The page around the program: the canvas and its scale, the keyboard and the on-screen
// keys, the buttons and the program's folder in the browser's storage. Emscripten puts
// this before its own code in kestrovarinda.js; Module.kv is what the web backend calls.
var kvQuery = new URLSearchParams(location.search);
var KV_FOLDER = '/kestrovarinda';

// ?bench runs the frame timings instead of the program, and prints them on the page.
Module.noInitialRun = kvQuery.has('bench');
Module.print = function (line) {
  console.log(line);
  if (kvQuery.has('bench')) document.getElementById('output').textContent += line + '\n';
};

Module.kv = (function () {
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d');
  var stage = document.getElementById('stage');
  var pad = document.getElementById('pad');
  var note = document.getElementById('note');
  var picture = 0;              // where the last presented RGBA picture lies in memory
  var drawPending = false;
  var frameWaiters = [];
  var eventWaiter = null;
  var idle = 0;
  var syncing = false, syncAgain = false;
  var keeperLook = null;
  var knownTimes = null;        // name -> modification time, at the last listing
  var openNote = { before: '', after: '' };  // the other files of the last Open, said again
  // A little more than the program's interval between two looks at a changed scene.
  var KEEPER_LOOK_MS = 3500;
  // A held key repeats as a keyboard's does: after half a second, 30 times a second.
  var REPEAT_DELAY_MS = 500, REPEAT_EVERY_MS = 33;
  var VISITED = 'kestrovarinda-visited', KEYS_SHOWN = 'kestrovarinda-keys';
  var EXAMPLES = ['torus-and-sphere.3d'];

  // What a failed file operation says: emscripten's errors carry an errno name.
  function why(error) { return (error && (error.code || error.message)) || String(error); }

  // One line on the page, the whole of it on hovering.
  function say(text) { note.textContent = note.title = text; }

  // The browser's storage may be refused (a private window); the page works without it.
  function remembered(name) { try { return localStorage.getItem(name); } catch (e) { return null; } }
  function remember(name, value) { try { localStorage.setItem(name, value); } catch (e) { /* not kept */ } }

  // The picture goes on the canvas at the next animation frame, at most once a frame.
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(function () {
      drawPending = false;
      if (picture !== 0) {
        var pixels = new Uint8ClampedArray(HEAPU8.buffer, picture, 640 * 480 * 4);
        context.putImageData(new ImageData(pixels, 640, 480), 0, 0);
      }
      frameWaiters.splice(0).forEach(function (resolve) { resolve(); });
    });
  }

  // 4:3 in the space the controls leave: the largest whole factor of device pixels
  // where the screen fits at its own size or more, else scaled down smoothly.
  function layOut() {
    var ratio = window.devicePixelRatio || 1;
    var fit = Math.min(stage.clientWidth / 640, stage.clientHeight / 480);
    var scale = fit >= 1 ? Math.floor(fit * ratio) / ratio : fit;
    canvas.classList.toggle('smooth', fit < 1);
    canvas.style.width = Math.floor(640 * scale) + 'px';
    canvas.style.height = Math.floor(480 * scale) + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.body.requestFullscreen) document.body.requestFullscreen().catch(function () {});
    canvas.focus();
  }

  // The folder is written back to the browser's storage whenever the program waits.
  function persist() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    kv.persisted = false;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) say('The scenes could not be kept in this browser.');
      listFiles();
      if (syncAgain) { syncAgain = false; persist(); } else kv.persisted = true;
    });
  }

  // The scenes kept unsaved come first, the newest at the top; then the rest by name.
  function listOrder(a, b) {
    var keptA = /^unsaved-/.test(a), keptB = /^unsaved-/.test(b);
    if (keptA !== keptB) return keptA ? -1 : 1;
    if (keptA) return a < b ? 1 : a > b ? -1 : 0;
    return a < b ? -1 : a > b ? 1 : 0;
  }

  function folderTimes() {
    var times = {};
    FS.readdir(KV_FOLDER).forEach(function (name) {
      var stat = FS.stat(KV_FOLDER + '/' + name);
      if (name !== '.' && name !== '..' && FS.isFile(stat.mode)) times[name] = new Date(stat.mtime).getTime();
    });
    return times;
  }

  // A scene the program has saved since the last listing, the newest of them; the
  // scenes it keeps unsaved are not the user's saves.
  function newlySaved(times) {
    var found = null;
    Object.keys(times).forEach(function (name) {
      if (/^unsaved-/.test(name) || times[name] === knownTimes[name]) return;
      if (found === null || times[name] > times[found]) found = name;
    });
    return found;
  }

  function listFiles() {
    var select = document.getElementById('files');
    var times = folderTimes();
    var chosen = select.value;
    var saved = knownTimes === null ? null : newlySaved(times);
    knownTimes = times;
    select.textContent = '';
    Object.keys(times).sort(listOrder).forEach(function (name) {
      var option = document.createElement('option');
      option.value = option.textContent = name;
      select.appendChild(option);
    });
    if (select.options.length === 0) {
      var none = document.createElement('option');
      none.value = '';
      none.textContent = '(no scenes yet)';
      select.appendChild(none);
    } else {
      select.value = saved || chosen;
      if (select.value === '') select.selectedIndex = 0;
    }
    if (saved) say('Saved ' + saved + ' in this browser.');
    document.getElementById('download').disabled = select.value === '';
  }

  // The list shows name, which the page has just written itself.
  function follow(name) {
    knownTimes = folderTimes();
    listFiles();
    document.getElementById('files').value = name;
  }

  function offer(name, bytes, type) {
    kv.lastDownload = { name: name, bytes: bytes };
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    say('Downloaded ' + name + '.');
  }

  // A name the program's input line takes: at most 30 characters it can type, the
  // ending kept. A scene already in the folder under that name is never replaced by a
  // different file: the new one gets a number. Null, with the reason, for a name that
  // cannot be a file of the folder.
  function sceneName(name, bytes) {
    var clean = name.replace(/[^A-Za-z0-9._-]/g, '_');
    if (/^\.*$/.test(clean)) return { why: (name || 'A file without a name') + ' names no file that can be kept.' };
    // The program takes such a name for a scene it kept itself, and may remove it.
    if (/^unsaved-\d{8}-\d{6}-\d+/.test(clean)) clean = 'opened-' + clean.slice('unsaved-'.length);
    var dot = clean.lastIndexOf('.');
    var ending = dot > 0 && clean.length - dot <= 8 ? clean.slice(dot) : '';
    var stem = clean.slice(0, clean.length - ending.length) || 'scene';
    for (var number = 0; ; ++number) {
      var suffix = number === 0 ? '' : '-' + number;
      var candidate = stem.slice(0, 30 - ending.length - suffix.length) + suffix + ending;
      if (!FS.analyzePath(KV_FOLDER + '/' + candidate).exists || sameBytes(candidate, bytes)) return { name: candidate };
    }
  }

  function sameBytes(name, bytes) {
    var path = KV_FOLDER + '/' + name;
    if (!FS.isFile(FS.stat(path).mode)) return false;
    var kept = FS.readFile(path);
    return kept.length === bytes.length && kept.every(function (b, i) { return b === bytes[i]; });
  }

  function writeText(text) {
    var buffer = Module._web_text_buffer();
    stringToUTF8(text, buffer, 64);
    return buffer;
  }

  // Copies one file into the folder: its name there, or null after saying why not.
  function copyIn(file, bytes, refused) {
    // The largest scene the program can hold is some 13 MB.
    if (bytes === null) { refused.push(file.name + ' is too large to be a scene.'); return null; }
    var chosen = sceneName(file.name, bytes);
    if (!chosen.name) { refused.push(chosen.why); return null; }
    try {
      FS.writeFile(KV_FOLDER + '/' + chosen.name, bytes);
      return chosen.name;
    } catch (error) {
      refused.push(file.name + ' could not be copied in (' + why(error) + ').');
      return null;
    }
  }

  function readBytes(file) {
    if (file.size > 64 * 1024 * 1024) return Promise.resolve(null);
    return file.arrayBuffer().then(function (data) { return new Uint8Array(data); },
                                   function () { return undefined; });
  }

  // Copies every file into the folder, and has the program load the last one as
  // File, Load does, once it waits on the menu bar.
  function openScenes(list) {
    var files = Array.prototype.slice.call(list || []);
    if (files.length === 0) return;
    if (!kv.running) { say('The program has ended. Reload the page to start it again.'); return; }
    Promise.all(files.map(readBytes)).then(function (contents) {
      var copied = [], refused = [];
      files.forEach(function (file, i) {
        if (contents[i] === undefined) { refused.push(file.name + ' could not be read.'); return; }
        var name = copyIn(file, contents[i], refused);
        if (name !== null) copied.push(name);
      });
      var opening = copied.pop();
      openNote.before = copied.length ? 'Copied in ' + copied.join(', ') + '. ' : '';
      openNote.after = refused.join(' ');
      if (opening !== undefined) {
        follow(opening);
        say(openNote.before + 'Opening ' + opening + ' at the menu bar (Esc leaves a menu)... ' + openNote.after);
        Module._web_open_scene(writeText(opening));
        persist();
      } else {
        say(openNote.before + openNote.after);
      }
      canvas.focus();
    });
  }

  // A key of the keyboard, the on-screen keys or the device's own keyboard, as the
  // key value and flags of a key event: the program's translation makes its bytes.
  function sendKey(key, flags) {
    if (!kv.running) return 0;
    var action = Module._web_key_down(writeText(key), flags);
    if (action === 2) toggleFullScreen();
    if (action !== 0) kv.wake();
    return action;
  }

  function keyFlags(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.repeat ? 8 : 0) | (event.metaKey ? 16 : 0);
  }

  function keyDown(event) {
    if (sendKey(event.key, keyFlags(event)) !== 0) event.preventDefault();
  }

  // The on-screen keys: a press is a key down, held it repeats until it is let go.
  function setUpPad() {
    var held = null;
    function release() { if (held !== null) { clearTimeout(held); held = null; } }
    function hold(key) {
      release();
      sendKey(key, 0);
      var again = function () { sendKey(key, 8); held = setTimeout(again, REPEAT_EVERY_MS); };
      held = setTimeout(again, REPEAT_DELAY_MS);
    }
    pad.addEventListener('pointerdown', function (event) {
      var button = event.target.closest('button');
      if (!button || event.button > 0) return;
      event.preventDefault();  // the focus stays where it is, and the page does not zoom
      if (button.id === 'type-key') startTyping();
      else hold(button.dataset.key);
    });
    ['pointerup', 'pointercancel', 'pointerleave'].forEach(function (type) { pad.addEventListener(type, release); });
    pad.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    // A key chosen with the keyboard (Tab to it, then Space or Enter) gives one press.
    pad.addEventListener('click', function (event) {
      var button = event.target.closest('button');
      if (!button || event.detail !== 0) return;
      if (button.id === 'type-key') startTyping(); else sendKey(button.dataset.key, 0);
    });
  }

  // "Type" brings up the device's keyboard on a hidden field; what it types goes in
  // as keys, and the field stays empty.
  var typing = document.getElementById('typing');
  function startTyping() { typing.value = ''; typing.focus(); }

  function setUpTyping() {
    var NAMED = { Enter: 1, Backspace: 1, Escape: 1, Tab: 1, ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1 };
    typing.addEventListener('keydown', function (event) {
      if (NAMED[event.key] && sendKey(event.key, keyFlags(event)) !== 0) event.preventDefault();
    });
    function typeAll() {
      Array.from(typing.value).forEach(function (character) { sendKey(character, 0); });
      typing.value = '';
    }
    typing.addEventListener('input', function (event) { if (!event.isComposing) typeAll(); });
    typing.addEventListener('compositionend', typeAll);
  }

  function setKeysShown(shown) {
    pad.hidden = !shown;
    document.getElementById('keys').setAttribute('aria-pressed', shown ? 'true' : 'false');
    layOut();
  }

  function setUpHelp() {
    var help = document.getElementById('help');
    document.getElementById('help-button').addEventListener('click', function () { help.showModal(); });
    help.addEventListener('close', function () { canvas.focus(); });
    document.getElementById('keys').addEventListener('click', function () {
      setKeysShown(pad.hidden);
      remember(KEYS_SHOWN, pad.hidden ? 'off' : 'on');
      canvas.focus();
    });
    var shown = remembered(KEYS_SHOWN);
    setKeysShown(shown ? shown === 'on' : window.matchMedia('(pointer: coarse)').matches);
    if (!remembered(VISITED)) document.getElementById('hint').hidden = false;
  }

  function setUpButtons() {
    var picker = document.getElementById('picker');
    document.getElementById('open').addEventListener('click', function () { picker.click(); });
    picker.addEventListener('change', function () { openScenes(picker.files); picker.value = ''; });
    document.getElementById('download').addEventListener('click', function () {
      var name = document.getElementById('files').value;
      try {
        if (name) offer(name, FS.readFile(KV_FOLDER + '/' + name), 'application/octet-stream');
      } catch (error) {
        say(name + ' could not be read (' + why(error) + ').');
      }
      canvas.focus();
    });
    // The screen as a PNG picture or as an SVG drawing; the download says its name.
    [['shot', '_web_take_screenshot', 'screenshot'], ['shot-svg', '_web_take_svg_screenshot', 'SVG drawing']]
      .forEach(function (shot) {
        document.getElementById(shot[0]).addEventListener('click', function () {
          if (!kv.running) say('The program has ended; there is no screen to take.');
          else if (!Module[shot[1]]()) say('The ' + shot[2] + ' could not be written.');
          canvas.focus();
        });
      });
    document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
  }

  function setUp() {
    canvas.addEventListener('keydown', keyDown);
    canvas.addEventListener('click', function () { canvas.focus(); });
    canvas.addEventListener('dragover', function (event) { event.preventDefault(); });
    canvas.addEventListener('drop', function (event) {
      event.preventDefault();
      openScenes(event.dataTransfer.files);
    });
    setUpButtons();
    setUpPad();
    setUpTyping();
    setUpHelp();
    window.addEventListener('resize', layOut);
    window.addEventListener('orientationchange', layOut);
    document.addEventListener('fullscreenchange', layOut);
    if (window.ResizeObserver) new ResizeObserver(layOut).observe(stage);
    window.addEventListener('pagehide', function () { if (kv.running) persist(); });
    layOut();
    canvas.focus();
  }

  // The page's files are kept by its service worker, so that it starts offline.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || kvQuery.has('bench')) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function () {});
  }

  // On the first visit the folder gets the example scenes, as the package installs them.
  function giveExamples(done) {
    if (remembered(VISITED)) { done(); return; }
    Promise.all(EXAMPLES.map(function (name) {
      if (FS.analyzePath(KV_FOLDER + '/' + name).exists) return null;
      return fetch(name).then(function (response) { return response.ok ? response.arrayBuffer() : null; })
        .then(function (data) { if (data) FS.writeFile(KV_FOLDER + '/' + name, new Uint8Array(data)); })
        .catch(function () {});
    })).then(function () { remember(VISITED, '1'); done(); });
  }

  var kv = {
    stepMode: kvQuery.has('step'),
    running: false,
    persisted: true,
    lastDownload: null,
    scenesOpened: 0,
    sendKey: sendKey,
    present: function (rgba) { picture = rgba; drawSoon(); },
    nextFrame: function () { return new Promise(function (resolve) { frameWaiters.push(resolve); drawSoon(); }); },
    nextEvent: function () { return new Promise(function (resolve) { eventWaiter = resolve; }); },
    wake: function () {
      var resolve = eventWaiter;
      eventWaiter = null;
      if (resolve) resolve();
    },
    // 1 at a keyboard wait, 2 at a poll (only in step mode), 0 while the program runs.
    setIdle: function (where) {
      idle = where;
      if (where !== 1) return;
      persist();
      // The program looks at its scene again after its interval, so that a change is
      // kept even when no key follows.
      if (keeperLook === null) {
        keeperLook = setTimeout(function () { keeperLook = null; kv.wake(); }, KEEPER_LOOK_MS);
      }
    },
    // Where the program waits with nothing left to take and its last picture on the
    // canvas; 0 while it is busy.
    idleAt: function () { return drawPending || Module._web_pending_input() !== 0 ? 0 : idle; },
    grantFrames: function (count) { Module._web_grant_frames(count); kv.wake(); },
    download: function (path, name) {
      offer(name, FS.readFile(path), /\.svg$/.test(name) ? 'image/svg+xml' : 'image/png');
    },
    sceneOpened: function (name) {
      say(openNote.before + 'Opened ' + name + ' as File, Load does. ' + openNote.after);
      kv.scenesOpened += 1;
    },
    programEnded: function (code) {
      kv.running = false;
      kv.exitCode = code;
      say('The program has ended. Reload the page to start it again.');
    },
  };

  Module.preRun = [function () {
    FS.mkdir(KV_FOLDER);
    FS.mount(IDBFS, {}, KV_FOLDER);
    FS.chdir(KV_FOLDER);
    addRunDependency('kv-folder');
    FS.syncfs(true, function (error) {
      if (error) say('The scenes of this browser could not be read.');
      giveExamples(function () {
        listFiles();
        removeRunDependency('kv-folder');
      });
    });
  }];
  // A fault inside the program stops it; the page says so rather than freeze.
  Module.onAbort = function (what) {
    kv.running = false;
    say('The program stopped after an internal error (' + what + '). Reload the page to start it again.');
  };
  Module.onRuntimeInitialized = function () {
    if (kvQuery.has('bench')) {
      document.getElementById('output').style.display = 'block';
      setTimeout(function () { Module._web_bench(); kv.benchDone = true; }, 0);
      return;
    }
    kv.running = true;
  };
  setUp();
  keepOffline();
  return kv;
})();
