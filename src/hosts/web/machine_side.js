// The machine's side of the page. It runs on the page, drawing on a canvas given over
// to it where the browser composites the page, or, asked with ?worker, in a worker of
// its own that draws on the canvas from there. It starts each machine, draws what the
// machine presents, keeps the page's events until the program takes them, fetches
// article files, and tells the page what the reader shows. The web host's waits call
// it as KeshHost; kesh.js carries it after the module's own code.
'use strict';

const KeshHost = (() => {
  // The most an article's loader reads of a file; the rest is never fetched.
  const ArticleCapacity = 65520;
  // An article that has not come within this long is a failed open.
  const FetchTimeoutMs = 10000;
  // The page's events, as the web host unpacks them: kind << 24 | a << 16 | b << 8 | c.
  const EventKind = {Press: 1, Release: 2, Character: 5, Scroll: 6};
  const MostWaitingPresses = 16;
  const EscMake = 0x01;
  const ScrollBack = 2;
  // The bytes of the band of lines the module draws the picture in
  // (hosts::CanvasImage::BandBytes): a text row's, or 36 of mode 13h's lines.
  const BandBytes = 4 * 720 * 16;

  // The first `limit` bytes of a stream, which is then cancelled.
  async function ReadAtMost(stream, limit) {
    const bytes = new Uint8Array(limit);
    let length = 0;
    const reader = stream.getReader();
    while (length < limit) {
      const {done, value} = await reader.read();
      if (done) return bytes.slice(0, length);
      const taken = Math.min(value.length, limit - length);
      bytes.set(value.subarray(0, taken), length);
      length += taken;
    }
    reader.cancel().catch(() => {});
    return bytes;
  }

  let port = null; // to the page: a worker's own scope, or a channel's end
  let canvas = null; // an OffscreenCanvas, or the page's canvas itself
  let context = null;
  let timed = false; // whether refreshes wake the module by a timer, not by frames
  let refreshInMs = 0;
  let machine = null; // the module instance that runs the reader now
  let generation = 0; // which machine of the page's this is
  let band = null; // ImageData over the module's band of lines
  let flags = []; // what the page's address asks for
  let place = 0; // the place its #C.I:LINE names, packed for the host; 0 for none
  let touch = false;
  let articles = null; // a published page's article names and the names they are served by
  let events = [];
  let consumed = 0; // events taken by the program or dropped, for the page's count
  let wake = null;
  let waiting = null; // what the program waits for: 'key', 'refresh', 'file' or nothing
  let ended = false;
  let pictured = false;
  let reported = null;
  const fetched = new Map(); // article files, kept for the next machine
  let cancelFetch = null; // while an article is on its way
  const dropped = new Set(); // make codes whose press was dropped, and their release to go
  const down = new Set(); // make codes whose press went on, and their release to follow
  let escCancelled = false; // the Esc that cancelled it, whose release goes too
  // The machine's code, compiled by the page as it loads, once for every machine.
  let codeArrived;
  const code = new Promise((resolve) => (codeArrived = resolve));

  // The page learns what the program waits for each time it stops to wait, and only
  // when that changed: in play, frame after frame, it hears nothing.
  function Report() {
    if (
      reported &&
      reported.waiting === waiting &&
      reported.consumed === consumed &&
      reported.ended === ended
    ) {
      return;
    }
    reported = {generation, waiting, consumed, ended};
    port.postMessage({state: reported});
  }

  // Esc pressed (or the touch Back) while an article is on its way gives up on it:
  // the open fails as for a file that cannot be had, and the Esc is spent on that.
  function CancelsFetch(event) {
    const kind = event >>> 24;
    if (kind === EventKind.Release && escCancelled && (event & 0x7f) === EscMake) {
      escCancelled = false;
      return true;
    }
    if (!cancelFetch) return false;
    const esc = kind === EventKind.Press && (event & 0x7f) === EscMake;
    if (!esc && !(kind === EventKind.Scroll && ((event >> 16) & 0xff) === ScrollBack)) return false;
    escCancelled = esc;
    cancelFetch();
    return true;
  }

  // In play the web host hands the game one tap of a key a refresh at most, so keys
  // typed faster wait here; what a person types in a second is the most that waits
  // (hosts::MostWaitingPresses). A press beyond it is dropped, and its release too.
  function Admitted(event) {
    const kind = event >>> 24;
    const make = event & 0x7f;
    if (kind === EventKind.Press || kind === EventKind.Character) {
      // Outside play the program takes the keys as fast as it reads them.
      const queued = events.filter(
        (e) => e >>> 24 === EventKind.Press || e >>> 24 === EventKind.Character,
      ).length;
      const inPlay = waiting === 'refresh';
      // Esc, the way out, is never turned away.
      if (
        inPlay &&
        queued >= MostWaitingPresses &&
        !(kind === EventKind.Press && make === EscMake)
      ) {
        // A repeat of a key that went down stays without effect; its release counts.
        if (kind === EventKind.Press && !down.has(make)) dropped.add(make);
        return false;
      }
      if (kind === EventKind.Press) {
        down.add(make);
        dropped.delete(make);
      }
    } else if (kind === EventKind.Release) {
      if (dropped.delete(make)) return false;
      down.delete(make);
    }
    return true;
  }

  function Queue(event) {
    if (ended || !machine || CancelsFetch(event) || !Admitted(event)) {
      ++consumed;
      Report();
      return;
    }
    // In play Esc is the way out: it goes before whatever else waits, though after
    // an Esc before it.
    const esc = event >>> 24 === EventKind.Press && (event & 0x7f) === EscMake;
    if (esc && waiting === 'refresh') {
      const IsEsc = (e) =>
        (e >>> 24 === EventKind.Press || e >>> 24 === EventKind.Release) && (e & 0x7f) === EscMake;
      let after = events.length;
      while (after > 0 && !IsEsc(events[after - 1])) --after;
      events.splice(after, 0, event);
    } else {
      events.push(event);
    }
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  // What the canvas holds and the session that led to it, read at the same wait.
  function Picture() {
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    return {
      width: canvas.width,
      height: canvas.height,
      rgba: rgba.buffer,
      script: host.sessionScript(),
    };
  }

  // For each pixel of a line `to` long, the pixels of a line `from` long that it
  // covers and how much of it each covers: every one of them is seen, sharp where
  // it is repeated whole, blended only where two meet.
  function Coverage(from, to) {
    const spans = [];
    for (let i = 0; i < to; ++i) {
      const start = (i * from) / to;
      const end = ((i + 1) * from) / to;
      const parts = [];
      for (let p = Math.floor(start); p < end; ++p) {
        const share = Math.min(end, p + 1) - Math.max(start, p);
        if (share > 1e-9) parts.push([p, (share * to) / from]);
      }
      spans.push(parts);
    }
    return spans;
  }

  // The picture at 4:3 and 1600x1200, as the window's F12 saves it: mode 13h's
  // pixels 5 by 6, text mode's lines three times each.
  async function Screenshot() {
    const width = 1600;
    const height = 1200;
    const source = context.getImageData(0, 0, canvas.width, canvas.height);
    const columns = Coverage(source.width, width);
    const rows = Coverage(source.height, height);
    const out = new ImageData(width, height);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const at = 4 * (y * width + x);
        for (let k = 0; k < 3; ++k) {
          let sum = 0;
          for (const [row, rowShare] of rows[y]) {
            for (const [column, columnShare] of columns[x]) {
              sum += source.data[4 * (row * source.width + column) + k] * rowShare * columnShare;
            }
          }
          out.data[at + k] = Math.round(sum);
        }
        out.data[at + 3] = 255;
      }
    }
    const saved =
      typeof OffscreenCanvas !== 'undefined'
        ? new OffscreenCanvas(width, height)
        : Object.assign(document.createElement('canvas'), {width, height});
    saved.getContext('2d').putImageData(out, 0, 0);
    if (saved.convertToBlob) return saved.convertToBlob({type: 'image/png'});
    return new Promise((resolve) => saved.toBlob(resolve, 'image/png'));
  }

  function Start(start) {
    generation = start.generation;
    flags = start.flags;
    place = start.place || 0;
    touch = start.touch;
    articles = start.articles || null;
    events = [];
    dropped.clear();
    down.clear();
    consumed = 0;
    wake = null;
    waiting = null;
    ended = false;
    band = null;
    reported = null;
    const starting = {
      onAbort: () => port.postMessage({failed: true}),
      print: () => {},
      printErr: (text) => console.warn(text),
      instantiateWasm(imports, receive) {
        code
          .then((module) => WebAssembly.instantiate(module, imports))
          .then(
            (instance) => receive(instance),
            () => port.postMessage({failed: true}),
          );
        return {};
      },
    };
    machine = starting;
    KeshMachine(starting).then(
      (instance) => (machine = instance),
      () => port.postMessage({failed: true}),
    );
  }

  async function Answer(request) {
    if (request.code) {
      codeArrived(request.code);
    } else if (request.start) {
      Start(request.start);
    } else if (request.event !== undefined) {
      Queue(request.event);
    } else if (request.picture !== undefined) {
      const picture = Picture();
      port.postMessage({answer: request.picture, picture}, [picture.rgba]);
    } else if (request.script !== undefined) {
      port.postMessage({answer: request.script, script: host.sessionScript()});
    } else if (request.screenshot !== undefined) {
      port.postMessage({answer: request.screenshot, blob: await Screenshot()});
    }
  }

  const host = {
    // Where the machine side talks to the page and draws.
    connect(to, onto) {
      port = to;
      canvas = onto;
      context = canvas.getContext('2d', {alpha: false});
      timed =
        typeof WorkerGlobalScope === 'undefined' &&
        typeof OffscreenCanvas !== 'undefined' &&
        canvas instanceof OffscreenCanvas;
      // The canvas's first drawing sets up its store, which takes a while: done now, as
      // the machine's code is still on its way, it keeps that from the first picture.
      context.fillRect(0, 0, canvas.width, canvas.height);
      port.onmessage = ({data}) => Answer(data);
    },

    // A changed rectangle (x, y, w, h) of the picture the VGA shows, width x height:
    // its lines as RGBA rows of the picture's whole width in the module's memory, at
    // rgba. The module holds one band of lines at a time, always at the same place,
    // and the canvas keeps the rest.
    present(heap, rgba, width, height, x, y, w, h) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        port.postMessage({size: [width, height]});
      }
      if (
        !band ||
        band.width !== width ||
        band.data.byteOffset !== rgba ||
        band.data.buffer !== heap.buffer
      ) {
        band = new ImageData(
          new Uint8ClampedArray(heap.buffer, rgba, BandBytes),
          width,
          BandBytes / 4 / width,
        );
      }
      context.putImageData(band, 0, y, x, 0, w, h);
      if (!pictured) {
        // On the page's clock, for the page's first-paint figure.
        pictured = true;
        port.postMessage({firstPicture: performance.timeOrigin + performance.now()});
      }
    },

    peekEvent() {
      return events.length > 0 ? events[0] : -1;
    },
    dropEvent() {
      events.shift();
      ++consumed;
    },
    untilEvent() {
      if (events.length > 0) return Promise.resolve();
      waiting = 'key';
      Report();
      return new Promise((resolve) => (wake = resolve));
    },
    // How long from now the refresh that the module waits for next falls due.
    nextRefreshIn(ms) {
      refreshInMs = ms;
    },
    // Wakes the module when its next refresh falls due. A canvas of the page's given
    // over to drawing from here is shown as it is drawn, so a timer serves, and the
    // page makes no frame of its own for it: in play those would cost more than the
    // program itself. In a worker, in a hidden page (where the program waits until it
    // is seen again) and on the page's canvas itself, at the browser's next animation
    // frame.
    untilNextRefresh(wakeUp) {
      waiting = 'refresh';
      Report();
      if (timed && !document.hidden) {
        setTimeout(wakeUp, Math.ceil(refreshInMs));
      } else {
        requestAnimationFrame(wakeUp);
      }
    },

    // An article file by its name beside the page, or by the name a published page
    // serves it under, as much of it as the loader reads; null when it cannot be had,
    // in time or at all.
    async fetchFile(name) {
      if (fetched.has(name)) return fetched.get(name);
      const served = articles ? articles[name] : name;
      if (served === undefined) return null;
      waiting = 'file';
      Report();
      const stop = new AbortController();
      const timer = setTimeout(() => stop.abort(), FetchTimeoutMs);
      cancelFetch = () => stop.abort();
      try {
        const response = await fetch(encodeURIComponent(served), {signal: stop.signal});
        if (!response.ok) return null;
        const bytes = await ReadAtMost(response.body, ArticleCapacity);
        fetched.set(name, bytes);
        return bytes;
      } catch (error) {
        return null;
      } finally {
        clearTimeout(timer);
        cancelFetch = null;
      }
    },

    showHint(text) {
      port.postMessage({hint: text});
    },
    showScreen(name) {
      port.postMessage({screen: name});
    },
    showScreenText(text) {
      port.postMessage({screenText: text});
    },
    showPlace(text) {
      port.postMessage({place: text});
    },
    showHits(json) {
      port.postMessage(JSON.parse(json));
    },
    showCells(rows, attributes) {
      port.postMessage({cells: rows === null ? null : {rows, attributes}});
    },
    showCard(text) {
      port.postMessage({card: text});
    },
    showContrast(raised) {
      port.postMessage({contrast: raised});
    },

    ended(status) {
      ended = true;
      consumed += events.length;
      events = [];
      waiting = null;
      port.postMessage({ended: status});
      Report();
    },

    flag(name) {
      return flags.includes(name);
    },
    place() {
      return place;
    },
    touchDevice() {
      return touch;
    },

    // What the program has been given so far, as a script for `kesh --headless`.
    sessionScript() {
      return machine && machine._KeshSessionScript
        ? machine.UTF8ToString(machine._KeshSessionScript())
        : '';
    },
  };
  return host;
})();

// In a worker, the page's first message brings the canvas.
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  self.onmessage = ({data}) => KeshHost.connect(self, data.canvas);
}
