// What the browser tests and benchmarks share: the test's own packages, a static
// server for the built page, Debian's Chromium headless, and PNG files read back.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';

export const TestDir = dirname(fileURLToPath(import.meta.url));
export const SourceDir = resolve(TestDir, '../..');

// playwright-core comes from the committed lock file, installed by the set-up
// (scripts/setup-deps web, which `make web` runs), never at test time.
export async function LoadPlaywright() {
  if (!existsSync(join(TestDir, 'node_modules', 'playwright-core'))) {
    throw new Error('tests/web has no node_modules: run scripts/setup-deps web');
  }
  return import('playwright-core');
}

// The built page. CTest builds it from the current sources before the tests that use
// it (the web_page_build fixture); by hand, run `make web` first.
export function WebDir() {
  const dir = process.env.KESH_WEB_DIR || join(SourceDir, 'web');
  if (!existsSync(join(dir, 'kesh.wasm'))) throw new Error(`${dir}: no page built; run make web`);
  return dir;
}

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on 127.0.0.1 at a free port (the same port again when given, so that
// a page can come back to a server that was stopped). `served` lists the paths
// asked for, with the bytes sent for each. `delayMs` holds each answer back, as a
// distant server's round trip would. `answers` maps a path to a function that
// answers it instead, given the request and the response.
export async function Serve(dir, port = 0, {delayMs = 0, answers = {}} = {}) {
  const root = resolve(dir);
  const served = [];
  const sockets = new Set();
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (answers[path]) {
      served.push({path, bytes: 0, status: 0});
      answers[path](request, response);
      return;
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root) || !existsSync(file)) {
      served.push({path, bytes: 0, status: 404});
      response.writeHead(404).end();
      return;
    }
    const body = readFileSync(file);
    served.push({path, bytes: body.length, status: 200});
    const Answer = () => {
      response.writeHead(200, {
        'Content-Type': Types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    };
    if (delayMs > 0) {
      setTimeout(Answer, delayMs);
    } else {
      Answer();
    }
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((done) => server.listen(port, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    port: server.address().port,
    served,
    close: () =>
      new Promise((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(done);
      }),
  };
}

export function ChromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString()
    .trim();
}

// Debian's Chromium, headless, with a fresh profile that goes away with it; `options`
// adds to the context's (a phone's viewport and touch, for one).
export async function LaunchChromium(playwright, options = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'kesh-chromium-'));
  const asRoot = process.getuid?.() === 0;
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: ChromiumPath(),
    headless: true,
    chromiumSandbox: !asRoot, // Playwright adds --no-sandbox only without it
    viewport: {width: 1200, height: 900},
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    ...options,
  });
  return {
    context,
    // The profile's folder, which the browser's command line names.
    profile,
    close: async () => {
      await context.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The built page served and open in Chromium for test `t`, all of it closed when
// the test ends. `problems` collects the page's uncaught errors and, with
// `consoleErrors`, what it logs as errors.
// `answers` goes to Serve.
export async function OpenPage(t, {context = {}, consoleErrors = false, answers = {}} = {}) {
  const playwright = await LoadPlaywright();
  const server = await Serve(WebDir(), 0, {answers});
  const chromium = await LaunchChromium(playwright, context);
  t.after(async () => {
    await chromium.close();
    await server.close();
  });
  const page = await chromium.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  if (consoleErrors) {
    page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  }
  return {page, problems, server, chromium};
}

// An 8-bit RGB or RGBA PNG, a file or its bytes, as {width, height, rgb}.
export function ReadPng(file) {
  const bytes = Buffer.isBuffer(file) ? file : readFileSync(file);
  let width = 0,
    height = 0,
    channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error(`${file}: not an 8-bit RGB PNG`);
      }
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c,
          pa = Math.abs(p - a),
          pb = Math.abs(p - b),
          pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, i * 3, i * channels, i * channels + 3);
  return {width, height, rgb};
}
