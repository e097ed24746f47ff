// The page in the three browser engines, all from Debian's packages: Chromium through
// Playwright, Firefox through puppeteer-core over WebDriver BiDi, and WebKitGTK's
// MiniBrowser through WebKitWebDriver, spoken to as plain W3C WebDriver. Each opens
// a page that answers as much of Playwright's page as the page checks use:
// evaluate(fn, arg), waitForFunction(fn, arg, {timeout, polling}), keyboard.press,
// keyboard.down and keyboard.up by KeyboardEvent.code, waitForTimeout, goto, close,
// and screenshot(selector), an element as the screen shows it, as PNG bytes.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {createServer} from 'node:net';

import {LaunchChromium, LoadPlaywright} from './support.mjs';

export const FirefoxPath = '/usr/bin/firefox-esr';
export const WebKitDriverPath = '/usr/bin/WebKitWebDriver';
export const MiniBrowserPath = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export function HaveEngine(name) {
  if (name === 'firefox') return existsSync(FirefoxPath);
  if (name.startsWith('webkit')) return existsSync(WebKitDriverPath) && existsSync(MiniBrowserPath);
  return true;
}

// Polls `fn(arg)` in the page until it is true, as Playwright's waitForFunction does.
async function PollUntil(evaluate, fn, arg, {timeout = 20000, polling = 20} = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    if (await evaluate(fn, arg)) return;
    if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
    await new Promise((done) => setTimeout(done, polling));
  }
}

const Sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function OpenChromium(viewport) {
  const chromium = await LaunchChromium(await LoadPlaywright(), {viewport});
  const page = await chromium.context.newPage();
  page.engine = 'chromium';
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => message.type() === 'error' && page.problems.push(message.text()));
  page.screenshot = (selector) => page.locator(selector).screenshot();
  const close = page.close.bind(page);
  page.close = async () => {
    await close();
    await chromium.close();
  };
  return page;
}

// Puppeteer names keys by their code, but for Space.
const PuppeteerKey = (code) => (code === 'Space' ? ' ' : code);

async function OpenFirefox(viewport) {
  const {default: puppeteer} = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FirefoxPath,
    headless: true,
  });
  // The first tab keeps its own size whatever the viewport says.
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  return {
    engine: 'firefox',
    problems,
    native: page,
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitForFunction: (fn, arg, options = {}) =>
      page.waitForFunction(fn, {timeout: options.timeout, polling: options.polling}, arg),
    waitForTimeout: Sleep,
    screenshot: async (selector) => Buffer.from(await (await page.$(selector)).screenshot()),
    // A turn of the wheel over the element's centre (WebKitWebDriver has none).
    async wheel(selector, deltaY) {
      const box = await (await page.$(selector)).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel({deltaY});
    },
    keyboard: {
      press: (code) => page.keyboard.press(PuppeteerKey(code)),
      down: (code) => page.keyboard.down(PuppeteerKey(code)),
      up: (code) => page.keyboard.up(PuppeteerKey(code)),
    },
    close: () => browser.close(),
  };
}

// WebDriver's key values for the codes the tests type; a letter is itself.
const WebDriverKeys = {
  Escape: '\uE00C',
  Enter: '\uE007',
  Space: ' ',
  PageUp: '\uE00E',
  PageDown: '\uE00F',
  End: '\uE010',
  Home: '\uE011',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  Numpad2: '\uE01C',
};

function WebDriverKey(code) {
  if (code in WebDriverKeys) return WebDriverKeys[code];
  if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
  throw new Error(`no WebDriver key for ${code}`);
}

function FreePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server of its own for MiniBrowser, on a display it chooses itself.
function StartXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
      {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
      },
    );
    let text = '';
    xvfb.on('error', reject);
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve({display: `:${text.trim()}`, process: xvfb});
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

