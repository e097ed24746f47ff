// The browser build's cost, measured in Debian's Chromium: the renderer's main-thread
// share while the game runs, against a blank page, and while the reader idles at the
// menu; the processor time of all of Chromium's processes in play (browser, GPU,
// renderer and the rest), first with a direction and Space held, then in a play that
// leaves the game and opens it again every 2.5 s, so that every sprite keeps moving;
// the memory footprint of the renderer that hosts the page over the blank tab's in
// each, and what the browser's memory (its processes' own pages) grew by from a blank
// tab; the refresh rate the game gets; what the first load transfers (gzipped, as a
// server that compresses would send it) until the menu is drawn, and the time to that
// first painted menu. With --against DIR, another build of the page (an older one) is
// measured in the same run, interleaved with this one. With --latency MS the server
// holds each answer back by MS, as a distant one would. Reports figures, never fails.
// With --threads, the processor time in the restarting play of each kind of process's
// threads, by name.
//   node bench/web_page_bench.mjs [--seconds S] [--runs N] [--against DIR] [--latency MS]
//                                 [--threads]
//   (after `make web`)
import {readFileSync, readdirSync} from 'node:fs';
import {join} from 'node:path';
import {parseArgs} from 'node:util';
import {gzipSync} from 'node:zlib';

import {LaunchChromium, LoadPlaywright, Serve, WebDir} from '../tests/web/support.mjs';
import {
  BrowserProcesses,
  FootprintBytes,
  IsRenderer,
  GameKeys,
  Median,
  PageReader,
  Refreshes,
  RestartingPlay,
  Waiting,
} from './support/page_benches.mjs';

const {values: options} = parseArgs({
  options: {
    seconds: {type: 'string', default: '5'},
    runs: {type: 'string', default: '5'},
    against: {type: 'string'},
    latency: {type: 'string', default: '0'},
    threads: {type: 'boolean', default: false},
  },
});
const Seconds = Number(options.seconds);
const Runs = Number(options.runs);

// The renderer's main-thread task time and its process's CPU time over `seconds`,
// each as a share of the wall-clock time.
async function CpuShare(page, seconds) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable', {timeDomain: 'threadTicks'});
  const Read = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(({name, value}) => [name, value]));
  };
  const before = await Read();
  const started = performance.now();
  await page.waitForTimeout(seconds * 1000);
  const after = await Read();
  const wall = (performance.now() - started) / 1000;
  await session.detach();
  return {
    task: (after.TaskDuration - before.TaskDuration) / wall,
    process: (after.ProcessTime - before.ProcessTime) / wall,
  };
}

// Nanoseconds on a processor of each process's threads, by process.
function ProcessorNs(pids) {
  const times = new Map();
  for (const pid of pids) {
    try {
      let total = 0;
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        total += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      }
      times.set(pid, total);
    } catch {
      // Gone meanwhile.
    }
  }
  return times;
}

// Nanoseconds on a processor by "process kind: thread name", over all the processes.
function ThreadNs(pids) {
  const times = new Map();
  for (const pid of pids) {
    try {
      const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
      const kind = type ? type[1] : 'browser';
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const ns = Number(
          readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0],
        );
        const name = `${kind}: ${readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim()}`;
        times.set(name, (times.get(name) ?? 0) + ns);
      }
    } catch {
      // Gone meanwhile.
    }
  }
  return times;
}

function Footprints(pids) {
  return new Map(pids.filter(IsRenderer).map((pid) => [pid, FootprintBytes(pid)]));
}

// The pages of the processes' own (private, clean or dirty), in bytes, all of them
// together: shared pages are left out, as their share moves with whatever else runs.
function MemoryBytes(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      for (const field of ['Private_Clean', 'Private_Dirty']) {
        total += Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(rollup)[1]) * 1024;
      }
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

