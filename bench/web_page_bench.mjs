// The browser build's cost: the renderer's CPU share while the reader idles at the
// menu, against a blank page, and while the game runs; the refresh rate the game
// gets; the size of what the page loads. Reports figures, never fails on them.
//   node bench/web_page_bench.mjs [seconds]   (after `make web`)
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {LaunchChromium, LoadPlaywright, Serve, WebDir} from '../tests/web/support.mjs';

const Seconds = Number(process.argv[2] || 10);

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

function Percent(share) {
  return `${(share * 100).toFixed(2)} %`;
}

function Report(what, share) {
  console.log(`${what.padEnd(34)} main-thread tasks ${Percent(share.task).padStart(8)}, ` +
              `renderer process ${Percent(share.process).padStart(8)}`);
}

const Refreshes = (script) =>
  script.split(' ').filter((t) => t.startsWith('frames:')).reduce((n, t) => n + Number(t.slice(7)), 0);

const dir = WebDir();
const playwright = await LoadPlaywright();
const server = await Serve(dir);
const chromium = await LaunchChromium(playwright);
try {
  const blank = await chromium.context.newPage();
  await blank.goto('about:blank');
  Report(`blank page, ${Seconds} s`, await CpuShare(blank, Seconds));
  await blank.close();

  const page = await chromium.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => KeshPage.state().waiting === 'key');
  Report(`reader idle at the menu, ${Seconds} s`, await CpuShare(page, Seconds));

  for (const key of ['KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS', 'Space']) await page.keyboard.press(key);
  await page.waitForFunction(() => KeshPage.state().waiting === 'refresh');
  const first = Refreshes(await page.evaluate(() => KeshPage.sessionScript()));
  const started = performance.now();
  Report(`game running, ${Seconds} s`, await CpuShare(page, Seconds));
  const refreshes = Refreshes(await page.evaluate(() => KeshPage.sessionScript())) - first;
  const rate = refreshes / ((performance.now() - started) / 1000);
  console.log(`game refreshes                     ${rate.toFixed(2)} per second (the VGA's: 70.09)`);
  await page.close();
} finally {
  await chromium.close();
  await server.close();
}

for (const name of readdirSync(dir).sort()) {
  const bytes = readFileSync(join(dir, name));
  console.log(`${name.padEnd(12)} ${String(statSync(join(dir, name)).size).padStart(8)} bytes, ` +
              `${String(gzipSync(bytes, {level: 9}).length).padStart(7)} gzipped`);
}