// `compositing` false draws the page as WebKitGTK does without accelerated compositing
// (as on a machine whose GL it will not use).
async function OpenWebKit(viewport, compositing) {
  const xvfb = await StartXvfb();
  const port = await FreePort();
  const env = {...process.env, DISPLAY: xvfb.display};
  if (!compositing) env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  const driver = spawn(WebKitDriverPath, [`--port=${port}`], {
    env,
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  const Send = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  let session;
  for (const until = Date.now() + 20000; ;) {
    try {
      session = await Send('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': {binary: MiniBrowserPath, args: ['--automation']},
          },
        },
      });
      break;
    } catch (error) {
      if (Date.now() > until) throw error;
      await Sleep(100);
    }
  }
  const root = `/session/${session.sessionId}`;
  // The window, as large as the page's viewport wants it (its frame around it).
  await Send('POST', `${root}/window/rect`, {
    x: 0,
    y: 0,
    width: viewport.width,
    height: viewport.height,
  });
  // WebKitWebDriver has no console: the page's errors are caught in the page.
  const CatchErrors = () =>
    Send('POST', `${root}/execute/sync`, {
      script: `if (!window.keshProblems) {
        window.keshProblems = [];
        window.addEventListener('error', (e) => keshProblems.push(e.message));
        window.addEventListener('unhandledrejection', (e) => keshProblems.push(String(e.reason)));
        const error = console.error;
        console.error = (...args) => { keshProblems.push(args.join(' ')); error(...args); };
      }`,
      args: [],
    });
  const evaluate = async (fn, arg) => {
    const answer = await Send('POST', `${root}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn})(arguments[0]))
          .then((value) => done({value}), (error) => done({error: String(error)}));`,
      args: [arg === undefined ? null : arg],
    });
    if (answer.error) throw new Error(answer.error);
    return answer.value;
  };
  const Keys = (actions) =>
    Send('POST', `${root}/actions`, {actions: [{type: 'key', id: 'keyboard', actions}]});
  const page = {
    engine: 'webkit',
    get problems() {
      return page.lastProblems;
    },
    lastProblems: [],
    root,
    Send,
    async goto(url) {
      await Send('POST', `${root}/url`, {url});
      await CatchErrors();
    },
    evaluate,
    waitForFunction: (fn, arg, options) => PollUntil(evaluate, fn, arg, options),
    waitForTimeout: Sleep,
    async screenshot(selector) {
      const element = await Send('POST', `${root}/element`, {
        using: 'css selector',
        value: selector,
      });
      const id = element['element-6066-11e4-a52e-4f735466cecf'];
      return Buffer.from(await Send('GET', `${root}/element/${id}/screenshot`), 'base64');
    },
    keyboard: {
      press: (code) =>
        Keys([
          {type: 'keyDown', value: WebDriverKey(code)},
          {type: 'keyUp', value: WebDriverKey(code)},
        ]),
      down: (code) => Keys([{type: 'keyDown', value: WebDriverKey(code)}]),
      up: (code) => Keys([{type: 'keyUp', value: WebDriverKey(code)}]),
    },
    // The errors the page caught so far.
    async readProblems() {
      page.lastProblems = await evaluate(() => window.keshProblems || []);
      return page.lastProblems;
    },
    async close() {
      await Send('DELETE', root).catch(() => {});
      driver.kill();
      xvfb.process.kill();
    },
  };
  return page;
}

// A page of `engine` ('chromium', 'firefox', 'webkit', or 'webkit-no-compositing') at
// `viewport`.
export async function OpenEngine(engine, {viewport = {width: 1200, height: 900}} = {}) {
  if (engine === 'chromium') return OpenChromium(viewport);
  if (engine === 'firefox') return OpenFirefox(viewport);
  if (engine === 'webkit') return OpenWebKit(viewport, true);
  if (engine === 'webkit-no-compositing') return OpenWebKit(viewport, false);
  throw new Error(`no engine ${engine}`);
}
