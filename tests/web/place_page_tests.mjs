// Places on the web page, in Chromium: #2.3:41 in the address opens the article with
// that line at the top, the address follows the reader without a history entry for
// each line, Copy link copies it, the pager's search works as in the window, the
// next visit offers to go on where the last left off, and the search field lists the
// issue's hits as --grep does and opens one at its line.
// Each is checked against the headless host given the keys the page typed.
//   node tests/web/place_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {join} from 'node:path';
import {test} from 'node:test';

import {Canvas, Headless, Kesh, Matches, Settled, Tap} from './page_checks.mjs';
import {OpenPage, SourceDir} from './support.mjs';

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

  await t.test(
    "the search field lists the issue's hits, and a click opens one at its line",
    async () => {
      await page.fill('#find-text', 'Mode 13h');
      await page.press('#find-text', 'Enter');
      await page.waitForFunction(() => document.querySelectorAll('#hits .hit').length > 0, null, {
        timeout: 10000,
      });
      const hits = await page.$$eval('#hits .hit', (all) =>
        all.map((hit) => [
          hit.querySelector('.where').textContent,
          hit.querySelector('.text').textContent,
        ]),
      );
      // As --grep finds them, in the menu's order, with the item's title before.
      const lines = KeshGrep('Mode 13h');
      assert.equal(hits.length, lines.length);
      for (let k = 0; k < hits.length; ++k) {
        const [place, text] = lines[k];
        assert.ok(hits[k][0].endsWith(` ${place}`), `${hits[k][0]} for ${place}`);
        assert.equal(hits[k][1], text.replaceAll('\t', ' '));
      }
      // Typing in the field never reached the program: still in the pager.
      const before = await Matches(page, 'before');
      assert.equal(before.where, 'pager');
      // The third hit, whatever is on the screen now.
      await page.click('#hits li:nth-child(3) .hit');
      await Settled(page, 'key');
      const [place] = lines[2];
      const [item, line] = place.split(':');
      const opened = await Matches(page, 'hit');
      assert.equal(
        `${opened.menu.CurrentCategory}.${opened.menu.CurrentItem[opened.menu.CurrentCategory - 1]}`,
        item,
      );
      assert.equal(opened.pager.TopLine, Math.min(Number(line) - 1, opened.pager.LineCount - 21));
    },
  );

  await t.test('the prompt takes characters beyond ASCII', async () => {
    await Tap(page, 'Slash', 'KeyC');
    // A layout's key for é, which no US key types.
    await page.evaluate(() =>
      window.dispatchEvent(new KeyboardEvent('keydown', {key: 'é', code: '', bubbles: true})),
    );
    await Settled(page, 'key');
    assert.equal(await page.textContent('#hint'), '/cé');
    await Tap(page, 'Escape');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'closed')).where, 'pager');
  });

  assert.deepEqual(problems, []);
});

// The lines `kesh --grep` gives for `pattern` in the bundled issue: [C.I:LINE, text].
function KeshGrep(pattern) {
  const run = spawnSync(Kesh, ['--grep', pattern, join(SourceDir, 'issue')], {encoding: 'utf8'});
  return run.stdout
    .split('\n')
    .filter((line) => line)
    .map((line) => {
      const [item, number] = line.split(':', 2);
      return [`${item}:${number}`, line.slice(item.length + number.length + 3)];
    });
}
