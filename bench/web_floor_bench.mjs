// The floor under the page's cost in play: bare pages that show a 320x200 canvas at the
// page's size (4:3, about 1114x836 in the benches' 1200x900 viewport, whole pixels)
// and change a 16x16 square of it at every animation frame, as a game frame changes
// a few small rectangles, drawn each of the ways a page can draw it. Measured in
// Debian's Chromium, all of its processes (browser, GPU, renderer, the rest) and each
// kind of process apart, interleaved with a blank tab, in a different order each run.
// The built page itself ("kesh") is measured in the same run, in play with no key held.
// --all adds the variants that only confirm what the others show; --only names some.
// Reports figures, never fails.
//   node bench/web_floor_bench.mjs [--seconds S] [--runs N] [--all | --only a,b] [--threads]
//   (after `make web`)
import {readFileSync, readdirSync} from 'node:fs';
import {parseArgs} from 'node:util';

import {LaunchChromium, LoadPlaywright, Serve, WebDir} from '../tests/web/support.mjs';
import {
  BrowserProcesses,
  FootprintBytes,
  GameKeys,
  IsRenderer,
  Median,
  PageReader,
  Waiting,
} from './support/page_benches.mjs';

const {values: options} = parseArgs({
  options: {
    seconds: {type: 'string', default: '5'},
    runs: {type: 'string', default: '3'},
    only: {type: 'string'},
    threads: {type: 'boolean', default: false},
    all: {type: 'boolean', default: false},
  },
});
const Seconds = Number(options.seconds);
const Runs = Number(options.runs);

// What each variant's page runs. `draw` is the square's move: the rectangles it
// changed, put to a 2D context from an ImageData of the whole picture.
const Common = `
  const Width = 320, Height = 200, Side = 16;
  const image = new ImageData(Width, Height);
  let frame = 0, x = 0, y = 0;
  function Square(at, value) {
    for (let row = 0; row < Side; ++row) {
      for (let column = 0; column < Side; ++column) {
        const i = 4 * ((y + row) * Width + x + column);
        image.data[i] = value; image.data[i + 1] = 255 - value; image.data[i + 2] = 128;
        image.data[i + 3] = 255;
      }
    }
    return [x, y, Side, Side];
  }
  // The square moves one pixel a frame round the picture: its old place and its new.
  function Move() {
    const old = Square(0, 0);
    ++frame;
    x = frame % (Width - Side);
    y = Math.floor(frame / (Width - Side)) % (Height - Side);
    const now = Square(0, (frame * 7) & 255);
    return [old, now];
  }
  // A worker tells the page its frames now and then, never at every frame.
  function Count() {
    if (frame % 35 === 0) self.postMessage({count: frame});
  }
  function Draw(context) {
    for (const [rx, ry, rw, rh] of Move()) context.putImageData(image, 0, 0, rx, ry, rw, rh);
  }
  // The same and two squares in opposite corners: what is redrawn is all that lies
  // between them.
  function DrawApart(context) {
    Draw(context);
    const shade = (frame * 5) & 255;
    for (let i = 0; i < 4 * Width * Side; i += 4) image.data[i] = shade;
    context.putImageData(image, 0, 0, 0, 0, Side, Side);
    context.putImageData(image, 0, 0, Width - Side, Height - Side, Side, Side);
  }
`;

const WorkerPage = `const offscreen = canvas.transferControlToOffscreen();
  const worker = new Worker('worker.js');
  worker.onmessage = ({data}) => (frame = data.count);
  worker.postMessage({canvas: offscreen}, [offscreen]);`;
const WorkerPut = `self.onmessage = ({data}) => {
    const context = data.canvas.getContext('2d', {alpha: false});
    const Tick = () => { Draw(context); Count(); requestAnimationFrame(Tick); };
    requestAnimationFrame(Tick);
  };`;

// The page's canvas given over to drawing from script, drawn from the page's thread.
const GivenContext = `const context =
  canvas.transferControlToOffscreen().getContext('2d', {alpha: false});`;

