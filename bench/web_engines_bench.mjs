// The game in play in Chromium, Firefox and WebKit side by side, each with the machine
// in a worker (drawing on an OffscreenCanvas, ?worker) and on the page (as served): the
// processor time of the page's main thread (the main thread of the busiest content
// process) and of all the browser's processes together, each as a share of one core,
// and the refreshes a second the game gets. Runs are interleaved: every engine and
// path once, then again. Reports figures, never fails.
// WebKit runs twice: with its accelerated compositing (GL, here Mesa's software one
// under Xvfb) and without it, as WebKitGTK draws where it will not use GL.
//   node bench/web_engines_bench.mjs [--seconds S] [--runs N] [--warmup S] [--viewport WxH]
//        [--engines chromium,firefox,webkit,webkit-no-compositing]
//   (after `make web`)
import {readdirSync, readFileSync} from 'node:fs';
import {parseArgs} from 'node:util';

import {HaveEngine, OpenEngine} from '../tests/web/engines.mjs';
import {Serve, WebDir} from '../tests/web/support.mjs';
import {GameKeys, Median, Refreshes} from './support/page_benches.mjs';

const {values: options} = parseArgs({
  options: {
    seconds: {type: 'string', default: '5'},
    runs: {type: 'string', default: '3'},
    engines: {type: 'string', default: 'chromium,firefox,webkit,webkit-no-compositing'},
    warmup: {type: 'string', default: '2'},
    viewport: {type: 'string', default: '1200x900'},
  },
});
const Seconds = Number(options.seconds);
const Runs = Number(options.runs);
const Engines = options.engines.split(',').filter((engine) => HaveEngine(engine));
const Paths = ['worker', 'on-page'];
const [Width, Height] = options.viewport.split('x').map(Number);
const Hz = 100; // the kernel's clock ticks in /proc's times

function Read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

// utime + stime, in ticks, of a process or a thread's stat line.
function Ticks(stat) {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

// The processes this one started, and theirs, but for the X server: the browser's.
function BrowserProcesses() {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = Read(`/proc/${name}/stat`);
    if (!stat) continue;
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    parents.set(Number(name), {
      ppid,
      comm: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
    });
  }
  const found = [];
  const Within = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)?.ppid ?? 0) if (at === process.pid) return true;
    return false;
  };
  for (const [pid, {comm}] of parents) {
    if (pid !== process.pid && comm !== 'Xvfb' && Within(pid)) found.push(pid);
  }
  return found;
}

// Chromium and Firefox write their processes' titles over their command lines.
function IsContentProcess(engine, pid) {
  const cmdline = (Read(`/proc/${pid}/cmdline`) || '').replaceAll('\0', ' ');
  const comm = (Read(`/proc/${pid}/comm`) || '').trim();
  // Chromium's renderers of its own pages (its headless shell's UI) are not the page's.
  if (engine === 'chromium') {
    return cmdline.includes('--type=renderer') && !cmdline.includes('--top-chrome-webui');
  }
  if (engine === 'firefox') return /Web Co/.test(comm);
  return comm.startsWith('WebKitWebProces');
}

function Sample(engine) {
  const sample = {total: 0, main: new Map()};
  for (const pid of BrowserProcesses()) {
    const stat = Read(`/proc/${pid}/stat`);
    if (!stat) continue;
    sample.total += Ticks(stat);
    if (IsContentProcess(engine, pid)) {
      const main = Read(`/proc/${pid}/task/${pid}/stat`);
      if (main) sample.main.set(pid, {process: Ticks(stat), thread: Ticks(main)});
    }
  }
  return sample;
}

async function Measure(server, engine, path) {
  const page = await OpenEngine(engine, {viewport: {width: Width, height: Height}});
  try {
    await page.goto(`${server.url}?no-offline${path === 'worker' ? '&worker' : ''}`);
    await page.waitForFunction(() => window.KeshPage?.state().waiting === 'key', null, {
      timeout: 30000,
      polling: 20,
    });
    for (const key of GameKeys) await page.keyboard.press(key);
    await page.waitForFunction(() => window.KeshPage.state().waiting === 'refresh', null, {
      timeout: 30000,
      polling: 20,
    });
    // Play settles first: the engines compile the game's hot code again, better, as it runs.
    await new Promise((done) => setTimeout(done, Number(options.warmup) * 1000));
    const first = Refreshes(await page.evaluate(() => window.KeshPage.sessionScript()));
    const before = Sample(engine);
    const started = performance.now();
    await new Promise((done) => setTimeout(done, Seconds * 1000));
    const after = Sample(engine);
    const wall = (performance.now() - started) / 1000;
    const refreshes = Refreshes(await page.evaluate(() => window.KeshPage.sessionScript())) - first;
    // The page's content process is the one that worked most in the meantime.
    let main = 0;
    let busiest = -1;
    for (const [pid, now] of after.main) {
      const then = before.main.get(pid) || {process: 0, thread: 0};
      if (now.process - then.process > busiest) {
        busiest = now.process - then.process;
        main = now.thread - then.thread;
      }
    }
    return {
      main: main / Hz / wall,
      total: (after.total - before.total) / Hz / wall,
      rate: refreshes / wall,
    };
  } finally {
    await page.close();
  }
}

const Percent = (share) => `${(share * 100).toFixed(1)} %`;
const Figure = (values, format) =>
  `${format(Median(values))} (${format(Math.min(...values))}–${format(Math.max(...values))})`;

const server = await Serve(WebDir());
const results = new Map();
try {
  for (let run = 0; run < Runs; ++run) {
    for (const engine of Engines) {
      for (const path of Paths) {
        const key = `${engine} ${path}`;
        if (!results.has(key)) results.set(key, []);
        results.get(key).push(await Measure(server, engine, path));
      }
    }
  }
} finally {
  await server.close();
}

console.log(
  `The game in play at ${options.viewport}, ${Runs} runs of ${Seconds} s each, interleaved; median (range)`,
);
console.log(
  'engine and path                      main thread            all processes          refreshes/s',
);
for (const [key, r] of results) {
  console.log(
    `${key.padEnd(36)} ${Figure(
      r.map((x) => x.main),
      Percent,
    ).padEnd(22)} ${Figure(
      r.map((x) => x.total),
      Percent,
    ).padEnd(22)} ${Figure(
      r.map((x) => x.rate),
      (v) => v.toFixed(1),
    )}`,
  );
}
// Each engine's worker against its on-page path, run by run.
for (const engine of Engines) {
  const worker = results.get(`${engine} worker`);
  const onPage = results.get(`${engine} on-page`);
  const ratios = (what) => worker.map((w, i) => w[what] / Math.max(onPage[i][what], 1e-9));
  console.log(
    `${engine}: worker / on-page, main thread ${Figure(ratios('main'), (v) => v.toFixed(2))}, ` +
      `all ${Figure(ratios('total'), (v) => v.toFixed(2))}`,
  );
}
