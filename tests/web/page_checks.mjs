// What the page tests share: waiting for the program to settle, reading the canvas
// and the session, and the same session run under the headless host for comparison.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {ReadPng, SourceDir} from './support.mjs';

export const Kesh = resolve(process.argv[2] || join(SourceDir, 'build', 'kesh'));

// The program waits with every key taken: `what` is 'key' or 'refresh'.
export async function Settled(page, what) {
  await page.waitForFunction(
    (what) => {
      // The page's modules may still be loading.
      if (typeof KeshPage === 'undefined') return false;
      const state = KeshPage.state();
      return state.queued === 0 && (state.waiting === what || (what === 'ended' && state.ended));
    },
    what,
    {timeout: 20000, polling: 20},
  );
}

// Until `predicate`, evaluated in the page, holds; whether it did within `timeoutMs`.
// Playwright's own wait would take the promise an async predicate returns for true.
export async function Until(page, predicate, arg, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await page.evaluate(predicate, arg))) {
    if (Date.now() > deadline) return false;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return true;
}

// Whether the page's canvas was given over to drawing from script (by
// transferControlToOffscreen), or is drawn itself.
export function CanvasGivenOver(page) {
  return page.evaluate(() => {
    try {
      document.getElementById('display').getContext('2d');
      return false;
    } catch {
      return true;
    }
  });
}

export async function Tap(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

export async function Hold(page, key, ms) {
  await page.keyboard.down(key);
  await page.waitForTimeout(ms);
  await page.keyboard.up(key);
}

// The canvas's backing store and the session so far, read by the machine side in one
// go so that they belong to the same wait.
export async function Canvas(page) {
  return page.evaluate(async () => {
    const {width, height, rgba, script} = await KeshPage.picture();
    let binary = '';
    for (let i = 0; i < rgba.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    }
    return {width, height, rgba: btoa(binary), script};
  });
}

// The same session under the headless host, with a snapshot LABEL where the page is
// now (or only the final one, when the session ran to the reader's exit).
export function Headless(script, label = 'final', vga = true, issue = join(SourceDir, 'issue')) {
  const dir = mkdtempSync(join(tmpdir(), 'kesh-web-'));
  try {
    const keys = label === 'final' ? script : `${script} snap:${label}`;
    const options = ['--headless', '--keys', keys, '--snap-dir', dir].concat(
      vga ? [] : ['--no-vga'],
    );
    const run = spawnSync(Kesh, options, {cwd: issue, encoding: 'utf8'});
    if (run.error) throw run.error;
    return {
      status: run.status,
      picture: ReadPng(join(dir, `${label}.png`)),
      json: JSON.parse(readFileSync(join(dir, `${label}.json`), 'utf8')),
      screen: readFileSync(join(dir, `${label}.screen`)),
    };
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

export function AssertSamePicture(canvas, picture, what) {
  assert.equal(
    `${canvas.width}x${canvas.height}`,
    `${picture.width}x${picture.height}`,
    `${what}: canvas size`,
  );
  const rgba = Buffer.from(canvas.rgba, 'base64');
  let differing = 0,
    first = -1;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    for (let k = 0; k < 3; ++k) {
      if (rgba[4 * i + k] !== picture.rgb[3 * i + k]) {
        if (first < 0) first = i;
        ++differing;
        break;
      }
    }
  }
  const where =
    first < 0
      ? ''
      : ` (first at x=${first % picture.width}, y=${Math.floor(first / picture.width)})`;
  assert.equal(
    differing,
    0,
    `${what}: ${differing} pixels differ from the headless picture${where}`,
  );
}

// Checks the canvas against the headless host at this point; returns the snapshot.
export async function Matches(page, label, vga = true) {
  const canvas = await Canvas(page);
  const headless = Headless(canvas.script, label, vga);
  AssertSamePicture(canvas, headless.picture, label);
  return headless.json;
}

// The text cells of a row of a snapshot's screen, from `column`, `count` of them,
// without the blanks at either end; null when a cell is not plain ASCII.
export function RowText(screen, row, column, count) {
  let text = '';
  for (let c = column; c < column + count; ++c) {
    const ch = screen[160 * row + 2 * c];
    if (ch < 0x20 || ch > 0x7e) return null;
    text += String.fromCharCode(ch);
  }
  return text.trim();
}

// Where the centre of text cell (row, column) is on the page.
export async function CellCentre(page, row, column) {
  const box = await page.locator('#display').boundingBox();
  return {x: box.x + ((column + 0.5) * box.width) / 80, y: box.y + ((row + 0.5) * box.height) / 25};
}

// Every control shown is at least 44 CSS pixels high, as a finger needs.
export async function AllTallEnough(page) {
  const heights = await page.evaluate(() =>
    [...document.querySelectorAll('button')]
      .filter((button) => button.checkVisibility() && !button.classList.contains('centre'))
      .map((button) => [button.id || button.ariaLabel, button.getBoundingClientRect().height]),
  );
  assert.ok(heights.length > 0);
  for (const [name, height] of heights) assert.ok(height >= 44, `${name}: ${height} px high`);
}