const Pages = {
  // The canvas drawn once, then left alone.
  still: {
    page: `const context = canvas.getContext('2d', {alpha: false}); Draw(context);`,
  },
  // An animation frame requested every frame, nothing drawn.
  'page-raf': {
    page: `const Tick = () => { ++frame; requestAnimationFrame(Tick); }; requestAnimationFrame(Tick);`,
  },
  // The page's own 2D canvas, the changed rectangles put at each frame.
  'page-put': {
    page: `const context = canvas.getContext('2d', {alpha: false});
      const Tick = () => { Draw(context); requestAnimationFrame(Tick); };
      requestAnimationFrame(Tick);`,
  },
  // The same with a canvas that has a low-latency (desynchronized) context.
  'page-put-desync': {
    extra: true,
    page: `const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
      const Tick = () => { Draw(context); requestAnimationFrame(Tick); };
      requestAnimationFrame(Tick);`,
  },
  // The page's 2D canvas at its own size, not scaled.
  'page-put-1x': {
    extra: true,
    style: 'width: 320px; height: 200px;',
    page: `const context = canvas.getContext('2d', {alpha: false});
      const Tick = () => { Draw(context); requestAnimationFrame(Tick); };
      requestAnimationFrame(Tick);`,
  },
  // The page's canvas given over to drawing from script and drawn from the page's own
  // thread, at each refresh of a timer, as the built page does: the page makes no
  // frame of its own.
  'page-given-timer': {
    page: `${GivenContext} setInterval(() => Draw(context), 1000 / 70);`,
  },
  // The same with two squares a frame in opposite corners, as in 'worker-put-apart'.
  'page-given-apart': {
    page: `${GivenContext} setInterval(() => DrawApart(context), 1000 / 70);`,
  },
  // The same at each of the page's animation frames.
  'page-given-raf': {
    extra: true,
    page: `${GivenContext}
      const Tick = () => { Draw(context); requestAnimationFrame(Tick); };
      requestAnimationFrame(Tick);`,
  },
  // A worker's OffscreenCanvas, the changed rectangles put at each of its frames.
  'worker-put': {page: WorkerPage, worker: WorkerPut},
  // The same with the whole picture put at each frame.
  'worker-put-all': {
    page: WorkerPage,
    worker: `self.onmessage = ({data}) => {
        const context = data.canvas.getContext('2d', {alpha: false});
        const Tick = () => { Move(); context.putImageData(image, 0, 0); Count();
                             requestAnimationFrame(Tick); };
        requestAnimationFrame(Tick);
      };`,
  },
  // Two squares a frame, in opposite corners: what is redrawn is all that lies
  // between them.
  'worker-put-apart': {
    page: WorkerPage,
    worker: `self.onmessage = ({data}) => {
        const context = data.canvas.getContext('2d', {alpha: false});
        const Tick = () => {
          DrawApart(context);
          Count();
          requestAnimationFrame(Tick);
        };
        requestAnimationFrame(Tick);
      };`,
  },
  // The same picture as two canvases, its top half and its bottom half, each with
  // one of the two squares.
  'worker-bands-apart': {
    extra: true,
    page: `const half = canvas.cloneNode();
      canvas.height = half.height = Height / 2;
      canvas.style.aspectRatio = half.style.aspectRatio = '8 / 3';
      canvas.after(half);
      canvas.parentNode.style.flexDirection = 'column';
      const offscreen = [canvas, half].map((c) => c.transferControlToOffscreen());
      const worker = new Worker('worker.js');
      worker.onmessage = ({data}) => (frame = data.count);
      worker.postMessage({canvases: offscreen}, offscreen);`,
    worker: `self.onmessage = ({data}) => {
        const [top, bottom] = data.canvases.map((c) => c.getContext('2d', {alpha: false}));
        const Tick = () => {
          ++frame;
          const shade = (frame * 5) & 255;
          for (let i = 0; i < 4 * Width * Side; i += 4) image.data[i] = shade;
          top.putImageData(image, 0, 0, 0, 0, Side, Side);
          bottom.putImageData(image, 0, -Side, Width - Side, Side, Side, Side);
          Count();
          requestAnimationFrame(Tick);
        };
        requestAnimationFrame(Tick);
      };`,
  },
  // The worker scales the picture itself, into a canvas of the page's size in device
  // pixels, so that the compositor only copies: the whole of it at each frame.
  'worker-big-all': {
    extra: true,
    page: `canvas.width = Math.round(canvas.getBoundingClientRect().width);
      canvas.height = Math.round(canvas.getBoundingClientRect().height);
      ${WorkerPage}`,
    worker: `self.onmessage = ({data}) => {
        const context = data.canvas.getContext('2d', {alpha: false});
        context.imageSmoothingEnabled = false;
        const source = new OffscreenCanvas(Width, Height);
        const small = source.getContext('2d', {alpha: false});
        const Tick = () => {
          Move();
          small.putImageData(image, 0, 0);
          context.drawImage(source, 0, 0, data.canvas.width, data.canvas.height);
          Count();
          requestAnimationFrame(Tick);
        };
        requestAnimationFrame(Tick);
      };`,
  },
  // The worker's canvas at its own size, not scaled.
  'worker-put-1x': {
    extra: true,
    style: 'width: 320px; height: 200px;',
    page: WorkerPage,
    worker: WorkerPut,
  },
  // The worker's canvas scaled smoothly rather than in whole pixels.
  'worker-put-smooth': {
    extra: true,
    style: 'image-rendering: auto;',
    page: WorkerPage,
    worker: WorkerPut,
  },
  // The worker's canvas changes between text mode's size and mode 13h's every 1.25 s,
  // as the game's start and end change modes.
  'worker-resize': {
    extra: true,
    page: WorkerPage,
    worker: `self.onmessage = ({data}) => {
        const context = data.canvas.getContext('2d', {alpha: false});
        const text = new ImageData(720, 400);
        text.data.fill(255);
        const Tick = () => {
          if (frame % 88 === 0) {
            const large = data.canvas.width === Width;
            data.canvas.width = large ? 720 : Width;
            data.canvas.height = large ? 400 : Height;
            if (large) context.putImageData(text, 0, 0);
            else context.putImageData(image, 0, 0);
          }
          if (data.canvas.width === Width) Draw(context);
          else ++frame;
          Count();
          requestAnimationFrame(Tick);
        };
        requestAnimationFrame(Tick);
      };`,
  },
  // The same with a canvas for each size, the page showing the one in use.
  'worker-two': {
    extra: true,
    page: `const text = canvas.cloneNode();
      text.width = 720;
      text.height = 400;
      text.hidden = true;
      canvas.after(text);
      const offscreen = [canvas, text].map((c) => c.transferControlToOffscreen());
      const worker = new Worker('worker.js');
      worker.onmessage = ({data}) => {
        if (data.count !== undefined) frame = data.count;
        if (data.large !== undefined) {
          text.hidden = !data.large;
          canvas.hidden = data.large;
        }
      };
      worker.postMessage({canvases: offscreen}, offscreen);`,
    worker: `self.onmessage = ({data}) => {
        const [graphics, textContext] = data.canvases.map((c) => c.getContext('2d', {alpha: false}));
        const text = new ImageData(720, 400);
        text.data.fill(255);
        let large = false;
        const Tick = () => {
          if (frame % 88 === 0) {
            large = !large;
            if (large) textContext.putImageData(text, 0, 0);
            else graphics.putImageData(image, 0, 0);
            self.postMessage({large});
          }
          if (!large) Draw(graphics);
          else ++frame;
          Count();
          requestAnimationFrame(Tick);
        };
        requestAnimationFrame(Tick);
      };`,
  },
  // The worker's canvas drawn on a timer rather than in animation frames.
  'worker-timer': {
    extra: true,
    page: WorkerPage,
    worker: `self.onmessage = ({data}) => {
        const context = data.canvas.getContext('2d', {alpha: false});
        setInterval(() => { Draw(context); Count(); }, 1000 / 60);
      };`,
  },
  // A worker's OffscreenCanvas whose frames are requested but never drawn.
  'worker-raf': {
    page: `const offscreen = canvas.transferControlToOffscreen();
      const worker = new Worker('worker.js');
      worker.onmessage = ({data}) => (frame = data.count);
      worker.postMessage({canvas: offscreen}, [offscreen]);`,
    worker: `self.onmessage = ({data}) => {
        const context = data.canvas.getContext('2d', {alpha: false});
        Draw(context);
        const Tick = () => { ++frame; Count(); requestAnimationFrame(Tick); };
        requestAnimationFrame(Tick);
      };`,
  },
  // The worker's picture as an ImageBitmap each frame, shown by the page's bitmap
  // renderer.
  'worker-bitmap': {
    page: `const shown = canvas.getContext('bitmaprenderer');
      const worker = new Worker('worker.js');
      worker.onmessage = ({data}) => {
        ++frame;
        shown.transferFromImageBitmap(data.bitmap);
      };
      worker.postMessage({});`,
    worker: `self.onmessage = () => {
        const offscreen = new OffscreenCanvas(Width, Height);
        const context = offscreen.getContext('2d', {alpha: false});
        const Tick = () => {
          Draw(context);
          const bitmap = offscreen.transferToImageBitmap();
          context.putImageData(image, 0, 0);
          self.postMessage({bitmap}, [bitmap]);
          requestAnimationFrame(Tick);
        };
        requestAnimationFrame(Tick);
      };`,
  },
  // The worker sends the changed rectangles' pixels, and the page puts them to its
  // own canvas in its next animation frame.
  'worker-rects': {
    page: `const context = canvas.getContext('2d', {alpha: false});
      const worker = new Worker('worker.js');
      let waiting = [];
      let asked = false;
      const Put = () => {
        asked = false;
        ++frame;
        for (const {x, y, width, height, pixels} of waiting) {
          context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), x, y);
        }
        waiting = [];
      };
      worker.onmessage = ({data}) => {
        waiting.push(...data.rects);
        if (!asked) { asked = true; requestAnimationFrame(Put); }
      };
      worker.postMessage({});`,
    worker: `self.onmessage = () => {
        const Tick = () => {
          const rects = Move().map(([rx, ry, rw, rh]) => {
            const pixels = new Uint8ClampedArray(rw * rh * 4);
            for (let row = 0; row < rh; ++row) {
              const from = 4 * ((ry + row) * Width + rx);
              pixels.set(image.data.subarray(from, from + 4 * rw), 4 * rw * row);
            }
            return {x: rx, y: ry, width: rw, height: rh, pixels: pixels.buffer};
          });
          self.postMessage({rects}, rects.map((r) => r.pixels));
        };
        setInterval(Tick, 1000 / 70);
      };`,
  },
};

