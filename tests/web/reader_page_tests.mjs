// The browser build in Chromium: keys typed on the page drive the reader, and at each
// step the canvas shows, pixel for pixel, what the headless host shows when given
// the same session as a script.
//   node tests/web/reader_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {copyFileSync, mkdtempSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {
  AllTallEnough,
  AssertSamePicture,
  Canvas,
  CanvasGivenOver,
  CellCentre,
  Headless,
  Hold,
  Matches,
  RowText,
  Settled,
  Tap,
} from './page_checks.mjs';
import {OpenPage, ReadPng, SourceDir} from './support.mjs';

const HoldMs = 300; // long enough for a ship to move by a good number of rows

// WCAG 2's contrast of two sRGB colours.
function Luminance([r, g, b]) {
  const linear = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
function Contrast(a, b) {
  const [la, lb] = [Luminance(a), Luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// The contrast of the two colours of each 9x16 cell of a text-mode picture (pixels
// of `channels` bytes), null for a cell of one colour.
function CellContrasts(pixels, channels) {
  const contrasts = [];
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < 80; ++column) {
      const colours = new Map();
      for (let y = 16 * row; y < 16 * row + 16; ++y) {
        for (let x = 9 * column; x < 9 * column + 9; ++x) {
          const at = channels * (y * 720 + x);
          const rgb = [pixels[at], pixels[at + 1], pixels[at + 2]];
          colours.set(rgb.join(), rgb);
        }
      }
      const found = [...colours.values()];
      contrasts.push(found.length === 2 ? Contrast(found[0], found[1]) : null);
    }
  }
  return contrasts;
}

test('the reader on a web page', async (t) => {
  const {page, problems, server, chromium} = await OpenPage(t, {consoleErrors: true});
  await page.goto(server.url);
  await Settled(page, 'key');

  await t.test('the machine runs on the page, on a canvas given over to it', async () => {
    assert.deepEqual(page.workers(), []);
    assert.equal(await CanvasGivenOver(page), true);
  });

  await t.test('the menu comes up and its arrows choose', async () => {
    const start = (await Matches(page, 'start')).menu;
    await page.evaluate(() => {
      window.keysLeftAlone = [];
      window.addEventListener(
        'keydown',
        (e) => !e.defaultPrevented && window.keysLeftAlone.push(e.code),
      );
    });
    await Tap(page, 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'Numpad2');
    await Settled(page, 'key');
    assert.deepEqual(
      await page.evaluate(() => window.keysLeftAlone),
      [],
      'the page does not scroll',
    );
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

  await t.test('in play the screen shows the game move at the browser frames', async () => {
    // The compositor's own frames, as it makes them: a picture drawn by the program but
    // never shown would leave them alike, or leave none.
    const session = await page.context().newCDPSession(page);
    const frames = new Set();
    session.on('Page.screencastFrame', ({data, sessionId}) => {
      frames.add(data);
      session.send('Page.screencastFrameAck', {sessionId}).catch(() => {});
    });
    await session.send('Page.startScreencast', {format: 'jpeg', quality: 30, everyNthFrame: 1});
    await Hold(page, 'ArrowUp', 1000);
    await session.send('Page.stopScreencast');
    await session.detach();
    assert.ok(frames.size >= 10, `${frames.size} different frames shown in a second`);
    await Settled(page, 'refresh');
  });

  await t.test('Fire let go while a direction is held: the direction goes down again', async () => {
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(100);
    await Hold(page, 'Space', 50);
    await page.waitForTimeout(HoldMs);
    await page.keyboard.up('ArrowRight');
    await Settled(page, 'refresh');
    // Right went down again as Space came up, and stayed down for the refreshes
    // until it was let go; the replay of that session is what the canvas shows.
    const {script} = await Canvas(page);
    const again = script.match(/up:Space\s+(?:frames:\d+\s+)?down:Right\s+frames:(\d+)/);
    assert.ok(again, script);
    assert.ok(Number(again[1]) > 5, `Right held again for ${again[1]} refreshes`);
    await Matches(page, 'held-again');
  });

  await t.test('the hint says when the ship is hit', async () => {
    await page.waitForFunction(
      () => document.getElementById('hint').textContent === 'Hit. Esc leaves',
      null,
      {timeout: 20000},
    );
  });

  await t.test('Esc leaves the game for the menu, and Esc there ends the reader', async () => {
    await Hold(page, 'Escape', 50);
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'back')).where, 'menu');
    await Tap(page, 'Escape');
    await Settled(page, 'ended');
    const canvas = await Canvas(page);
    const headless = Headless(canvas.script);
    assert.equal(headless.status, 0, "the headless run ends by the reader's own exit too");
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

test('what the page adds for a reader: hints, the mouse, reader keys, text for a screen reader', async (t) => {
  const {page, problems, server} = await OpenPage(t);
  // Without the service worker, whose fetches the page's routes would not see.
  await page.goto(`${server.url}?no-offline`);
  await Settled(page, 'key');
  const hint = () => page.locator('#hint').textContent();
  const region = () => page.getByRole('status').textContent();

  await t.test('a device without touch shows no touch controls', async () => {
    assert.equal(await page.evaluate(() => document.body.classList.contains('touch')), false);
    for (const control of ['#touch', '#keyboard', '#back', '#pad', '#fire', '#leave']) {
      assert.equal(await page.locator(control).isVisible(), false, control);
    }
    assert.equal(await page.locator('#fullscreen').isVisible(), true);
    await AllTallEnough(page);
  });

  await t.test('hover styles apply only where a pointer can hover', async () => {
    const bare = await page.evaluate(() => {
      const found = [];
      const Walk = (rules, hoverable) => {
        for (const rule of rules) {
          if (rule instanceof CSSMediaRule) {
            Walk(rule.cssRules, hoverable || /\(hover: *hover\)/.test(rule.conditionText));
          } else if (rule.selectorText?.includes(':hover') && !hoverable) {
            found.push(rule.selectorText);
          }
        }
      };
      for (const sheet of document.styleSheets) Walk(sheet.cssRules, false);
      return found;
    });
    assert.deepEqual(bare, []);
  });

  await t.test("the canvas has a name, and the hint names the menu's keys", async () => {
    await page.getByRole('img', {name: /KESH Magazine #2/}).waitFor();
    assert.match(await hint(), /Enter/);
    assert.match(
      await region(),
      /^KESH Magazine #2\. The menu\.\n.*\nEditorial, 1 of 7: Editorial\n$/,
    );
  });

  await t.test(
    'clicks choose a category and open an item, as the keys they stand for',
    async () => {
      const category = await CellCentre(page, 23, 16 + 5); // "Articles"
      await page.mouse.click(category.x, category.y);
      await Settled(page, 'key');
      const menu = await Matches(page, 'click-category');
      assert.equal(menu.menu.CurrentCategory, 2);
      assert.equal(await region(), 'Articles, 1 of 7: Text Mode Life\n');
      const item = await CellCentre(page, 15 + 2, 16 + 4); // its third item
      await page.mouse.click(item.x, item.y);
      await Settled(page, 'key');
      const opened = await Matches(page, 'click-item');
      assert.equal(opened.where, 'pager');
      assert.equal(opened.menu.CurrentItem[1], 3);
      assert.match(await hint(), /PgDn/);
    },
  );

  await t.test(
    'the wheel scrolls three lines a notch, and the screen reader is told the rows it brought',
    async () => {
      const box = await page.locator('#display').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel(0, 200);
      await Settled(page, 'key');
      const canvas = await Canvas(page);
      const headless = Headless(canvas.script, 'wheel');
      AssertSamePicture(canvas, headless.picture, 'wheel');
      assert.equal(headless.json.pager.TopLine, 6);
      // The six lines that came into view at the window's foot, then where it is.
      const lines = (await region()).split('\n');
      assert.equal(lines.pop(), '', 'each line ended');
      assert.match(lines.pop(), /^lines 7 to 27 of \d+$/);
      assert.equal(lines.length, 6);
      for (let i = 0; i < lines.length; ++i) {
        const text = RowText(headless.screen, 16 + i, 1, 78);
        if (text !== null) assert.equal(lines[i].trim(), text, `row ${16 + i}`);
      }
    },
  );

  await t.test(
    "a notch of Firefox's lines scrolls three, and a turn back moves at once",
    async () => {
      await page.evaluate(() => {
        const canvas = document.getElementById('display');
        const Wheel = (deltaY, deltaMode) =>
          canvas.dispatchEvent(new WheelEvent('wheel', {deltaY, deltaMode, cancelable: true}));
        Wheel(3, WheelEvent.DOM_DELTA_LINE);
        Wheel(60, WheelEvent.DOM_DELTA_PIXEL);
        Wheel(-90, WheelEvent.DOM_DELTA_PIXEL);
      });
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'wheel-back')).pager.TopLine, 6);
    },
  );

  await t.test('Space, b, j, k and q work as a pager user expects', async () => {
    await Tap(page, 'Space');
    await Settled(page, 'key');
    const paged = await Matches(page, 'space');
    assert.equal(paged.pager.TopLine, 6 + 21);
    await Tap(page, 'KeyK', 'KeyB');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'k-b')).pager.TopLine, 6 + 21 - 1 - 21);
    await Tap(page, 'KeyQ');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'q')).where, 'menu');
  });

  await t.test('a right-click in the pager goes back', async () => {
    await Tap(page, 'Enter');
    await Settled(page, 'key');
    const box = await page.locator('#display').boundingBox();
    await page.mouse.click(box.x + 100, box.y + 100, {button: 'right'});
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'right-click')).where, 'menu');
  });

  await t.test('the screenshot has a timestamped name and is the picture at 4:3', async () => {
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.click('#screenshot'),
    ]);
    assert.match(download.suggestedFilename(), /^kesh-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.png$/);
    const dir = mkdtempSync(join(tmpdir(), 'kesh-shot-'));
    try {
      const file = join(dir, 'shot.png');
      await download.saveAs(file);
      const shot = ReadPng(file);
      assert.equal(`${shot.width}x${shot.height}`, '1600x1200');
      // Each line three times; a column that falls within one of the picture's
      // pixels is that pixel.
      const menu = Headless((await Canvas(page)).script, 'shot').picture;
      let wrong = 0;
      for (let y = 0; y < 1200; ++y) {
        for (let x = 0; x < 1600; ++x) {
          const column = Math.floor((x * 720) / 1600);
          if (column !== Math.floor(((x + 1) * 720 - 1) / 1600)) continue;
          const from = 3 * (Math.floor(y / 3) * 720 + column);
          const to = (shot.rgb.length / (1600 * 1200)) * (y * 1600 + x);
          for (let k = 0; k < 3; ++k) wrong += shot.rgb[to + k] !== menu.rgb[from + k] ? 1 : 0;
        }
      }
      assert.equal(wrong, 0);
    } finally {
      rmSync(dir, {recursive: true, force: true});
    }
  });

  await t.test(
    'F1 shows the keys over the picture until the next key, which does nothing else',
    async () => {
      const before = await Matches(page, 'before-card');
      await Tap(page, 'F1');
      await page.locator('#card').waitFor({state: 'visible'});
      assert.match(await page.locator('#card').textContent(), /Keys at the menu/);
      await Tap(page, 'ArrowDown');
      await page.locator('#card').waitFor({state: 'hidden'});
      await Settled(page, 'key');
      const after = await Matches(page, 'after-card');
      assert.deepEqual(after.menu, before.menu, 'the key that closed the card moved nothing');
      assert.doesNotMatch((await Canvas(page)).script, /F1/);
    },
  );

  await t.test(
    'Contrast raises every pair below 3:1 to 4.5:1 on the canvas, and back',
    async () => {
      const {script} = await Canvas(page);
      const vga = CellContrasts(Headless(script, 'vga').picture.rgb, 3);
      assert.ok(
        vga.some((c) => c !== null && c < 3),
        'the VGA has pairs that read badly',
      );
      await page.click('#contrast');
      await page.waitForFunction(
        () => document.getElementById('contrast').getAttribute('aria-pressed') === 'true',
      );
      await Settled(page, 'key');
      const raised = CellContrasts(Buffer.from((await Canvas(page)).rgba, 'base64'), 4);
      vga.forEach((c, cell) => {
        if (c === null) return;
        assert.ok(raised[cell] >= (c < 3 ? 4.5 : 3), `cell ${cell}: ${raised[cell]} from ${c}`);
      });
      await page.click('#contrast');
      await page.waitForFunction(
        () => document.getElementById('contrast').getAttribute('aria-pressed') === 'false',
      );
      await Settled(page, 'key');
      await Matches(page, 'contrast-off');
    },
  );

  await t.test('an article that cannot be fetched is a failed open: the menu stays', async () => {
    await page.route('**/article.2_1', (route) => route.abort());
    const before = await Canvas(page);
    const item = await CellCentre(page, 15, 16 + 4);
    await page.mouse.click(item.x, item.y);
    await Settled(page, 'key');
    const after = await Canvas(page);
    assert.match(await hint(), /Enter/, 'still at the menu');
    assert.notEqual(after.script, before.script);
    assert.equal(after.rgba === before.rgba, false, 'the highlight moved to the item');
    // The same session where the file is missing fails to open it the same way.
    const issue = mkdtempSync(join(tmpdir(), 'kesh-issue-'));
    try {
      for (const name of readdirSync(join(SourceDir, 'issue'))) {
        if (name.startsWith('article.') && name !== 'article.2_1') {
          copyFileSync(join(SourceDir, 'issue', name), join(issue, name));
        }
      }
      const headless = Headless(after.script, 'failed-open', true, issue);
      assert.equal(headless.json.where, 'menu');
      AssertSamePicture(after, headless.picture, 'the menu repainted');
    } finally {
      rmSync(issue, {recursive: true, force: true});
    }
    await page.unroute('**/article.2_1');
  });

  await t.test(
    'below one device pixel a picture pixel the page smooths, above it keeps them sharp',
    async () => {
      await page.setViewportSize({width: 500, height: 400});
      await page.waitForFunction(() =>
        document.getElementById('display').classList.contains('smooth'),
      );
      await page.setViewportSize({width: 1200, height: 900});
      await page.waitForFunction(
        () => !document.getElementById('display').classList.contains('smooth'),
      );
    },
  );

  await t.test(
    'Esc at the menu ends the reader, and a new machine starts in the same page',
    async () => {
      await Tap(page, 'Escape');
      await Settled(page, 'ended');
      await page.getByText('The reader has ended').waitFor();
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page stays where it was');
      for (const control of ['#fullscreen', '#screenshot', '#contrast']) {
        assert.equal(await page.locator(control).isVisible(), false, control);
      }
      await page.click('#restart');
      await Settled(page, 'key');
      const fresh = await Matches(page, 'restarted');
      assert.equal(fresh.where, 'menu');
      assert.equal(fresh.menu.CurrentCategory, 1, 'a new machine, with the menu as at power-on');
      // No key of the old machine's: only refreshes, if the first picture took a while.
      const script = (await Canvas(page)).script.replace(/#[^\n]*\n/g, '');
      assert.equal(script.replace(/frames:\d+/g, '').trim(), '', script);
    },
  );

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});

