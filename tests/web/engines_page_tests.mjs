// The reader's common flow in Firefox and in WebKit, as the Chromium tests run it in
// Chromium: at each step the canvas shows, pixel for pixel, what the headless host
// shows for the same session, and the screen shows the canvas. One page per engine.
//   node tests/web/engines_page_tests.mjs [path/to/kesh] [firefox|webkit ...]
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {HaveEngine, OpenEngine} from './engines.mjs';
import {Canvas, CanvasGivenOver, Headless, Hold, Matches, Settled, Tap} from './page_checks.mjs';
import {ReadPng, Serve, WebDir} from './support.mjs';

const Engines = process.argv.slice(3).length > 0 ? process.argv.slice(3) : ['firefox', 'webkit'];
const HoldMs = 300;

// Pointer events raised in the page, as a finger gives them: WebKitWebDriver sends
// touch as a mouse, so the touch paths are driven this way in every engine alike.
function Finger(page, selector, types, id = 1) {
  return page.evaluate(
    ([selector, types, id]) => {
      const target = document.querySelector(selector);
      const box = target.getBoundingClientRect();
      for (const type of types) {
        target.dispatchEvent(
          new PointerEvent(type, {
            pointerId: id,
            pointerType: 'touch',
            isPrimary: true,
            bubbles: true,
            cancelable: true,
            clientX: box.left + box.width / 2,
            clientY: box.top + box.height / 2,
          }),
        );
      }
    },
    [selector, types, id],
  );
}

// The share of the picture as shown that is not black: a quarter of the menu's is.
function Coloured(png) {
  const {width, height, rgb} = ReadPng(png);
  let coloured = 0;
  for (let i = 0; i < width * height; ++i) {
    if (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] > 60) ++coloured;
  }
  return coloured / (width * height);
}

const InWorker = (page) => page.evaluate(() => window.KeshWorker !== undefined);

for (const engine of Engines) {
  test(`the reader in ${engine}`, {skip: !HaveEngine(engine) && `no ${engine} here`}, async (t) => {
    const server = await Serve(WebDir());
    const page = await OpenEngine(engine);
    t.after(async () => {
      await page.close();
      await server.close();
    });
    await page.goto(`${server.url}?no-offline`);
    await Settled(page, 'key');

    await t.test(
      'the menu comes up as the headless host draws it, and the screen shows it',
      async () => {
        assert.equal(await InWorker(page), false, 'the machine on the page');
        assert.equal(await CanvasGivenOver(page), true, 'on a canvas given over to it');
        await Matches(page, 'start');
        // The canvas reaches the screen at a frame of the browser's own: wait for one drawn.
        const until = Date.now() + 10000;
        let shown = 0;
        while ((shown = Coloured(await page.screenshot('#display'))) < 0.1 && Date.now() < until) {
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
        }
        assert.ok(shown >= 0.1, `${(shown * 100).toFixed(1)} % of the shown picture has colour`);
      },
    );

    await t.test(
      'the arrows and the keypad choose, an article opens and pages, and the wheel scrolls it',
      async () => {
        await Tap(page, 'ArrowRight', 'ArrowRight', 'Numpad2', 'ArrowLeft');
        await Settled(page, 'key');
        const menu = (await Matches(page, 'menu')).menu;
        assert.equal(menu.CurrentCategory, 2);
        assert.equal(menu.CurrentItem[2], 2);
        await Tap(page, 'Enter', 'PageDown', 'ArrowDown');
        await Settled(page, 'key');
        const json = await Matches(page, 'article');
        assert.equal(json.where, 'pager');
        assert.equal(json.pager.TopLine, 21 + 1);
        if (page.wheel) {
          // A notch of the driver's wheel, as the browser gives it: three lines.
          await page.wheel('#display', 120);
          await Settled(page, 'key');
          assert.equal((await Matches(page, 'wheel')).pager.TopLine, 21 + 1 + 3);
        }
        await Tap(page, 'Escape');
        await Settled(page, 'key');
      },
    );

    await t.test(
      'a tap at the briefing starts the game, and held keys and the pad move the ship',
      async () => {
        await Tap(page, 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS');
        await Settled(page, 'key');
        assert.equal((await Matches(page, 'briefing')).where, 'briefing');
        await Finger(page, '#display', ['pointerdown', 'pointerup']);
        await Settled(page, 'refresh');
        const start = await Matches(page, 'game-start');
        assert.equal(start.where, 'game');
        await Hold(page, 'ArrowRight', HoldMs);
        await Settled(page, 'refresh');
        const moved = await Matches(page, 'game-moved');
        assert.ok(moved.game.PlayerCol > start.game.PlayerCol, 'the ship went right');
        await Finger(page, '#pad [data-make="80"]', ['pointerdown']);
        await page.waitForTimeout(HoldMs);
        await Finger(page, '#pad [data-make="80"]', ['pointerup']);
        await Settled(page, 'refresh');
        const padded = await Matches(page, 'game-pad');
        assert.ok(padded.game.PlayerRow > moved.game.PlayerRow, 'the pad took the ship down');
      },
    );

    await t.test('Esc leaves the game, and Esc at the menu ends the reader', async () => {
      await Hold(page, 'Escape', 50);
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'back')).where, 'menu');
      await Tap(page, 'Escape');
      await Settled(page, 'ended');
      assert.equal(Headless((await Canvas(page)).script).json.where, 'exited');
      await page.waitForFunction(() => !document.getElementById('ended').hidden);
    });

    await t.test('the page reported no errors', async () => {
      if (page.readProblems) await page.readProblems();
      assert.deepEqual(page.problems, []);
    });
  });
}

// Where WebKit does not composite, a canvas given over to script is painted again
// whole at each frame: the machine draws on the page's canvas itself, and the same.
test(
  "WebKit without compositing draws on the page's canvas itself",
  {skip: (!Engines.includes('webkit') || !HaveEngine('webkit')) && 'no webkit here'},
  async (t) => {
    const server = await Serve(WebDir());
    const page = await OpenEngine('webkit-no-compositing');
    t.after(async () => {
      await page.close();
      await server.close();
    });
    await page.goto(`${server.url}?no-offline`);
    await Settled(page, 'key');
    assert.equal(await InWorker(page), false);
    assert.equal(await CanvasGivenOver(page), false);
    await Tap(page, 'Enter');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'on-page')).where, 'pager');
    await page.readProblems();
    assert.deepEqual(page.problems, []);
  },
);