function Html(variant) {
  const {style = '', page} = Pages[variant];
  return `<!doctype html><html><head><meta charset="utf-8"><style>
    html, body { margin: 0; height: 100%; background: #181818; }
    main { display: flex; align-items: center; justify-content: center; min-height: 100%; }
    canvas { display: block; width: min(96vw, calc((100vh - 4rem) * 4 / 3));
             aspect-ratio: 4 / 3; image-rendering: pixelated; ${style} }
    </style></head><body><main><canvas id="c" width="320" height="200"></canvas></main>
    <script>${Common}
    const canvas = document.getElementById('c');
    self.framesShown = () => frame;
    ${page}</script></body></html>`;
}

function Worker(variant) {
  return `${Common}\n${Pages[variant].worker || ''}`;
}

function Kind(pid) {
  try {
    const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    const type = /--type=([a-z-]+)/.exec(command);
    return type ? type[1] : 'browser';
  } catch {
    return null;
  }
}

// Nanoseconds on a processor, by process kind and by "kind: thread name".
function Times(pids) {
  const byKind = new Map();
  const byThread = new Map();
  for (const pid of pids) {
    const kind = Kind(pid);
    if (kind === null) continue;
    try {
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const ns = Number(
          readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0],
        );
        const name = readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
        byKind.set(kind, (byKind.get(kind) ?? 0) + ns);
        const thread = `${kind}: ${name}`;
        byThread.set(thread, (byThread.get(thread) ?? 0) + ns);
      }
    } catch {
      // Gone meanwhile.
    }
  }
  return {byKind, byThread};
}