// The other ways the machine side runs: in a worker when the address asks, and on
// the page's canvas itself where the browser cannot give a canvas away.
for (const way of [
  {what: 'asked with ?worker, the machine runs in a worker of its own', workers: 1},
  {
    what: 'in a browser that cannot give a canvas away, the page draws on its canvas itself',
    workers: 0,
    before: () => delete HTMLCanvasElement.prototype.transferControlToOffscreen,
  },
]) {
  test(way.what, async (t) => {
    const {page, problems, server} = await OpenPage(t, {consoleErrors: true});
    if (way.before) await page.addInitScript(way.before);
    await page.goto(`${server.url}?no-offline&worker`);
    await Settled(page, 'key');
    assert.equal(page.workers().length, way.workers);
    assert.equal(await CanvasGivenOver(page), way.workers > 0);

    await t.test('an article pages, the game plays and Esc ends the reader', async () => {
      await Tap(page, 'Enter', 'PageDown');
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'way-article')).where, 'pager');
      await Tap(page, 'Escape', 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS', 'Space');
      await Settled(page, 'refresh');
      const start = await Matches(page, 'way-game');
      await Hold(page, 'ArrowDown', HoldMs);
      await Settled(page, 'refresh');
      const moved = await Matches(page, 'way-moved');
      assert.ok(moved.game.PlayerRow > start.game.PlayerRow, 'the ship went down');
      await Hold(page, 'Escape', 50);
      await Settled(page, 'key');
      await Tap(page, 'Escape');
      await Settled(page, 'ended');
      assert.equal(Headless((await Canvas(page)).script).json.where, 'exited');
      await page.click('#restart');
      await Settled(page, 'key');
      assert.equal((await Matches(page, 'way-restarted')).where, 'menu');
    });

    await t.test('the page reported no errors', () => {
      assert.deepEqual(problems, []);
    });
  });
}

