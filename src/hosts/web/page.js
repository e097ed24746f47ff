// The page's side of the web host: it turns keys, clicks, the wheel and touches into
// events for the machine, shows what the machine side tells it (the hint, the
// screen's text, the end) and starts a new machine when asked. The machine runs in a
// worker that draws on the canvas itself (machine_side.js, in kesh.js), so that the
// page's thread has nothing to do from one refresh to the next. Which keys a click or
// a tap stands for is decided inside the machine's module, from the reader's state.
'use strict';

const KeshPage = (() => {
  // PC scan code set 1 make codes by KeyboardEvent.code. The cursor block gives the
  // keypad's codes, as the reader compares them; shift keys, locks and the Windows
  // keys give none, since a BIOS queues nothing for them.
  const MainBlock = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c,
    Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22,
    KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28,
    Backquote: 0x29, Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e, KeyV: 0x2f,
    KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39,
    IntlBackslash: 0x56,
    F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43,
    F10: 0x44, F11: 0x57, F12: 0x58,
    NumpadMultiply: 0x37, Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, NumpadSubtract: 0x4a,
    Numpad4: 0x4b, Numpad5: 0x4c, Numpad6: 0x4d, NumpadAdd: 0x4e, Numpad1: 0x4f, Numpad2: 0x50,
    Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
  };
  // The grey keys: Shift leaves their character alone, unlike the keypad's.
  const CursorBlock = {
    Insert: 0x52, Delete: 0x53, Home: 0x47, End: 0x4f, PageUp: 0x49, PageDown: 0x51,
    ArrowUp: 0x48, ArrowLeft: 0x4b, ArrowDown: 0x50, ArrowRight: 0x4d, NumpadEnter: 0x1c,
    NumpadDivide: 0x35,
  };
  const Shift = {None: 0, Shift: 1, Ctrl: 2, Alt: 3};  // machine::Shift
  // Events as the web host unpacks them: kind << 24 | a << 16 | b << 8 | c.
  const Kind = {Press: 1, Release: 2, Click: 3, Wheel: 4, Character: 5, Scroll: 6};
  const Button = {Left: 0, Middle: 1, Right: 2};
  const Scroll = {Lines: 0, Pages: 1, Back: 2};
  const Esc = 0x01;
  const Columns = 80, Rows = 25;

  const canvas = document.getElementById('display');
  const body = document.body;
  const touch = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  body.classList.toggle('touch', touch);

  let machineSide = null;  // the port to the machine side
  let generation = 0;      // the machines started so far
  let posted = 0;          // events sent to this machine
  // What the machine side last told of this machine: what the program waits for
  // ('key', 'refresh', 'file' or nothing), how many events it has taken, whether it
  // has ended.
  let machineState = {waiting: null, consumed: 0, ended: false};
  let ended = false;
  let menuUp = false;
  let pictureSize = [canvas.width, canvas.height];
  let firstPictureMs;
  const answers = new Map();  // requests to the machine side waiting for an answer
  let requests = 0;

  function Queue(kind, a = 0, b = 0, c = 0) {
    if (ended || !machineSide) return;
    ++posted;
    machineSide.postMessage({event: (kind << 24) | ((a & 0xff) << 16) | ((b & 0xff) << 8) | (c & 0xff)});
  }

  function Ask(what) {
    if (!machineSide) return Promise.resolve(null);
    const id = ++requests;
    machineSide.postMessage({[what]: id});
    return new Promise((resolve) => answers.set(id, resolve));
  }

  // Keys.
  const held = new Set();

  function ShiftOf(event, code) {
    if (event.altKey) return Shift.Alt;
    if (event.ctrlKey) return Shift.Ctrl;
    let shifted = event.shiftKey && !(code in CursorBlock);
    if (code.startsWith('Key') && event.getModifierState('CapsLock')) shifted = !shifted;
    return shifted ? Shift.Shift : Shift.None;
  }

  function MakeCodeOf(code) {
    if (code in MainBlock) return MainBlock[code];
    if (code in CursorBlock) return CursorBlock[code];
    return undefined;
  }

  // The page keeps the browser's own shortcuts: function keys and anything with
  // Ctrl, Alt or the Windows key still reach the reader but keep their effect.
  function KeepsDefault(event) {
    return event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.code);
  }

  function ReleaseAll() {
    for (const make of held) Queue(Kind.Release, 0, 0, make);
    held.clear();
    ReleasePad();
  }

  const typing = document.getElementById('typing');
  window.addEventListener('keydown', (event) => {
    if (event.target === typing || ended) return;
    const make = MakeCodeOf(event.code);
    if (make === undefined) return;
    if (!KeepsDefault(event)) event.preventDefault();
    held.add(make);
    Queue(Kind.Press, ShiftOf(event, event.code), 0, make);  // typematic repeats too
  });
  window.addEventListener('keyup', (event) => {
    if (event.target === typing || ended) return;
    const make = MakeCodeOf(event.code);
    if (make === undefined) return;
    if (!KeepsDefault(event)) event.preventDefault();
    if (!held.delete(make)) return;
    Queue(Kind.Release, 0, 0, make);
  });
  window.addEventListener('blur', ReleaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) ReleaseAll();
  });

  // The phone's own keyboard, through a text field that is never seen: each letter
  // typed there reaches the program as the key that types it.
  document.getElementById('keyboard').addEventListener('click', () => {
    typing.value = '';
    typing.focus();
  });
  typing.addEventListener('input', () => {
    for (const character of typing.value) {
      const code = character.charCodeAt(0);
      if (code < 0x80) Queue(Kind.Character, 0, 0, code);
    }
    typing.value = '';
  });
  typing.addEventListener('keydown', (event) => {
    // Keys that type nothing (Enter, Backspace, the arrows of a hardware keyboard).
    const make = MakeCodeOf(event.code);
    if (make === undefined || event.key.length === 1) return;
    event.preventDefault();
    Queue(Kind.Press, Shift.None, 0, make);
    Queue(Kind.Release, 0, 0, make);
  });

  // The mouse and the finger on the picture, as text cells.
  function CellAt(event) {
    const box = canvas.getBoundingClientRect();
    return {
      row: Math.floor(((event.clientY - box.top) / box.height) * Rows),
      column: Math.floor(((event.clientX - box.left) / box.width) * Columns),
    };
  }
  function Click(event, button) {
    const {row, column} = CellAt(event);
    if (row >= 0 && row < Rows && column >= 0 && column < Columns) {
      Queue(Kind.Click, row, column, button);
    }
  }
  canvas.addEventListener('click', (event) => {
    if (event.pointerType !== 'touch') Click(event, Button.Left);
  });
  canvas.addEventListener('auxclick', (event) => {
    if (event.button === 1) Click(event, Button.Middle);
    if (event.button === 2) Click(event, Button.Right);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', (event) => event.button === 1 && event.preventDefault());

  // A notch is 100 pixels of scrolling, three lines, or a page.
  let wheelPixels = 0;
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const PerNotch = [100, 3, 1][event.deltaMode];
    wheelPixels += event.deltaY;
    const notches = Math.trunc(wheelPixels / PerNotch);
    wheelPixels -= notches * PerNotch;
    if (notches !== 0) Queue(Kind.Wheel, Math.max(-127, Math.min(127, notches)) + 128);
  }, {passive: false});

  // Touch: a tap is a click; a drag scrolls by lines as far as the finger went; a
  // quick flick (a few rows in a quarter of a second) pages as well; a swipe in from
  // the left edge goes back.
  const TapSlopPx = 12, TapMs = 500, FlingMs = 250, FlingRows = 2, EdgePx = 24, EdgeSwipePx = 64;
  let gesture = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || gesture) return;
    event.preventDefault();
    const box = canvas.getBoundingClientRect();
    gesture = {id: event.pointerId, x: event.clientX, y: event.clientY, t: event.timeStamp,
               lines: 0, moved: false, edge: event.clientX - box.left < EdgePx};
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!gesture || event.pointerId !== gesture.id) return;
    event.preventDefault();
    const dx = event.clientX - gesture.x, dy = event.clientY - gesture.y;
    if (Math.hypot(dx, dy) > TapSlopPx) gesture.moved = true;
    if (gesture.edge) return;
    const rowPx = canvas.getBoundingClientRect().height / Rows;
    // The finger going up brings the text up: down the article.
    const lines = Math.trunc(-dy / rowPx);
    if (lines !== gesture.lines) {
      Queue(Kind.Scroll, Scroll.Lines, 0, (lines - gesture.lines) & 0xff);
      gesture.lines = lines;
    }
  });
  function EndGesture(event, cancelled) {
    if (!gesture || event.pointerId !== gesture.id) return;
    const g = gesture;
    gesture = null;
    if (cancelled) return;
    const dx = event.clientX - g.x, dy = event.clientY - g.y;
    if (!g.moved && event.timeStamp - g.t < TapMs) {
      Click(event, Button.Left);
    } else if (g.edge && dx > EdgeSwipePx && Math.abs(dy) < dx) {
      Queue(Kind.Scroll, Scroll.Back);
    } else if (!g.edge && event.timeStamp - g.t < FlingMs &&
               Math.abs(dy) > (FlingRows * canvas.getBoundingClientRect().height) / Rows) {
      Queue(Kind.Scroll, Scroll.Pages, 0, dy < 0 ? 1 : 0xff);
    }
  }
  canvas.addEventListener('pointerup', (event) => EndGesture(event, false));
  canvas.addEventListener('pointercancel', (event) => EndGesture(event, true));

  // The game pad: held means held. The keyboard controller shows the last key, so
  // the control pressed last is the one the program sees; when it is let go while
  // another is still held, that one is pressed again.
  const padHeld = [];  // make codes, the one the program sees last
  const padPointers = new Map();  // pointerId -> make code
  function PadDown(make) {
    if (padHeld[padHeld.length - 1] === make) return;
    const at = padHeld.indexOf(make);
    if (at >= 0) padHeld.splice(at, 1);
    padHeld.push(make);
    Queue(Kind.Press, Shift.None, 0, make);
  }
  function PadUp(make) {
    const at = padHeld.indexOf(make);
    if (at < 0) return;
    const wasSeen = at === padHeld.length - 1;
    padHeld.splice(at, 1);
    if (!wasSeen) return;
    Queue(Kind.Release, 0, 0, make);
    if (padHeld.length > 0) Queue(Kind.Press, Shift.None, 0, padHeld[padHeld.length - 1]);
  }
  function ReleasePad() {
    while (padHeld.length > 0) PadUp(padHeld[padHeld.length - 1]);
    padPointers.clear();
    for (const control of document.querySelectorAll('[data-make]')) control.classList.remove('held');
  }
  for (const control of document.querySelectorAll('[data-make]')) {
    const make = Number(control.dataset.make);
    control.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      try {
        control.setPointerCapture(event.pointerId);
      } catch (error) {
        // A pointer the browser no longer knows: the press counts all the same.
      }
      padPointers.set(event.pointerId, make);
      control.classList.add('held');
      PadDown(make);
    });
    const Up = (event) => {
      if (padPointers.get(event.pointerId) !== make) return;
      padPointers.delete(event.pointerId);
      if (![...padPointers.values()].includes(make)) {
        control.classList.remove('held');
        PadUp(make);
      }
    };
    control.addEventListener('pointerup', Up);
    control.addEventListener('pointercancel', Up);
    control.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  document.getElementById('back').addEventListener('click', () => Queue(Kind.Scroll, Scroll.Back));

  // The buttons never keep the focus, so Space and Enter stay the reader's.
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  const screenBox = document.getElementById('screen');
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      screenBox.requestFullscreen().catch(() => {});
    }
  });

  function Two(n) {
    return String(n).padStart(2, '0');
  }
  function ScreenshotName(date) {
    return `kesh-${date.getFullYear()}-${Two(date.getMonth() + 1)}-${Two(date.getDate())}-` +
           `${Two(date.getHours())}-${Two(date.getMinutes())}-${Two(date.getSeconds())}.png`;
  }
  document.getElementById('screenshot').addEventListener('click', async () => {
    const name = ScreenshotName(new Date());
    const answer = await Ask('screenshot');
    if (!answer || !answer.blob) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(answer.blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });

  // Whole pixels as long as the canvas has at least one device pixel for each of the
  // picture's; smoothed below that, so that no column of a glyph is dropped.
  function ChooseSmoothing() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const sharp = box.width * ratio >= pictureSize[0] && box.height * ratio >= pictureSize[1];
    canvas.classList.toggle('smooth', !sharp);
  }
  new ResizeObserver(ChooseSmoothing).observe(canvas);

  const hint = document.getElementById('hint');
  const screenText = document.getElementById('screen-text');
  const endedPanel = document.getElementById('ended');

  function RegisterServiceWorker() {
    if ('serviceWorker' in navigator && !new URLSearchParams(location.search).has('no-offline')) {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    }
  }

  function Failed() {
    hint.textContent = 'The reader could not start in this browser.';
  }

  // What the machine side tells the page.
  function Heard({data}) {
    if (data.state) {
      if (data.state.generation !== generation) return;
      machineState = data.state;
      if (machineState.waiting === 'key' && !menuUp) {
        menuUp = true;
        RegisterServiceWorker();
      }
    } else if (data.answer !== undefined) {
      const resolve = answers.get(data.answer);
      answers.delete(data.answer);
      if (resolve) resolve(data);
    } else if (data.size) {
      pictureSize = data.size;
      ChooseSmoothing();
    } else if (data.firstPicture !== undefined) {
      if (firstPictureMs === undefined) firstPictureMs = data.firstPicture - performance.timeOrigin;
    } else if (data.hint !== undefined) {
      hint.textContent = data.hint;
    } else if (data.screen !== undefined) {
      body.dataset.screen = data.screen;
      if (data.screen !== 'game') ReleasePad();
    } else if (data.screenText !== undefined) {
      screenText.textContent = data.screenText;
    } else if (data.ended !== undefined) {
      ended = true;
      ReleasePad();
      body.dataset.screen = 'ended';
      hint.textContent = '';
      endedPanel.hidden = false;
      document.getElementById('restart').focus();
    } else if (data.failed) {
      Failed();
    }
  }

  // The machine side in a worker of its own that draws on the canvas, or, in a
  // browser that cannot give a canvas to a worker, here on the page.
  function Connect() {
    if (canvas.transferControlToOffscreen && typeof Worker !== 'undefined') {
      const worker = window.KeshWorker || new Worker('kesh.js');
      worker.onerror = (event) => {
        console.error(event.message);
        Failed();
      };
      const offscreen = canvas.transferControlToOffscreen();
      worker.postMessage({canvas: offscreen}, [offscreen]);
      worker.onmessage = Heard;
      machineSide = worker;
      GiveCode();
      Begin();
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = Heard;
    const script = document.createElement('script');
    script.src = 'kesh.js';
    script.onload = () => {
      KeshHost.connect(channel.port2, canvas);
      machineSide = channel.port1;
      GiveCode();
      Begin();
    };
    script.onerror = Failed;
    document.body.appendChild(script);
  }

  // The machine's code, compiled once (index.html starts it as the page loads).
  function GiveCode() {
    KeshCode.then((code) => machineSide.postMessage({code}), Failed);
  }

  // A new machine: a new instance of the module, with the menu as at power-on.
  function Begin() {
    ++generation;
    posted = 0;
    machineState = {waiting: null, consumed: 0, ended: false};
    ended = false;
    endedPanel.hidden = true;
    body.dataset.screen = '';
    const flags = [...new URLSearchParams(location.search).keys()];
    machineSide.postMessage({start: {generation, flags, touch, articles: PublishedArticles()}});
  }

  // A published page serves its articles under names of their contents; its table
  // maps the names the program opens to those.
  function PublishedArticles() {
    const table = document.getElementById('articles');
    return table ? JSON.parse(table.textContent) : null;
  }

  function Start() {
    if (machineSide) {
      Begin();
    } else {
      Connect();
    }
  }

  document.getElementById('restart').addEventListener('click', Start);

  const page = {
    // What the program has been given so far, as a script for `kesh --headless`, and
    // what it waits for now: a session can be replayed and checked against the page.
    async sessionScript() {
      const answer = await Ask('script');
      return answer ? answer.script : '';
    },
    // The canvas's picture and the session that led to it, read at the same wait.
    async picture() {
      const answer = await Ask('picture');
      if (!answer) return null;
      const {width, height, rgba, script} = answer.picture;
      return {width, height, rgba: new Uint8ClampedArray(rgba), script};
    },
    state() {
      return {waiting: machineState.waiting, queued: posted - machineState.consumed,
              ended: machineState.ended, firstPictureMs};
    },
    screenshotName: ScreenshotName,
    start: Start,
  };
  return page;
})();