// The memory footprint of all renderers together, as Chromium's task manager counts
// each.
function RendererFootprint(pids) {
  return pids.filter(IsRenderer).reduce((total, pid) => total + FootprintBytes(pid), 0);
}

function Difference(after, before) {
  const out = new Map();
  for (const [key, ns] of after) out.set(key, ns - (before.get(key) ?? 0));
  return out;
}

// The built page with the game in play and no key held: the enemy's ship moves, and
// the picture changes at every refresh in a few small rectangles.
async function InPlay(page, reader, url) {
  await page.goto(`${url}?no-offline`);
  await reader.Until(Waiting('key'));
  for (const key of GameKeys) await page.keyboard.press(key);
  await reader.Until(Waiting('refresh'));
  await reader.Evaluate(`self.framesShown = async () =>
    ((await KeshPage.sessionScript()).match(/frames:\\d+/g) || []).reduce(
      (n, t) => n + Number(t.slice(7)),
      0,
    )`);
}

async function Measure(playwright, server, variant) {
  const chromium = await LaunchChromium(playwright);
  try {
    const page = await chromium.context.newPage();
    const reader = await PageReader(page);
    if (variant === 'blank') {
      await page.goto('about:blank');
    } else if (variant === 'kesh') {
      await InPlay(page, reader, kesh.url);
    } else {
      await page.goto(`${server.url}${variant}.html`);
    }
    // Settled: the page's start is not what is measured.
    await page.waitForTimeout(1500);
    const pids = BrowserProcesses(chromium.profile);
    const frames = () => reader.Evaluate('self.framesShown ? self.framesShown() : 0');
    const framesBefore = await frames();
    const before = Times(pids);
    const started = performance.now();
    await page.waitForTimeout(Seconds * 1000);
    const after = Times(pids);
    const wall = (performance.now() - started) / 1000;
    const rate = ((await frames()) - framesBefore) / wall;
    const share = (m) => new Map([...m].map(([k, ns]) => [k, ns / 1e9 / wall]));
    const byKind = share(Difference(after.byKind, before.byKind));
    const byThread = share(Difference(after.byThread, before.byThread));
    const all = [...byKind.values()].reduce((a, b) => a + b, 0);
    return {
      all,
      byKind,
      byThread,
      rate,
      footprint: RendererFootprint(BrowserProcesses(chromium.profile)),
    };
  } finally {
    await chromium.close();
  }
}