test('an article that is slow to come, never comes, or never ends', async (t) => {
  const stalled = [];
  let sent = 0,
    closedAfter = null;
  const answers = {
    // Never answered.
    '/article.1_1': (request, response) => stalled.push(response),
    // Lines without end, or a gibibyte of them, sent as fast as they are taken.
    '/article.1_2': (request, response) => {
      response.writeHead(200, {'Content-Type': 'application/octet-stream'});
      const chunk = Buffer.from('a line of an article that goes on and on\r\n'.repeat(1600));
      response.on('close', () => (closedAfter = sent));
      const Send = () => {
        while (sent < 2 ** 30) {
          sent += chunk.length;
          if (!response.write(chunk)) {
            response.once('drain', Send);
            return;
          }
        }
        response.end();
      };
      Send();
    },
  };
  const {page, problems, server} = await OpenPage(t, {consoleErrors: true, answers});
  t.after(() => stalled.forEach((response) => response.destroy()));
  // Without the service worker, which would fetch every article as it installs.
  await page.goto(`${server.url}?no-offline`);
  await Settled(page, 'key');
  const hint = () => page.locator('#hint').textContent();
  const OnItsWay = () =>
    page.waitForFunction(() => KeshPage.state().waiting === 'file', null, {polling: 20});

  await t.test(
    'Esc while an article is on its way gives it up at once and is spent on that',
    async () => {
      await Tap(page, 'Enter');
      await OnItsWay();
      const started = Date.now();
      await Tap(page, 'Escape');
      await Settled(page, 'key');
      assert.ok(Date.now() - started < 5000, `${Date.now() - started} ms`);
      assert.equal(await page.evaluate(() => KeshPage.state().ended), false, 'the reader goes on');
      assert.match(await hint(), /Enter/, 'at the menu');
      assert.doesNotMatch((await Canvas(page)).script, /Esc/, 'the Esc never reached the program');
    },
  );

  await t.test('an article that has not come within 10 s is a failed open', async () => {
    await Tap(page, 'Enter');
    await OnItsWay();
    const started = Date.now();
    await Settled(page, 'key');
    const took = Date.now() - started;
    assert.ok(took >= 9000 && took < 15000, `${took} ms`);
    assert.match(await hint(), /Enter/, 'still at the menu');
  });

  await t.test(
    'of an article without end the page takes what the loader reads, and no more',
    async (t) => {
      await Tap(page, 'ArrowDown', 'Enter');
      await Settled(page, 'key');
      assert.match(await hint(), /PgDn/, 'the article is open');
      for (let tries = 0; closedAfter === null && tries < 100; ++tries) {
        await new Promise((done) => setTimeout(done, 50));
      }
      assert.notEqual(closedAfter, null, 'the page still reads the article');
      t.diagnostic(`${closedAfter} bytes sent before the page let go`);
      assert.ok(closedAfter < 16 * 2 ** 20, `${closedAfter} bytes sent before the page let go`);
    },
  );

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});

