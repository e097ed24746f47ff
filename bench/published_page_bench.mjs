// How many first visits a second the published page takes, through Debian's nginx with
// the folder's own rules (pre-compressed files, brotli where the browser takes it),
// side by side with the same folder served by `python3 -m http.server`. A first visit
// is every request a fresh Chromium makes until the menu is up, learnt from one real
// visit; `wrk` then asks for them in turn, as a browser would (Accept-Encoding of
// Chromium's), over keep-alive connections. The servers run in turn, interleaved, a
// different one first each run. Reports figures, never fails.
//   node bench/published_page_bench.mjs [--runs 5] [--seconds 5] [--connections 32]
//                                        [--workers 2] [--threads 2]
//   (after `make web`; scripts/setup-deps bench installs nginx and wrk)
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {parseArgs} from 'node:util';

import {NginxMissing, Publish, StartNginx} from '../tests/web/nginx.mjs';
import {LaunchChromium, LoadPlaywright} from '../tests/web/support.mjs';
import {Median} from './support/page_benches.mjs';

const {values: options} = parseArgs({
  options: {
    runs: {type: 'string', default: '5'},
    seconds: {type: 'string', default: '5'},
    connections: {type: 'string', default: '32'},
    workers: {type: 'string', default: '2'},
    threads: {type: 'string', default: '2'},
  },
});

const missing = NginxMissing();
if (spawnSync('wrk', ['--version']).error) missing.push('wrk');
if (missing.length) {
  console.error(`needs ${missing.join(', ')} (scripts/setup-deps bench)`);
  process.exit(1);
}

function FreePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function StartPython(root) {
  const port = await FreePort();
  const child = spawn(
    'python3',
    ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', root, String(port)],
    {stdio: 'ignore'},
  );
  const url = `http://127.0.0.1:${port}/`;
  for (;;) {
    try {
      await fetch(url);
      break;
    } catch {
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  return {
    url,
    pid: child.pid,
    stop: () =>
      new Promise((done) => {
        child.once('exit', done);
        child.kill('SIGTERM');
      }),
  };
}

// The paths of a first visit, and what Chromium asks to have them encoded by.
async function FirstVisit(url) {
  const playwright = await LoadPlaywright();
  const chromium = await LaunchChromium(playwright);
  try {
    const page = await chromium.context.newPage();
    const paths = [];
    let encodings = 'gzip, deflate, br';
    page.on('request', (request) => {
      const address = new URL(request.url());
      if (address.origin !== new URL(url).origin) return;
      paths.push(address.pathname + address.search);
      encodings = request.headers()['accept-encoding'] || encodings;
    });
    await page.goto(`${url}?no-offline`);
    await page.waitForFunction(
      () => typeof KeshPage !== 'undefined' && KeshPage.state().waiting === 'key',
      null,
      {timeout: 30000},
    );
    return {paths, encodings};
  } finally {
    await chromium.close();
  }
}

function Wrk(url, script) {
  const run = spawnSync(
    'wrk',
    [
      '-t',
      options.threads,
      '-c',
      options.connections,
      '-d',
      `${options.seconds}s`,
      '-s',
      script,
      url,
    ],
    {encoding: 'utf8'},
  );
  const requests = Number((run.stdout.match(/Requests\/sec:\s+([\d.]+)/) || [])[1]);
  const transfer = run.stdout.match(/Transfer\/sec:\s+([\d.]+)(\w+)/) || [];
  const unit = {B: 1, KB: 1024, MB: 1024 ** 2, GB: 1024 ** 3}[transfer[2]] || 1;
  const failed = /Non-2xx|Socket errors/.test(run.stdout);
  if (!requests) throw new Error(`wrk said: ${run.stdout}${run.stderr}`);
  return {requests, bytes: Number(transfer[1]) * unit, failed, text: run.stdout};
}

const Figure = (values, format) =>
  `${format(Median(values))} (${format(Math.min(...values))}–${format(Math.max(...values))})`;

const work = mkdtempSync(join(tmpdir(), 'kesh-published-bench-'));
const out = Publish(work);
const nginx = await StartNginx(out, {workers: Number(options.workers)});
const python = await StartPython(out);
try {
  const {paths, encodings} = await FirstVisit(nginx.url);
  const script = join(work, 'visit.lua');
  writeFileSync(
    script,
    `local paths = {${paths.map((p) => JSON.stringify(p)).join(', ')}}
local at = 0
request = function()
  at = at % #paths + 1
  return wrk.format("GET", paths[at], {["Accept-Encoding"] = ${JSON.stringify(encodings)}})
end
`,
  );
  const servers = [
    {name: 'nginx', url: nginx.url, visits: [], bytes: []},
    {name: 'python3 -m http.server', url: python.url, visits: [], bytes: []},
  ];
  for (let run = 0; run < Number(options.runs); ++run) {
    for (const server of run % 2 ? [...servers].reverse() : servers) {
      const result = Wrk(server.url, script);
      if (result.failed) console.error(`${server.name}: errors in run ${run + 1}:\n${result.text}`);
      server.visits.push(result.requests / paths.length);
      server.bytes.push(result.bytes / (result.requests / paths.length));
    }
    console.error(`run ${run + 1} of ${options.runs} done`);
  }
  console.log(`a first visit: ${paths.length} requests (${paths.join(' ')})`);
  console.log(
    `${options.runs} runs of ${options.seconds} s, wrk -t${options.threads} -c${options.connections}, ` +
      `nginx with ${options.workers} workers; median (range)`,
  );
  for (const server of servers) {
    console.log(
      `${server.name.padEnd(24)} ${Figure(server.visits, (v) => v.toFixed(0))} first visits a second, ` +
        `${Figure(server.bytes, (b) => `${(b / 1000).toFixed(1)} KB`)} a visit`,
    );
  }
  const ratios = servers[0].visits.map((v, i) => v / servers[1].visits[i]);
  console.log(`nginx / python3: ${Figure(ratios, (r) => r.toFixed(1))} times the visits a second`);
} finally {
  await python.stop();
  await nginx.stop();
  rmSync(work, {recursive: true, force: true});
}
