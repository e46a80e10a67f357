// The page around the program: the canvas and its scale, the keyboard, the buttons and
// the program's folder in the browser's storage. Emscripten puts this before its own
// code in kestrovarinda.js; Module.kv is what the web backend calls.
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
  var note = document.getElementById('note');
  var picture = 0;              // where the last presented RGBA picture lies in memory
  var drawPending = false;
  var frameWaiters = [];
  var eventWaiter = null;
  var idle = 0;
  var syncing = false, syncAgain = false;
  var keeperLook = null;
  // A little more than the program's interval between two looks at a changed scene.
  var KEEPER_LOOK_MS = 3500;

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

  // The largest whole factor of device pixels that fits the stage.
  function layOut() {
    var ratio = window.devicePixelRatio || 1;
    var factor = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / 640, stage.clientHeight * ratio / 480)));
    canvas.style.width = (640 * factor / ratio) + 'px';
    canvas.style.height = (480 * factor / ratio) + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
    canvas.focus();
  }

  // The folder is written back to the browser's storage whenever the program waits.
  function persist() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    kv.persisted = false;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) note.textContent = 'The scenes could not be kept in this browser.';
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

  function listFiles() {
    var select = document.getElementById('files');
    var chosen = select.value;
    select.textContent = '';
    FS.readdir(KV_FOLDER).filter(function (name) {
      return name !== '.' && name !== '..' && FS.isFile(FS.stat(KV_FOLDER + '/' + name).mode);
    }).sort(listOrder).forEach(function (name) {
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
      if (chosen) select.value = chosen;
      if (select.value === '') select.selectedIndex = 0;
    }
    document.getElementById('download').disabled = select.value === '';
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
  }

  // A name the program's input line takes: at most 30 characters it can type, the
  // ending kept. A scene already in the folder under that name is never replaced by a
  // different file: the new one gets a number.
  function sceneName(name, bytes) {
    var clean = name.replace(/[^A-Za-z0-9._-]/g, '_');
    var dot = clean.lastIndexOf('.');
    var ending = dot > 0 && clean.length - dot <= 8 ? clean.slice(dot) : '';
    var stem = clean.slice(0, clean.length - ending.length) || 'scene';
    for (var number = 0; ; ++number) {
      var suffix = number === 0 ? '' : '-' + number;
      var candidate = stem.slice(0, 30 - ending.length - suffix.length) + suffix + ending;
      if (!FS.analyzePath(KV_FOLDER + '/' + candidate).exists || sameBytes(candidate, bytes)) return candidate;
    }
  }

  function sameBytes(name, bytes) {
    var kept = FS.readFile(KV_FOLDER + '/' + name);
    return kept.length === bytes.length && kept.every(function (b, i) { return b === bytes[i]; });
  }

  function writeText(text) {
    var buffer = Module._web_text_buffer();
    stringToUTF8(text, buffer, 64);
    return buffer;
  }

  // Copies the file into the folder and has the program load it as File, Load does.
  function openScene(file) {
    if (!file || !kv.running) return;
    // The largest scene the program can hold is some 13 MB.
    if (file.size > 64 * 1024 * 1024) {
      note.textContent = file.name + ' is too large to be a scene.';
      return;
    }
    file.arrayBuffer().then(function (data) {
      var bytes = new Uint8Array(data);
      var name = sceneName(file.name, bytes);
      FS.writeFile(KV_FOLDER + '/' + name, bytes);
      note.textContent = 'Opening ' + name + ' at the menu bar...';
      Module._web_open_scene(writeText(name));
      persist();
      canvas.focus();
    });
  }

  function keyDown(event) {
    if (!kv.running) return;
    var flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                (event.repeat ? 8 : 0) | (event.metaKey ? 16 : 0);
    var action = Module._web_key_down(writeText(event.key), flags);
    if (action === 0) return;
    event.preventDefault();
    if (action === 2) toggleFullScreen();
    kv.wake();
  }

  function setUp() {
    canvas.addEventListener('keydown', keyDown);
    canvas.addEventListener('click', function () { canvas.focus(); });
    canvas.addEventListener('dragover', function (event) { event.preventDefault(); });
    canvas.addEventListener('drop', function (event) {
      event.preventDefault();
      openScene(event.dataTransfer.files[0]);
    });
    var picker = document.getElementById('picker');
    document.getElementById('open').addEventListener('click', function () { picker.click(); });
    picker.addEventListener('change', function () { openScene(picker.files[0]); picker.value = ''; });
    document.getElementById('download').addEventListener('click', function () {
      var name = document.getElementById('files').value;
      if (name) offer(name, FS.readFile(KV_FOLDER + '/' + name), 'application/octet-stream');
      canvas.focus();
    });
    document.getElementById('shot').addEventListener('click', function () {
      if (kv.running) Module._web_take_screenshot();
      canvas.focus();
    });
    document.getElementById('shot-svg').addEventListener('click', function () {
      if (kv.running) Module._web_take_svg_screenshot();
      canvas.focus();
    });
    document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
    window.addEventListener('resize', layOut);
    document.addEventListener('fullscreenchange', layOut);
    window.addEventListener('pagehide', function () { if (kv.running) persist(); });
    layOut();
    canvas.focus();
  }

  var kv = {
    stepMode: kvQuery.has('step'),
    running: false,
    persisted: true,
    lastDownload: null,
    scenesOpened: 0,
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
    sceneOpened: function () { note.textContent = ''; kv.scenesOpened += 1; },
    programEnded: function (code) {
      kv.running = false;
      kv.exitCode = code;
      note.textContent = 'The program has ended. Reload the page to start it again.';
    },
  };

  Module.preRun = [function () {
    FS.mkdir(KV_FOLDER);
    FS.mount(IDBFS, {}, KV_FOLDER);
    FS.chdir(KV_FOLDER);
    addRunDependency('kv-folder');
    FS.syncfs(true, function (error) {
      if (error) note.textContent = 'The scenes of this browser could not be read.';
      listFiles();
      removeRunDependency('kv-folder');
    });
  }];
  // A fault inside the program stops it; the page says so rather than freeze.
  Module.onAbort = function (what) {
    kv.running = false;
    note.textContent = 'The program stopped after an internal error (' + what + '). Reload the page to start it again.';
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
  return kv;
})();