const Percent = (share) => `${(share * 100).toFixed(2)} %`;
const Figure = (values) =>
  `${Percent(Median(values))} (${Percent(Math.min(...values))}–${Percent(Math.max(...values))})`;

const variants = [
  'blank',
  ...(options.only
    ? options.only.split(',')
    : [...Object.keys(Pages).filter((v) => options.all || !Pages[v].extra), 'kesh']),
];
const answers = {};
for (const variant of Object.keys(Pages)) {
  answers[`/${variant}.html`] = (request, response) =>
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'}).end(Html(variant));
}
const playwright = await LoadPlaywright();
const results = new Map(variants.map((v) => [v, []]));
let currentWorker = null;
answers['/worker.js'] = (request, response) =>
  response.writeHead(200, {'Content-Type': 'text/javascript'}).end(Worker(currentWorker));
const server = await Serve('/nonexistent-dir-for-answers-only', 0, {answers});
const kesh = await Serve(WebDir());
try {
  for (let run = 0; run < Runs; ++run) {
    const order = run % 2 ? [...variants].reverse() : variants;
    for (const variant of order) {
      currentWorker = variant;
      results.get(variant).push(await Measure(playwright, server, variant));
    }
    console.error(`run ${run + 1} of ${Runs} done`);
  }
} finally {
  await server.close();
  await kesh.close();
}

console.log(
  `${Runs} runs of ${Seconds} s each; share of a core, and the renderers' footprint over a ` +
    "blank tab's; median (range)",
);
const blankFootprint = Median(results.get('blank').map((r) => r.footprint));
for (const [variant, runs] of results) {
  const kinds = [...new Set(runs.flatMap((r) => [...r.byKind.keys()]))].sort();
  const parts = kinds.map((k) => `${k} ${Percent(Median(runs.map((r) => r.byKind.get(k) ?? 0)))}`);
  console.log(
    `${variant.padEnd(16)} all ${Figure(runs.map((r) => r.all))}  frames/s ${Median(
      runs.map((r) => r.rate),
    ).toFixed(1)}  memory ${((Median(runs.map((r) => r.footprint)) - blankFootprint) / 1e6).toFixed(
      1,
    )} MB  [${parts.join(', ')}]`,
  );
  if (options.threads) {
    const threads = [...new Set(runs.flatMap((r) => [...r.byThread.keys()]))]
      .map((t) => [t, Median(runs.map((r) => r.byThread.get(t) ?? 0))])
      .filter(([, share]) => share >= 0.001)
      .sort((a, b) => b[1] - a[1]);
    for (const [thread, share] of threads)
      console.log(`    ${thread.padEnd(40)} ${Percent(share)}`);
  }
}
// The page against the bare worker's canvas of the same size, run by run.
if (results.has('kesh') && results.has('worker-put')) {
  const page = results.get('kesh');
  const floor = results.get('worker-put');
  const cpu = page.map((r, i) => r.all / floor[i].all);
  const memory = page.map(
    (r, i) =>
      (r.footprint - results.get('blank')[i].footprint) /
      (floor[i].footprint - results.get('blank')[i].footprint),
  );
  const Ratio = (values) =>
    `${Median(values).toFixed(2)} (${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)})`;
  console.log(`kesh / worker-put: all processes ${Ratio(cpu)}, memory ${Ratio(memory)}`);
}
