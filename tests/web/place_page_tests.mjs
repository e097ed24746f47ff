// Places on the web page, in Chromium: #2.3:41 in the address opens the article with
// that line at the top, the address follows the reader without a history entry for
// each line, Copy link copies it, the pager's search works as in the window, and the
// next visit offers to go on where the last left off.
// Each is checked against the headless host given the keys the page typed.
//   node tests/web/place_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {Canvas, Headless, Matches, Settled, Tap} from './page_checks.mjs';
import {OpenPage} from './support.mjs';

test('places in the address, Copy link and the search', async (t) => {
  const {page, problems, server, chromium} = await OpenPage(t, {consoleErrors: true});
  await chromium.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: server.url,
  });
  await page.goto(`${server.url}#2.3:41`);
  await Settled(page, 'key');

  await t.test('the address opens the article with its line at the top', async () => {
    const opened = await Matches(page, 'opened');
    assert.equal(opened.where, 'pager');
    assert.equal(opened.menu.CurrentCategory, 2);
    assert.equal(opened.menu.CurrentItem[1], 3);
    assert.equal(opened.pager.TopLine, 40);
    assert.equal(await page.evaluate(() => location.hash), '#2.3:41');
  });

  await t.test('the address follows the top line, with no history entry for it', async () => {
    const entries = await page.evaluate(() => history.length);
    await Tap(page, 'ArrowDown', 'ArrowDown');
    await Settled(page, 'key');
    await page.waitForFunction(() => location.hash === '#2.3:43', null, {timeout: 5000});
    assert.equal(await page.evaluate(() => history.length), entries);
    assert.equal((await Matches(page, 'down')).pager.TopLine, 42);
  });

  await t.test('Copy link copies the address', async () => {
    await page.click('#copy-link');
    await page.waitForFunction(
      () => document.getElementById('copy-link').textContent !== 'Copy link',
      null,
      {timeout: 5000},
    );
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, `${server.url}#2.3:43`.replace(/\/#/, '/#'));
  });

  await t.test(
    'a search in the pager says where it is and draws the match over the program',
    async () => {
      await Tap(page, 'Slash', 'KeyP', 'KeyA', 'KeyL');
      await Settled(page, 'key');
      assert.equal(await page.textContent('#hint'), '/pal');
      await Tap(page, 'Enter');
      await Settled(page, 'key');
      await page.waitForFunction(
        () => /^\d+\/\d+/.test(document.getElementById('hint').textContent),
        null,
        {timeout: 5000},
      );
      // The canvas differs from the program's screen in the match's cells alone.
      const canvas = await Canvas(page);
      const headless = Headless(canvas.script, 'found');
      const rgba = Buffer.from(canvas.rgba, 'base64');
      const rows = new Set();
      for (let i = 0; i < headless.picture.width * headless.picture.height; ++i) {
        if ([0, 1, 2].some((k) => rgba[4 * i + k] !== headless.picture.rgb[3 * i + k]))
          rows.add(Math.floor(i / headless.picture.width / 16));
      }
      assert.equal(rows.size, 1, `the highlight's rows: ${[...rows]}`);
      // The next key takes it away; x means nothing to the pager.
      await Tap(page, 'KeyX');
      await Settled(page, 'key');
      await Matches(page, 'after');
    },
  );

  await t.test('the next visit offers to go on where this one left off', async () => {
    const kept = await page.evaluate(() => location.hash.slice(1));
    assert.match(kept, /^2\.3:\d+$/);
    await Tap(page, 'Escape');
    await Settled(page, 'key');
    // At the menu the address names no article.
    assert.equal(await page.evaluate(() => location.hash), '');
    await page.goto(server.url);
    await Settled(page, 'key');
    const line = Number(kept.split(':')[1]);
    assert.equal(
      await page.textContent('#hint'),
      `Enter: continue "Mode 13h Magic" at line ${line}`,
    );
    const offered = await Matches(page, 'offered');
    assert.equal(offered.where, 'menu');
    assert.equal(offered.menu.CurrentCategory, 2);
    assert.equal(offered.menu.CurrentItem[1], 3);
    await Tap(page, 'Enter');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'continued')).pager.TopLine, line - 1);
  });

  assert.deepEqual(problems, []);
});
