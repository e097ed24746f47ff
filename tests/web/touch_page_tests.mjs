// The page on a phone, in Chromium with touch and a phone's viewport: taps choose and
// open, a drag scrolls, a back control leaves the pager, the phone's keyboard types
// the hidden sequence, and the on-screen pad plays, held as long as the finger stays.
// Every step is checked against the headless host given the same session.
//   node tests/web/touch_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {AllTallEnough, Canvas, CellCentre, Headless, Matches, Settled} from './page_checks.mjs';
import {OpenPage} from './support.mjs';

const Phone = {
  viewport: {width: 390, height: 844},
  hasTouch: true,
  isMobile: true,
  deviceScaleFactor: 3,
};

// Fingers on one of the page's controls, as the pointer events a touch screen gives:
// several can be down at once and each is lifted on its own.
async function Finger(page, selector, type, id) {
  await page.evaluate(
    ([selector, type, id]) => {
      document.querySelector(selector).dispatchEvent(
        new PointerEvent(type, {
          pointerId: id,
          pointerType: 'touch',
          isPrimary: id === 1,
          bubbles: true,
          cancelable: true,
        }),
      );
    },
    [selector, type, id],
  );
}

// Fingers through the DevTools protocol: each point is {x, y, id}.
async function Touch(session, type, points) {
  await session.send('Input.dispatchTouchEvent', {type, touchPoints: points});
}

async function Centre(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return {x: box.x + box.width / 2, y: box.y + box.height / 2};
}