// All the processes' processor time over `seconds` as a share of the wall-clock time,
// and the renderer that was busiest meanwhile: the one that hosts the page.
async function AllProcessesShare(page, profile, seconds) {
  const pids = BrowserProcesses(profile);
  const before = ProcessorNs(pids);
  const threadsBefore = ThreadNs(pids);
  const started = performance.now();
  await page.waitForTimeout(seconds * 1000);
  const wall = (performance.now() - started) / 1000;
  const threads = new Map();
  for (const [name, ns] of ThreadNs(pids)) {
    threads.set(name, (ns - (threadsBefore.get(name) ?? 0)) / 1e9 / wall);
  }
  let total = 0;
  let renderer = null;
  let most = -1;
  for (const [pid, ns] of ProcessorNs(pids)) {
    const spent = ns - (before.get(pid) ?? ns);
    total += spent;
    if (spent > most && IsRenderer(pid)) {
      most = spent;
      renderer = pid;
    }
  }
  return {share: total / 1e9 / wall, renderer, threads};
}

// One build: first load in a fresh browser (no cache, no service worker), then the
// idle menu and the game in play.
async function Measure(playwright, build) {
  const chromium = await LaunchChromium(playwright);
  try {
    const page = await chromium.context.newPage();
    // The moment the first picture is put to the canvas, seen from the page itself.
    await page.addInitScript(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (window.firstPaintMs === undefined) window.firstPaintMs = performance.now();
        return put.apply(this, args);
      };
    });
    // The browser's memory with the tab blank, to take from its memory in play.
    await page.goto('about:blank');
    await page.waitForTimeout(1000);
    const blankMemory = MemoryBytes(BrowserProcesses(chromium.profile));
    const blankFootprints = Footprints(BrowserProcesses(chromium.profile));
    const served = build.server.served.length;
    const reader = await PageReader(page);
    await page.goto(`${build.server.url}?no-offline`);
    await reader.Until(Waiting('key'));
    // A build that draws in a worker tells the page when its first picture was put.
    const firstPaintMs = await reader.Evaluate(
      'window.firstPaintMs ?? KeshPage.state().firstPictureMs',
    );
    let transferred = 0;
    for (const {path, status} of build.server.served.slice(served)) {
      if (status !== 200) continue;
      transferred += build.gzipped(path);
    }
    const idle = await CpuShare(page, Seconds);
    for (const key of GameKeys) await page.keyboard.press(key);
    await reader.Until(Waiting('refresh'));
    // First a direction and Space held, then the restarting play.
    await page.keyboard.down('ArrowUp');
    await page.keyboard.down('Space');
    const {share: held, renderer: heldRenderer} = await AllProcessesShare(
      page,
      chromium.profile,
      Seconds,
    );
    const heldTab = FootprintBytes(heldRenderer);
    await page.keyboard.up('Space');
    await page.keyboard.up('ArrowUp');
    const playing = RestartingPlay(page);
    const first = Refreshes(await reader.Evaluate('KeshPage.sessionScript()'));
    const started = performance.now();
    const play = await CpuShare(page, Seconds);
    const refreshes = Refreshes(await reader.Evaluate('KeshPage.sessionScript()')) - first;
    const rate = refreshes / ((performance.now() - started) / 1000);
    const {
      share: all,
      renderer,
      threads,
    } = await AllProcessesShare(page, chromium.profile, Seconds);
    const memory = MemoryBytes(BrowserProcesses(chromium.profile)) - blankMemory;
    // The tab's renderer against itself with the tab blank; where the page was given
    // a renderer of its own, against the blank tab's, which has gone since.
    const now = Footprints(BrowserProcesses(chromium.profile));
    const gone = [...blankFootprints.keys()].filter((pid) => !now.has(pid));
    const blankTab =
      blankFootprints.get(renderer) ?? (gone.length === 1 ? blankFootprints.get(gone[0]) : 0);
    const tab = FootprintBytes(renderer) - blankTab;
    await playing.stop();
    return {
      transferred,
      firstPaintMs,
      idle,
      play,
      held,
      heldTab: heldTab - blankTab,
      all,
      memory,
      tab,
      rate,
      threads,
    };
  } finally {
    await chromium.close();
  }
}

async function Blank(playwright) {
  const chromium = await LaunchChromium(playwright);
  try {
    const page = await chromium.context.newPage();
    await page.goto('about:blank');
    const share = await CpuShare(page, Seconds);
    const {share: all} = await AllProcessesShare(page, chromium.profile, Seconds);
    return {...share, all};
  } finally {
    await chromium.close();
  }
}

