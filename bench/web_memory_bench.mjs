// What the page's memory is made of: the footprint of the tab's renderer over a blank
// tab's (its anonymous resident pages, as Chromium's task manager counts them) for the
// built page a part at a time, each part adding to the one before: a page of one line
// of text; the page's own elements and style with no script; its 720x400 canvas given
// over to script and drawn once; the machine's code compiled; then the page itself at
// the menu, in play with no key held, and in a play that leaves the game and opens it
// again every 2.5 s; and that play again with the machine in a worker of its own
// (?worker). Measured in Debian's Chromium, interleaved, in a different order each
// run, the page read through the DevTools protocol alone. Reports figures, never fails.
//   node bench/web_memory_bench.mjs [--runs N] [--seconds S]   (after `make web`)
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {parseArgs} from 'node:util';

import {LaunchChromium, LoadPlaywright, Serve, WebDir} from '../tests/web/support.mjs';
import {
  BrowserProcesses,
  FootprintBytes,
  IsRenderer,
  GameKeys,
  Median,
  PageReader,
  RestartingPlay,
  Waiting,
} from './support/page_benches.mjs';

const {values: options} = parseArgs({
  options: {
    runs: {type: 'string', default: '5'},
    seconds: {type: 'string', default: '10'},
  },
});
const Runs = Number(options.runs);
const Seconds = Number(options.seconds);

// The built page's elements and style, its scripts taken out.
const Elements = readFileSync(join(WebDir(), 'index.html'), 'utf8')
  .replace(/<script[^>]*>[\s\S]*?<\/script>/g, '')
  .replace('</body>', '<!-- parts --></body>');
const WithScript = (script) => Elements.replace('<!-- parts -->', `<script>${script}</script>`);
const GiveCanvas = `document.getElementById('display').transferControlToOffscreen()
  .getContext('2d', {alpha: false}).fillRect(0, 0, 720, 400);`;
const Compile = `WebAssembly.compileStreaming(fetch('kesh.wasm')).then((code) => (self.code = code));`;
const Parts = {
  text: '<!doctype html><html><body>A line of text.</body></html>',
  elements: Elements,
  canvas: WithScript(GiveCanvas),
  code: WithScript(`${GiveCanvas} ${Compile}`),
};
const Plays = ['menu', 'play', 'restart', 'worker'];

// The built page for `seconds`: at the menu, in play, or in the restarting play, with
// the machine on the page or in a worker.
async function Use(page, reader, url, how, seconds) {
  await page.goto(`${url}?no-offline${how === 'worker' ? '&worker' : ''}`);
  await reader.Until(Waiting('key'));
  const until = performance.now() + seconds * 1000;
  if (how !== 'menu') {
    for (const key of GameKeys) await page.keyboard.press(key);
    await reader.Until(Waiting('refresh'));
  }
  const playing = how === 'restart' || how === 'worker' ? RestartingPlay(page) : null;
  await page.waitForTimeout(Math.max(0, until - performance.now()));
  await playing?.stop();
}

// The most any renderer grew by from the blank tab: the one that hosts the part.
async function Measure(playwright, server, part) {
  const chromium = await LaunchChromium(playwright);
  try {
    const page = await chromium.context.newPage();
    const reader = await PageReader(page);
    await page.goto('about:blank');
    await page.waitForTimeout(1000);
    const Renderers = () => BrowserProcesses(chromium.profile).filter(IsRenderer);
    const blank = new Map(Renderers().map((pid) => [pid, FootprintBytes(pid)]));
    if (Plays.includes(part)) {
      await Use(page, reader, server.url, part, Seconds);
    } else {
      await page.goto(`${server.url}part-${part}.html`);
      await page.waitForTimeout(Seconds * 1000);
    }
    let grown = 0;
    for (const pid of Renderers())
      grown = Math.max(grown, FootprintBytes(pid) - (blank.get(pid) ?? 0));
    return grown;
  } finally {
    await chromium.close();
  }
}

const answers = {};
for (const [part, html] of Object.entries(Parts)) {
  answers[`/part-${part}.html`] = (request, response) =>
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'}).end(html);
}
const playwright = await LoadPlaywright();
const server = await Serve(WebDir(), 0, {answers});
const parts = [...Object.keys(Parts), ...Plays];
const results = new Map(parts.map((part) => [part, []]));
try {
  for (let run = 0; run < Runs; ++run) {
    for (const part of run % 2 ? [...parts].reverse() : parts) {
      results.get(part).push(await Measure(playwright, server, part));
    }
    console.error(`run ${run + 1} of ${Runs} done`);
  }
} finally {
  await server.close();
}

const Megabytes = (bytes) => (bytes / 1e6).toFixed(2);
console.log(
  `${Runs} runs, ${Seconds} s a part; the tab's renderer over a blank tab, MB, median (range), ` +
    'and what the part adds to the one before',
);
let before = 0;
for (const [part, values] of results) {
  const median = Median(values);
  const added =
    Plays.includes(part) && part !== 'menu'
      ? median - Median(results.get('menu'))
      : median - before;
  console.log(
    `${part.padEnd(10)} ${Megabytes(median)} (${Megabytes(Math.min(...values))}–${Megabytes(
      Math.max(...values),
    )})  +${Megabytes(added)}`,
  );
  if (!Plays.includes(part) || part === 'menu') before = median;
}