test('the reader on a phone', async (t) => {
  const {page, problems, server} = await OpenPage(t, {context: Phone});
  await page.goto(`${server.url}?no-offline`);
  await Settled(page, 'key');
  const session = await page.context().newCDPSession(page);

  await t.test('the picture fills the width at 4:3, and the hint says tap', async () => {
    const box = await page.locator('#display').boundingBox();
    assert.equal(Math.round(box.width), 390);
    assert.equal(Math.round(box.height), Math.round((390 * 3) / 4));
    assert.match(await page.locator('#hint').textContent(), /Tap/);
    await AllTallEnough(page);
  });

  await t.test('taps choose a category and open an item', async () => {
    const category = await CellCentre(page, 23, 32 + 4); // "Misc"
    await page.touchscreen.tap(category.x, category.y);
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'tap-category')).menu.CurrentCategory, 3);
    const item = await CellCentre(page, 15, 32 + 4);
    await page.touchscreen.tap(item.x, item.y);
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'tap-item')).where, 'pager');
  });

  await t.test('a slow drag up scrolls by the lines the finger went', async () => {
    const box = await page.locator('#display').boundingBox();
    const rowPx = box.height / 25;
    const x = box.x + box.width / 2,
      from = box.y + box.height * 0.7;
    await Touch(session, 'touchStart', [{x, y: from, id: 1}]);
    for (let step = 1; step <= 10; ++step) {
      await Touch(session, 'touchMove', [{x, y: from - (step * 5.5 * rowPx) / 10, id: 1}]);
      await page.waitForTimeout(40);
    }
    await page.waitForTimeout(150);
    await Touch(session, 'touchEnd', []);
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'drag')).pager.TopLine, 5);
  });

  await t.test('in portrait the pager says that landscape reads larger', async () => {
    assert.equal(await page.locator('#sideways').isVisible(), true);
  });

  // Chromium's own fling still runs on for a moment after the finger left, and a tap
  // that comes meanwhile gives no click: Back acts all the same.
  await t.test(
    'a fling pages, and the back control leaves the pager at once after it',
    async () => {
      const box = await page.locator('#display').boundingBox();
      const x = box.x + box.width / 2,
        from = box.y + box.height * 0.4;
      await Touch(session, 'touchStart', [{x, y: from, id: 1}]);
      await Touch(session, 'touchMove', [{x, y: from - 4, id: 1}]);
      await page.waitForTimeout(16);
      await Touch(session, 'touchMove', [{x, y: from - 40, id: 1}]);
      await Touch(session, 'touchEnd', []);
      const back = await Centre(page, '#back');
      await page.touchscreen.tap(back.x, back.y);
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'back')).where, 'menu');
      // Where the fling took the article: the session up to the Back.
      const whole = (await Canvas(page)).script;
      const script = whole.slice(0, whole.lastIndexOf('Esc'));
      const flung = Headless(script, 'fling').json;
      assert.equal(flung.where, 'pager', whole.slice(-100));
      assert.ok(
        flung.pager.TopLine >= 5 + 21,
        `a page further on (TopLine ${flung.pager.TopLine})`,
      );
    },
  );

  await t.test(
    "the phone's keyboard types the sequence, a tap at the briefing starts the game, and the keyboard goes",
    async () => {
      assert.equal(await page.locator('#sideways').isVisible(), false, 'only in the pager');
      const keyboard = await Centre(page, '#keyboard');
      await page.touchscreen.tap(keyboard.x, keyboard.y);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
      await page.keyboard.type('virus');
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'typed')).where, 'briefing');
      const picture = await Centre(page, '#display');
      await page.touchscreen.tap(picture.x, picture.y);
      await Settled(page, 'refresh');
      assert.equal((await Matches(page, 'play')).where, 'game');
      await page.waitForFunction(() => document.activeElement.id !== 'typing');
    },
  );

  await t.test(
    'the pad: big enough, under the picture, held as long as the finger stays, with fire',
    async () => {
      await page.locator('#pad').waitFor();
      const canvasBox = await page.locator('#display').boundingBox();
      for (const control of await page.locator('#pad button[data-make], #actions button').all()) {
        const box = await control.boundingBox();
        assert.ok(box.width >= 44 && box.height >= 44, 'at least 44 CSS pixels');
        assert.ok(box.y >= canvasBox.y + canvasBox.height, 'never over the picture');
      }
      await AllTallEnough(page);
      const start = (await Matches(page, 'pad-start')).game;
      const down = '#pad [data-make="80"]';
      await Finger(page, down, 'pointerdown', 1);
      await page.waitForTimeout(250);
      await Finger(page, '#fire', 'pointerdown', 2);
      await page.waitForTimeout(100);
      await Finger(page, '#fire', 'pointerup', 2); // fire lifted, the direction kept
      await page.waitForTimeout(250);
      await Finger(page, down, 'pointerup', 1);
      await Settled(page, 'refresh');
      const moved = await Matches(page, 'pad-moved');
      const script = (await Canvas(page)).script;
      assert.ok(
        moved.game.PlayerRow > start.PlayerRow + 10,
        `the ship went down while held: ${start.PlayerRow} to ${moved.game.PlayerRow}; ${script.slice(-300)}`,
      );
      assert.match(script, /down:Space/, 'fire was pressed');
      assert.match(
        script,
        /up:Space\s+(frames:\d+\s+)?down:Down/,
        `the direction still held is pressed again: ${script.slice(-200).replace(/\n/g, ' ')}`,
      );
    },
  );

  await t.test('a tap shorter than a frame is still seen for a frame', async () => {
    await page.evaluate(() => {
      const fire = document.getElementById('fire');
      for (const type of ['pointerdown', 'pointerup']) {
        fire.dispatchEvent(
          new PointerEvent(type, {pointerId: 3, pointerType: 'touch', bubbles: true}),
        );
      }
    });
    await Settled(page, 'refresh');
    await Matches(page, 'short-tap');
    assert.match((await Canvas(page)).script, /down:Space\s+frames:1\s+up:Space\s+frames:\d+\s*$/);
  });

  await t.test('in play Where tells the screen reader where the ships are', async () => {
    const where = await Centre(page, '#where');
    await page.touchscreen.tap(where.x, where.y);
    await page.waitForFunction(() =>
      document.getElementById('screen-text').textContent.startsWith('You: '),
    );
    assert.equal((await Matches(page, 'where')).where, 'game');
  });

  await t.test(
    'in landscape the picture fills the height, the pad on its left and Fire on its right',
    async () => {
      await page.setViewportSize({width: 844, height: 390});
      await page.waitForFunction(
        () => Math.round(document.getElementById('display').getBoundingClientRect().height) === 390,
      );
      const box = await page.locator('#display').boundingBox();
      assert.equal(Math.round(box.width), 520);
      const Side = async (selector) => {
        const target = typeof selector === 'string' ? page.locator(selector) : selector;
        const control = await target.boundingBox();
        if (control.x + control.width <= box.x) return 'left';
        if (control.x >= box.x + box.width) return 'right';
        return 'over the picture';
      };
      for (const control of await page.locator('#pad button[data-make]').all()) {
        assert.equal(await Side(control), 'left', await control.getAttribute('aria-label'));
      }
      for (const selector of ['#fire', '#leave', '#where', '#screenshot', '#fullscreen']) {
        assert.equal(await Side(selector), 'right', selector);
      }
      assert.equal(await Side('#hint'), 'left', 'the hint');
      await AllTallEnough(page);
      const leave = await Centre(page, '#leave');
      await page.touchscreen.tap(leave.x, leave.y);
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'left')).where, 'menu');
    },
  );

  await t.test(
    'two fingers pinch the page larger for reading, and the reader gets no key',
    async () => {
      const before = (await Canvas(page)).script;
      const {x, y} = await Centre(page, '#display');
      await Touch(session, 'touchStart', [
        {x: x - 40, y, id: 1},
        {x: x + 40, y, id: 2},
      ]);
      for (let step = 1; step <= 5; ++step) {
        await Touch(session, 'touchMove', [
          {x: x - 40 - 8 * step, y, id: 1},
          {x: x + 40 + 8 * step, y, id: 2},
        ]);
      }
      await Touch(session, 'touchEnd', []);
      await page.waitForFunction(() => window.visualViewport.scale > 1.2);
      await Settled(page, 'key');
      assert.equal((await Canvas(page)).script, before);
    },
  );

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});