function Figure(values, format) {
  return `${format(Median(values))} (${format(Math.min(...values))}–${format(Math.max(...values))})`;
}

const Percent = (share) => `${(share * 100).toFixed(2)} %`;
const Kilobytes = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const Megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const Ms = (ms) => `${ms.toFixed(0)} ms`;

async function Build(name, dir) {
  const server = await Serve(dir, 0, {delayMs: Number(options.latency)});
  const sizes = new Map();
  return {
    name,
    server,
    gzipped(path) {
      if (!sizes.has(path)) {
        const file = join(dir, path === '/' ? 'index.html' : path);
        sizes.set(path, gzipSync(readFileSync(file), {level: 9}).length);
      }
      return sizes.get(path);
    },
    results: [],
  };
}

const playwright = await LoadPlaywright();
const builds = [await Build('this build', WebDir())];
if (options.against) builds.push(await Build(`against ${options.against}`, options.against));
const blank = [];
try {
  for (let run = 0; run < Runs; ++run) {
    blank.push(await Blank(playwright));
    // Interleaved, and in a different order each run.
    const order = run % 2 ? [...builds].reverse() : builds;
    for (const build of order) build.results.push(await Measure(playwright, build));
    console.error(`run ${run + 1} of ${Runs} done`);
  }
} finally {
  for (const build of builds) await build.server.close();
}

console.log(`${Runs} runs of ${Seconds} s each, ${options.latency} ms a request; median (range)`);
console.log(
  `blank page, main thread              ${Figure(
    blank.map((b) => b.task),
    Percent,
  )}`,
);
console.log(
  `blank page, all processes            ${Figure(
    blank.map((b) => b.all),
    Percent,
  )}`,
);

for (const build of builds) {
  const r = build.results;
  console.log(`${build.name}:`);
  console.log(
    `  game held, all processes           ${Figure(
      r.map((x) => x.held),
      Percent,
    )}`,
  );
  console.log(
    `  game held, tab over a blank tab    ${Figure(
      r.map((x) => x.heldTab),
      Megabytes,
    )}`,
  );
  console.log(
    `  game restarting, all processes     ${Figure(
      r.map((x) => x.all),
      Percent,
    )}`,
  );
  console.log(
    `  memory restarting over a blank     ${Figure(
      r.map((x) => x.memory),
      Megabytes,
    )}`,
  );
  console.log(
    `  tab restarting over a blank tab    ${Figure(
      r.map((x) => x.tab),
      Megabytes,
    )}`,
  );
  console.log(
    `  game in play, main thread          ${Figure(
      r.map((x) => x.play.task),
      Percent,
    )}`,
  );
  console.log(
    `  game in play, renderer process     ${Figure(
      r.map((x) => x.play.process),
      Percent,
    )}`,
  );
  console.log(
    `  idle at the menu, main thread      ${Figure(
      r.map((x) => x.idle.task),
      Percent,
    )}`,
  );
  console.log(
    `  game refreshes a second            ${Figure(
      r.map((x) => x.rate),
      (v) => v.toFixed(2),
    )}`,
  );
  console.log(
    `  first load to the menu, gzipped    ${Figure(
      r.map((x) => x.transferred),
      Kilobytes,
    )}`,
  );
  console.log(
    `  time to the first painted menu     ${Figure(
      r.map((x) => x.firstPaintMs),
      Ms,
    )}`,
  );
  if (options.threads) {
    const names = [...new Set(r.flatMap((x) => [...x.threads.keys()]))]
      .map((name) => [name, Median(r.map((x) => x.threads.get(name) ?? 0))])
      .filter(([, share]) => share >= 0.001)
      .sort((a, b) => b[1] - a[1]);
    for (const [name, share] of names) console.log(`    ${name.padEnd(38)} ${Percent(share)}`);
  }
}
if (builds.length === 2) {
  const [now, then] = builds.map((b) => Median(b.results.map((x) => x.play.task)));
  console.log(`main thread in play, this build / the other: ${(now / then).toFixed(2)}`);
}
