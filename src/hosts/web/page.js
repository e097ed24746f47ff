// The page's side of the web host: it draws the pictures the machine presents, keeps
// the key events and the display's refresh clock, and wakes the waiting program.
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
  const PressEvent = 1, ReleaseEvent = 2;

  // The VGA's vertical refresh: 800 x 449 dots at 25.175 MHz, 14368/1007 ms exactly.
  const PeriodMsNumerator = 14368, PeriodMsDenominator = 1007;
  // Further behind than this, the program was not waiting for the display (a key
  // wait, a hidden tab): the clock starts over rather than racing to catch up.
  const CatchUpLimitPeriods = 8;

  const canvas = document.getElementById('display');
  const context = canvas.getContext('2d', {alpha: false});
  let image = null;

  const events = [];  // packed: kind << 16 | shift << 8 | make code
  const held = new Set();
  let wakeOnKey = null;
  let waiting = null;  // what the program waits for: 'key', 'refresh' or nothing
  let ended = false;
  const script = [];  // the session as a headless script
  let framesInScript = 0;

  let anchorMs = null;
  let refreshes = 0;  // since the anchor

  function Deadline(n) {
    return anchorMs + (n * PeriodMsNumerator) / PeriodMsDenominator;
  }

  function RefreshDue(now) {
    if (anchorMs === null ||
        now - Deadline(refreshes + 1) > CatchUpLimitPeriods * PeriodMsNumerator / PeriodMsDenominator) {
      anchorMs = now;
      refreshes = 0;
    }
    return now >= Deadline(refreshes + 1);
  }

  function Record(token) {
    if (framesInScript > 0) script.push(`frames:${framesInScript}`);
    framesInScript = 0;
    script.push(token);
  }

  function Hex(make) {
    return '0x' + make.toString(16).padStart(2, '0');
  }

  function Queue(kind, make, shift) {
    if (ended) return;
    events.push((kind << 16) | (shift << 8) | make);
    if (wakeOnKey) {
      const wake = wakeOnKey;
      wakeOnKey = null;
      waiting = null;
      wake();
    }
  }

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
    for (const make of held) Queue(ReleaseEvent, make, Shift.None);
    held.clear();
  }

  window.addEventListener('keydown', (event) => {
    const make = MakeCodeOf(event.code);
    if (make === undefined) return;
    if (!KeepsDefault(event)) event.preventDefault();
    held.add(make);
    Queue(PressEvent, make, ShiftOf(event, event.code));  // typematic repeats too
  });
  window.addEventListener('keyup', (event) => {
    const make = MakeCodeOf(event.code);
    if (make === undefined) return;
    if (!KeepsDefault(event)) event.preventDefault();
    if (!held.delete(make)) return;
    Queue(ReleaseEvent, make, Shift.None);
  });
  window.addEventListener('blur', ReleaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) ReleaseAll();
  });

  const screenBox = document.getElementById('screen');
  const buttons = document.getElementById('controls');
  // The buttons never keep the focus, so Space and Enter stay the reader's.
  buttons.addEventListener('mousedown', (event) => event.preventDefault());
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      screenBox.requestFullscreen().catch(() => {});
    }
  });
  document.getElementById('screenshot').addEventListener('click', () => {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'kesh-screen.png';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  });

  function ShowLine(text) {
    document.getElementById('hint').textContent = text;
  }

  return {
    // The picture the VGA shows, as rows of red, green and blue bytes.
    present(rgb, width, height) {
      if (!image || image.width !== width || image.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
        image.data.fill(255);
      }
      const out = image.data;
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        out[j] = rgb[i];
        out[j + 1] = rgb[i + 1];
        out[j + 2] = rgb[i + 2];
      }
      context.putImageData(image, 0, 0);
    },

    takeKeyEvent() {
      if (events.length === 0) return -1;
      const event = events.shift();
      const make = event & 0xff, shift = (event >> 8) & 0xff;
      const prefix = ['', 'shift+', 'ctrl+', 'alt+'][shift];
      Record(event >> 16 === PressEvent ? `down:${prefix}${Hex(make)}` : `up:${Hex(make)}`);
      return event;
    },

    untilKeyEvent() {
      if (events.length > 0) return Promise.resolve();
      waiting = 'key';
      return new Promise((resolve) => (wakeOnKey = resolve));
    },

    takeRefresh() {
      if (!RefreshDue(performance.now())) return false;
      ++refreshes;
      ++framesInScript;
      return true;
    },

    // Resolves at the first animation frame by which a refresh is due; an idle
    // program asks for none, so the page then draws nothing.
    untilRefreshDue() {
      waiting = 'refresh';
      return new Promise((resolve) => {
        const Check = () => {
          if (!RefreshDue(performance.now())) return requestAnimationFrame(Check);
          waiting = null;
          resolve();
        };
        requestAnimationFrame(Check);
      });
    },

    ended(status) {
      ended = true;
      events.length = 0;
      ShowLine('The reader has ended. Reload to start again.');
    },

    vgaPresent() {
      return !new URLSearchParams(location.search).has('novga');
    },

    // What the program has been given so far, as a script for `kesh --headless`, and
    // what it waits for now: a session can be replayed and checked against the page.
    sessionScript() {
      return script.concat(framesInScript > 0 ? [`frames:${framesInScript}`] : []).join(' ');
    },
    state() {
      return {waiting, queued: events.length, ended};
    },
    failed() {
      ShowLine('The reader could not start in this browser.');
    },
  };
})();

var Module = {
  onAbort: () => KeshPage.failed(),
};
