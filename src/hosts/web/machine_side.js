// The machine's side of the page. It runs in a worker of its own, so that refreshes,
// drawing and the program cost the page's thread nothing; where a browser cannot hand
// a canvas to a worker, page.js runs it on the page instead. It starts each machine,
// draws what the machine presents, keeps the page's events until the program takes
// them, fetches article files, and tells the page what the reader shows. The web
// host's waits call it as KeshHost; kesh.js carries it after the module's own code.
'use strict';

const KeshHost = (() => {
  let port = null; // to the page: a worker's own scope, or a channel's end
  let canvas = null; // an OffscreenCanvas, or the page's canvas itself
  let context = null;
  let machine = null; // the module instance that runs the reader now
  let generation = 0; // which machine of the page's this is
  let image = null; // ImageData over the module's picture
  let flags = []; // what the page's address asks for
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

  function Queue(event) {
    if (ended || !machine) {
      ++consumed;
      Report();
      return;
    }
    events.push(event);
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

  async function Screenshot() {
    if (canvas.convertToBlob) return canvas.convertToBlob({type: 'image/png'});
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }

  function Start(start) {
    generation = start.generation;
    flags = start.flags;
    touch = start.touch;
    articles = start.articles || null;
    events = [];
    consumed = 0;
    wake = null;
    waiting = null;
    ended = false;
    image = null;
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
      // The canvas's first drawing sets up its store, which takes a while: done now, as
      // the machine's code is still on its way, it keeps that from the first picture.
      context.fillRect(0, 0, canvas.width, canvas.height);
      port.onmessage = ({data}) => Answer(data);
    },

    // The picture the VGA shows, as RGBA rows in the module's memory, and the
    // rectangles of it that changed since the last one.
    present(heap, rgba, width, height, rects) {
      if (
        !image ||
        image.width !== width ||
        image.height !== height ||
        image.data.buffer !== heap.buffer
      ) {
        image = new ImageData(
          new Uint8ClampedArray(heap.buffer, rgba, width * height * 4),
          width,
          height,
        );
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          port.postMessage({size: [width, height]});
        }
      }
      for (let i = 0; i < rects.length; i += 4) {
        context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      }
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
    untilAnimationFrame() {
      waiting = 'refresh';
      Report();
      return new Promise((resolve) => requestAnimationFrame(resolve));
    },

    // An article file by its name beside the page, or by the name a published page
    // serves it under; null when it cannot be had.
    async fetchFile(name) {
      if (fetched.has(name)) return fetched.get(name);
      const served = articles ? articles[name] : name;
      if (served === undefined) return null;
      waiting = 'file';
      Report();
      try {
        const response = await fetch(encodeURIComponent(served));
        if (!response.ok) return null;
        const bytes = new Uint8Array(await response.arrayBuffer());
        fetched.set(name, bytes);
        return bytes;
      } catch (error) {
        return null;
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
