// The browser build in Chromium: keys typed on the page drive the reader, and at each
// step the canvas shows, pixel for pixel, what the headless host shows when given
// the same session as a script.
//   node tests/web/reader_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {LaunchChromium, LoadPlaywright, ReadPng, Serve, SourceDir, WebDir} from './support.mjs';

const Kesh = process.argv[2] || join(SourceDir, 'build', 'kesh');
const HoldMs = 300;  // long enough for a ship to move by a good number of rows

// The program waits with every key taken: `what` is 'key' or 'refresh'.
async function Settled(page, what) {
  await page.waitForFunction(
      (what) => {
        const state = KeshPage.state();
        return state.queued === 0 && (state.waiting === what || (what === 'ended' && state.ended));
      },
      what, {timeout: 20000, polling: 20});
}

async function Tap(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

async function Hold(page, key, ms) {
  await page.keyboard.down(key);
  await page.waitForTimeout(ms);
  await page.keyboard.up(key);
}

// The canvas's backing store and the session so far, read in one go so that they
// belong to the same wait.
async function Canvas(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('display');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, rgba: btoa(binary),
            script: KeshPage.sessionScript()};
  });
}

// The same session under the headless host, with a snapshot LABEL where the page is
// now (or only the final one, when the session ran to the reader's exit).
function Headless(script, label = 'final', vga = true) {
  const dir = mkdtempSync(join(tmpdir(), 'kesh-web-'));
  try {
    const keys = label === 'final' ? script : `${script} snap:${label}`;
    const options = ['--headless', '--keys', keys, '--snap-dir', dir].concat(vga ? [] : ['--no-vga']);
    const run = spawnSync(Kesh, options, {cwd: join(SourceDir, 'issue'), encoding: 'utf8'});
    if (run.error) throw run.error;
    return {
      status: run.status,
      picture: ReadPng(join(dir, `${label}.png`)),
      json: JSON.parse(readFileSync(join(dir, `${label}.json`), 'utf8')),
    };
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

function AssertSamePicture(canvas, picture, what) {
  assert.equal(`${canvas.width}x${canvas.height}`, `${picture.width}x${picture.height}`,
               `${what}: canvas size`);
  const rgba = Buffer.from(canvas.rgba, 'base64');
  let differing = 0, first = -1;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    for (let k = 0; k < 3; ++k) {
      if (rgba[4 * i + k] !== picture.rgb[3 * i + k]) {
        if (first < 0) first = i;
        ++differing;
        break;
      }
    }
  }
  const where = first < 0 ? '' : ` (first at x=${first % picture.width}, y=${Math.floor(first / picture.width)})`;
  assert.equal(differing, 0, `${what}: ${differing} pixels differ from the headless picture${where}`);
}

// Checks the canvas against the headless host at this point; returns the snapshot.
async function Matches(page, label, vga = true) {
  const canvas = await Canvas(page);
  const headless = Headless(canvas.script, label, vga);
  AssertSamePicture(canvas, headless.picture, label);
  return headless.json;
}

test('the reader on a web page', async (t) => {
  const playwright = await LoadPlaywright();
  const server = await Serve(WebDir());
  const chromium = await LaunchChromium(playwright);
  t.after(async () => {
    await chromium.close();
    await server.close();
  });
  const page = await chromium.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  await page.goto(server.url);
  await Settled(page, 'key');

  await t.test('the menu comes up and its arrows choose', async () => {
    const start = (await Matches(page, 'start')).menu;
    await page.evaluate(() => {
      window.keysLeftAlone = [];
      window.addEventListener('keydown', (e) => !e.defaultPrevented && keysLeftAlone.push(e.code));
    });
    await Tap(page, 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'Numpad2');
    await Settled(page, 'key');
    assert.deepEqual(await page.evaluate(() => keysLeftAlone), [], 'the page does not scroll');
    const menu = (await Matches(page, 'menu')).menu;
    // Each category keeps its own item: two down in the third, one in the second.
    assert.equal(menu.CurrentCategory, start.CurrentCategory + 1);
    assert.equal(menu.CurrentItem[2], start.CurrentItem[2] + 2);
    assert.equal(menu.CurrentItem[1], start.CurrentItem[1] + 1);
  });

  await t.test('an article opens and pages', async () => {
    await Tap(page, 'Enter', 'PageDown', 'ArrowDown', 'ArrowDown');
    await Settled(page, 'key');
    const json = await Matches(page, 'article');
    assert.equal(json.where, 'pager');
    assert.ok(json.pager.TopLine > 0, 'the article has moved on');
    await Tap(page, 'End', 'PageUp', 'Home', 'Escape');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'closed')).where, 'menu');
  });

  let start;
  await t.test('the sequence starts the game and held keys move the ship', async () => {
    await Tap(page, 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'briefing')).where, 'briefing');
    await Tap(page, 'Space');
    await Settled(page, 'refresh');
    start = await Matches(page, 'game-start');
    assert.equal(start.where, 'game');
    await Hold(page, 'ArrowDown', HoldMs);
    await Hold(page, 'ArrowRight', HoldMs);
    await Settled(page, 'refresh');
    const json = await Matches(page, 'game-moved');
    assert.equal(json.mode, 19);
    assert.ok(json.game.PlayerRow > start.game.PlayerRow, 'the ship went down');
    assert.ok(json.game.PlayerCol > start.game.PlayerCol, 'the ship went right');
    assert.ok(json.frames - start.frames > (2 * HoldMs) / 15, 'refreshes kept coming');

    // A key held while the page loses the focus is let go.
    await page.keyboard.down('ArrowUp');
    await page.waitForTimeout(100);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForTimeout(100);
    await page.keyboard.up('ArrowUp');
    await Settled(page, 'refresh');
    const blurred = await Matches(page, 'blurred');
    assert.equal(blurred.latch, 0x48 | 0x80);
    assert.match((await Canvas(page)).script, /down:Up\s+(frames:\d+\s+)?up:Up\s+frames:\d+\s*$/);
  });

  await t.test('Esc leaves the game for the menu, and Esc there ends the reader', async () => {
    await Hold(page, 'Escape', 50);
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'back')).where, 'menu');
    await Tap(page, 'Escape');
    await Settled(page, 'ended');
    const canvas = await Canvas(page);
    const headless = Headless(canvas.script);
    assert.equal(headless.status, 0, 'the headless run ends by the reader\'s own exit too');
    assert.equal(headless.json.where, 'exited');
    AssertSamePicture(canvas, headless.picture, 'after the exit');
    assert.equal(await page.locator('#ended p').textContent(), 'The reader has ended');
  });

  await t.test('without a VGA the same road ends in a text', async () => {
    const novga = await chromium.context.newPage();
    await novga.goto(`${server.url}?novga`);
    await Settled(novga, 'key');
    await Tap(novga, 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS', 'Space');
    await Settled(novga, 'key');
    const json = await Matches(novga, 'novga', false);
    assert.equal(json.mode, 3);
    assert.equal(json.where, 'reward');
    await novga.close();
  });

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});
