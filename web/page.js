// The page around the player: it unpacks the show and the faces the page
// carries into the player's file system, shows the start screen (the first
// picture and "tap to play"), starts the player on the first tap or key (full
// screen where the browser allows it, else the whole viewport), feeds it the
// page's keys, mouse and touch, plays its music in an <audio> element, and
// offers to play again when the show ends. The player itself draws nothing
// here but through its screen (platform/screen/web/).
//
// Touch, as a phone user expects: a tap goes forward, a swipe to the right
// goes back, a swipe to the left goes forward, a two-finger tap or a long
// press pauses and resumes. A tap never goes back (the browser's mouse events
// made from touches are suppressed: a left click would).
//
// window.vorlixRunVirtual({screen, script, snapshots}) plays the show on the
// player's virtual screen instead (tests): it resolves to the exit code, the
// trace and the snapshots (base64 PNG by name).
(function () {
  'use strict';
  const VK = { ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Home: 0x24, End: 0x23,
    PageUp: 0x21, PageDown: 0x22, ' ': 0x20, Spacebar: 0x20, Escape: 0x1B, Esc: 0x1B, Enter: 0x0D,
    Backspace: 0x08, Tab: 0x09, Pause: 0x13, Insert: 0x2D, Delete: 0x2E, Shift: 0x10, Control: 0x11, Alt: 0x12 };
  for (let i = 1; i <= 12; ++i) VK['F' + i] = 0x6F + i;
  const VK_RIGHT = 0x27, VK_LEFT = 0x25, VK_PAUSE = 0x13;
  const EVENT = { keyDown: 1, keyUp: 2, mouseMove: 3, buttonDown: 4, buttonUp: 5, wheel: 6, resize: 7 };
  // Touch gestures, in CSS pixels and milliseconds.
  const SWIPE_DISTANCE = 50, TAP_SLOP = 12, LONG_PRESS = 600;

  const $ = (id) => document.getElementById(id);
  const canvas = $('vorlix-canvas');
  const context = canvas.getContext('2d');
  const showElement = $('vorlix-show');

  function decodeBase64(text) {
    const raw = atob(text.replace(/\s+/g, ''));
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  const show = decodeBase64(showElement.textContent);
  // The player's WebAssembly, inflated once and given to every run.
  const playerCode = new Response(new Blob([decodeBase64($('vorlix-player').textContent)])
    .stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  const faces = JSON.parse($('vorlix-faces').textContent || '[]').map((f) => ({ ...f, bytes: decodeBase64(f.data) }));

  // ---- the start and end screens --------------------------------------------
  function showFirstPicture() {
    const first = (showElement.dataset.first || '').split(',').map(Number);
    if (first.length !== 2 || !(first[1] > 0) || first[0] + first[1] > show.length) return;
    const blob = new Blob([show.subarray(first[0], first[0] + first[1])], { type: 'image/jpeg' });
    $('vorlix-first').src = URL.createObjectURL(blob);
  }

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    return [width, height];
  }

  function enterFullScreen() {
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      const promise = request.call(root, { navigationUI: 'hide' });
      if (promise && promise.catch) promise.catch(() => {});  // the viewport then
    } catch (e) { /* the viewport then */ }
  }

  // ---- the player's page: what its screen and music engine call ------------
  function makePage() {
    const page = { events: [], wakeUp: null, audio: new Map(), nextAudio: 1, wakeLock: null };
    let image = null;
    page.size = () => fitCanvas();
    page.push = (event) => {
      page.events.push(event);
      if (page.wakeUp) page.wakeUp();
    };
    page.wait = (ms, wakeByInput) => new Promise((resolve) => {
      let timer = 0;
      const done = () => {
        if (timer) clearTimeout(timer);
        if (page.wakeUp === done) page.wakeUp = null;
        resolve();
      };
      if (wakeByInput) {
        if (page.events.length) return resolve();
        page.wakeUp = done;
      }
      if (ms >= 0) timer = setTimeout(done, ms);
    });
    page.put = (pixels, width, height, x, y, w, h) => {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (!image || image.width !== width || image.height !== height || image.data.buffer !== pixels.buffer ||
          image.data.byteOffset !== pixels.byteOffset) {
        image = new ImageData(pixels, width, height);
      }
      context.putImageData(image, 0, 0, x, y, w, h);
    };
    page.cursor = (visible) => { canvas.style.cursor = visible ? '' : 'none'; };
    page.title = (text) => { document.title = text; };
    page.keepAwake = (on) => {
      if (on && !page.wakeLock && navigator.wakeLock) {
        navigator.wakeLock.request('screen').then((lock) => { page.wakeLock = lock; }, () => {});
      } else if (!on && page.wakeLock) {
        page.wakeLock.release().catch(() => {});
        page.wakeLock = null;
      }
    };
    page.messageBox = (caption, text) => new Promise((resolve) => {
      const box = $('vorlix-message');
      $('vorlix-message-caption').textContent = caption;
      $('vorlix-message-text').textContent = text;
      box.hidden = false;
      box.onclick = () => { box.hidden = true; resolve(); };
    });
    page.musicLoad = (bytes, name, looping) => {
      const element = new Audio();
      element.src = URL.createObjectURL(new Blob([bytes]));
      element.preload = 'auto';
      element.loop = looping;
      // A looping element says nothing at its end: a jump back in its time is a restart.
      let last = 0;
      element.vorlixRestarts = 0;
      element.addEventListener('timeupdate', () => {
        if (element.currentTime + 0.5 < last) element.vorlixRestarts++;
        last = element.currentTime;
      });
      element.dataset.name = name;
      document.body.appendChild(element);
      const id = page.nextAudio++;
      page.audio.set(id, element);
      return id;
    };
    page.musicPlay = (id) => {
      const element = page.audio.get(id);
      if (!element) return false;
      const started = element.play();
      if (started && started.catch) started.catch(() => {});
      return true;
    };
    page.musicRestarts = (id) => {
      const element = page.audio.get(id);
      return element ? element.vorlixRestarts : 0;
    };
    page.musicStop = (id) => {
      const element = page.audio.get(id);
      if (element) element.pause();
    };
    page.close = () => {
      for (const element of page.audio.values()) {
        element.pause();
        URL.revokeObjectURL(element.src);
        element.remove();
      }
      page.audio.clear();
      page.keepAwake(false);
      canvas.style.cursor = '';
    };
    return page;
  }

  // Starts one run of the player; resolves to its exit code and file system.
  function runPlayer(page, environment, files) {
    return new Promise((resolve, reject) => {
      const options = {
        vorlixPage: page,
        noInitialRun: true,
        print: (line) => console.log(line),
        printErr: (line) => console.warn(line),
        onExit: (code) => resolve({ code, FS: options.FS }),
        onAbort: (what) => reject(new Error('the player stopped: ' + what)),
        preRun: [() => {
          const FS = options.FS;
          FS.mkdir('/show');
          FS.writeFile('/show/show', show);
          // The player reads its show from its own file, as it does everywhere.
          try { FS.mkdir('/proc'); } catch (e) { /* there already */ }
          try { FS.mkdir('/proc/self'); } catch (e) { /* there already */ }
          FS.symlink('/show/show', '/proc/self/exe');
          FS.mkdir('/faces');
          FS.writeFile('/faces/list.txt',
            faces.map((f) => [f.family, f.bold ? 1 : 0, f.italic ? 1 : 0, f.file].join('\t')).join('\n') + '\n');
          for (const f of faces) FS.writeFile('/faces/' + f.file, f.bytes);
          for (const [name, text] of Object.entries(files || {})) FS.writeFile(name, text);
          for (const [name, value] of Object.entries(environment || {})) options.ENV[name] = value;
        }],
      };
      playerCode.then((code) => {
        options.wasmBinary = code;
        return VorlixModule(options);
      }).then((module) => {
        try {
          module.callMain([]);
        } catch (e) {
          if (!(e && e.name === 'ExitStatus')) reject(e);
        }
      }, reject);
    });
  }

  // ---- input ------------------------------------------------------------------
  let current = null;  // the page of the running show

  function devicePoint(event) {
    const ratio = canvas.width / Math.max(1, canvas.clientWidth);
    const box = canvas.getBoundingClientRect();
    return [Math.round((event.clientX - box.left) * ratio), Math.round((event.clientY - box.top) * ratio)];
  }
  function virtualKey(event) {
    if (VK[event.key] !== undefined) return VK[event.key];
    if (event.key && event.key.length === 1) {
      const c = event.key.toUpperCase();
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c.charCodeAt(0);
    }
    return 0;
  }
  function pressKey(vk) {
    current.push([EVENT.keyDown, vk, 0, 0, 0]);
    current.push([EVENT.keyUp, vk, 0, 0, 0]);
  }

  // Keys that start the show from the start or end screen; Escape, which
  // also leaves full screen, and keys held with others do not.
  const START_KEYS = new Set(['Enter', ' ', 'Spacebar', 'ArrowRight', 'ArrowDown', 'PageDown']);
  window.addEventListener('keydown', (event) => {
    if (!current) {
      if (START_KEYS.has(event.key) && !event.altKey && !event.ctrlKey && !event.metaKey) startOnGesture(event);
      return;
    }
    const vk = virtualKey(event);
    if (!vk) return;
    event.preventDefault();
    current.push([EVENT.keyDown, vk, event.altKey ? 1 : 0, 0, 0]);
  });
  window.addEventListener('keyup', (event) => {
    const vk = current && virtualKey(event);
    if (!vk) return;
    event.preventDefault();
    current.push([EVENT.keyUp, vk, 0, 0, 0]);
  });
  const BUTTON = { 0: 0, 1: 2, 2: 1 };
  canvas.addEventListener('mousemove', (event) => {
    if (current) current.push([EVENT.mouseMove, ...devicePoint(event), 0, 0]);
  });
  canvas.addEventListener('mousedown', (event) => {
    if (current && BUTTON[event.button] !== undefined) current.push([EVENT.buttonDown, BUTTON[event.button], ...devicePoint(event), 0]);
  });
  canvas.addEventListener('mouseup', (event) => {
    if (current && BUTTON[event.button] !== undefined) current.push([EVENT.buttonUp, BUTTON[event.button], ...devicePoint(event), 0]);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (current && event.deltaY) current.push([EVENT.wheel, event.deltaY < 0 ? 120 : -120, 0, 0, 0]);
  }, { passive: false });

  const touch = { start: null, fingers: 0, moved: false, longPress: 0, pressed: false };
  canvas.addEventListener('touchstart', (event) => {
    event.preventDefault();
    if (!current) return;
    const t = event.touches[0];
    if (event.touches.length === 1) {
      touch.start = [t.clientX, t.clientY];
      touch.fingers = 1;
      touch.moved = touch.pressed = false;
      clearTimeout(touch.longPress);
      touch.longPress = setTimeout(() => {
        if (!touch.moved && touch.fingers === 1) {
          touch.pressed = true;
          pressKey(VK_PAUSE);
        }
      }, LONG_PRESS);
    } else {
      touch.fingers = Math.max(touch.fingers, event.touches.length);
      clearTimeout(touch.longPress);
    }
  }, { passive: false });
  canvas.addEventListener('touchmove', (event) => {
    event.preventDefault();
    const t = event.touches[0];
    if (touch.start && t && Math.hypot(t.clientX - touch.start[0], t.clientY - touch.start[1]) > TAP_SLOP) {
      touch.moved = true;
      clearTimeout(touch.longPress);
    }
  }, { passive: false });
  canvas.addEventListener('touchend', (event) => {
    event.preventDefault();
    if (!current || !touch.start || event.touches.length > 0) return;
    clearTimeout(touch.longPress);
    const t = event.changedTouches[0];
    const dx = t.clientX - touch.start[0], dy = t.clientY - touch.start[1];
    touch.start = null;
    if (touch.pressed) return;  // the long press has paused already
    if (touch.fingers >= 2) {
      if (Math.abs(dx) < SWIPE_DISTANCE && Math.abs(dy) < SWIPE_DISTANCE) pressKey(VK_PAUSE);
    } else if (Math.abs(dx) >= SWIPE_DISTANCE && Math.abs(dx) > Math.abs(dy)) {
      pressKey(dx > 0 ? VK_LEFT : VK_RIGHT);
    } else if (Math.hypot(dx, dy) <= TAP_SLOP) {
      pressKey(VK_RIGHT);
    }
  }, { passive: false });
  canvas.addEventListener('touchcancel', () => {
    clearTimeout(touch.longPress);
    touch.start = null;
  });

  // A new size, a turn of the device or a new pixel ratio (a move to another
  // screen, zooming): the canvas takes the viewport's device pixels anew.
  // The observer of device pixels sees ratio changes a resize event misses.
  const resized = () => {
    if (current) current.push([EVENT.resize, ...fitCanvas(), 0, 0]);
  };
  // Some browsers tell of a new size before its pixel ratio: asked again shortly after.
  window.addEventListener('resize', () => {
    resized();
    setTimeout(resized, 250);
  });
  if (window.ResizeObserver) {
    try {
      new ResizeObserver(resized).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) {
      new ResizeObserver(resized).observe(canvas);
    }
  }

  // ---- one run of the show ------------------------------------------------
  let running = false;
  function startOnGesture(event) {
    if (running || (event && event.type === 'keydown' && event.repeat)) return;
    if (event) event.preventDefault();
    running = true;
    enterFullScreen();
    $('vorlix-start').hidden = true;
    $('vorlix-end').hidden = true;
    const page = makePage();
    current = page;
    window.vorlixState = 'playing';
    const finish = (code) => {
      page.close();
      current = null;
      running = false;
      window.vorlixState = 'ended';
      window.vorlixExitCode = code;
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
      $('vorlix-end').hidden = false;
    };
    runPlayer(page, {}, {}).then((run) => finish(run.code), (error) => { console.error(error); finish(-1); });
  }

  for (const id of ['vorlix-start', 'vorlix-end']) {
    $(id).addEventListener('click', (event) => startOnGesture(event));
    $(id).addEventListener('touchend', (event) => startOnGesture(event));
  }

  window.vorlixRunVirtual = function (settings) {
    const environment = { VORLIX_SCREEN: settings.screen, VORLIX_TRACE: '/trace.txt' };
    const files = {};
    if (settings.script) {
      environment.VORLIX_SCRIPT = '/script.txt';
      files['/script.txt'] = settings.script;
    }
    return runPlayer(makePage(), environment, files).then((run) => {
      const read = (name) => { try { return run.FS.readFile(name); } catch (e) { return null; } };
      const trace = read('/trace.txt');
      const snapshots = {};
      for (const name of settings.snapshots || []) {
        const bytes = read(name);
        if (bytes) snapshots[name] = btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
      }
      return { code: run.code, trace: trace ? new TextDecoder().decode(trace) : '', snapshots };
    });
  };

  showFirstPicture();
  $('vorlix-start').hidden = false;
  window.vorlixState = 'start';
})();