test('in play Esc passes the taps that wait, and a second of typing is the most that waits', async (t) => {
  const {page, problems, server} = await OpenPage(t, {consoleErrors: true});
  await page.goto(`${server.url}?no-offline`);
  await Settled(page, 'key');
  await Tap(page, 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS');
  await Settled(page, 'key');
  await Tap(page, 'Space');
  await Settled(page, 'refresh');

  await t.test('700 taps typed at once, then Esc: the game is left at once', async (t) => {
    const started = Date.now();
    await page.evaluate(() => {
      const Key = (type, code, key) =>
        window.dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true}));
      for (let i = 0; i < 700; ++i) {
        Key('keydown', 'KeyZ', 'z');
        Key('keyup', 'KeyZ', 'z');
      }
      Key('keydown', 'Escape', 'Escape');
      Key('keyup', 'Escape', 'Escape');
    });
    await Settled(page, 'key');
    const took = Date.now() - started;
    assert.ok(took < 3000, `${took} ms`);
    // The session replays to the same screen: the Esc is where it took effect.
    const json = await Matches(page, 'left-play');
    assert.equal(json.where, 'menu');
    const script = (await Canvas(page)).script;
    const taps = (script.match(/(^|\s)(down:)?Z(?=\s|$)/g) || []).length;
    t.diagnostic(`${taps} taps of Z reached the program in ${took} ms`);
    // A second's typing waits at most; a few more are taken while the rest arrive.
    assert.ok(taps <= 32, `${taps} taps of Z reached the program`);
  });

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});

test('where the page may not go full screen, no Fullscreen button is offered', async (t) => {
  const {page, problems, server} = await OpenPage(t, {consoleErrors: true});
  // As on an iPhone: no element API at all.
  await page.addInitScript(() => {
    Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});
    delete Element.prototype.requestFullscreen;
  });
  await page.goto(`${server.url}?no-offline`);
  await Settled(page, 'key');
  assert.equal(await page.locator('#fullscreen').isVisible(), false);
  assert.equal(await page.locator('#screenshot').isVisible(), true);
  assert.deepEqual(problems, []);
});
