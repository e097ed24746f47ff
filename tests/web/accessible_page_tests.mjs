// The page as a screen reader gets it, from Chromium's accessibility tree: the live
// region's words for the menu, an article and the game's end, against the headless
// screen after the same keys.
//   node tests/web/accessible_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {Headless, Hold, Matches, RowText, Settled, Tap} from './page_checks.mjs';
import {OpenPage} from './support.mjs';

// What the accessibility tree holds for the live region: its role, whether it is
// live, and the text of everything under it.
async function LiveRegion(page) {
  const session = await page.context().newCDPSession(page);
  const {nodes} = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const region = nodes.find((node) => node.role?.value === 'status');
  assert.ok(region, 'the tree has a status region');
  const live = region.properties?.find((p) => p.name === 'live')?.value?.value;
  const texts = [];
  const visit = (node) => {
    if (node.role?.value === 'StaticText' || node.role?.value === 'InlineTextBox') {
      if (node.role.value === 'StaticText') texts.push(node.name?.value ?? '');
      return;
    }
    for (const child of node.childIds ?? []) visit(byId.get(child));
  };
  visit(region);
  return {live, text: texts.join('\n').replace(/\n+$/, '')};
}

// The region's lines once they say `last`, waiting for the program to get there.
async function Said(page, last) {
  let region;
  for (let tries = 0; tries < 100; ++tries) {
    region = await LiveRegion(page);
    if (region.text.split('\n').some((line) => line.trim() === last)) return region;
    await page.waitForTimeout(50);
  }
  assert.fail(`the live region never said "${last}"; it says:\n${region.text}`);
}

test('the page read by a screen reader', async (t) => {
  const {page, problems, server} = await OpenPage(t);
  await page.goto(`${server.url}?no-offline`);
  await Settled(page, 'key');

  await t.test('the menu: where it is, and each move', async () => {
    const region = await Said(page, 'Editorial, 1 of 7: Editorial');
    assert.equal(region.live, 'polite');
    await Tap(page, 'ArrowRight', 'ArrowDown', 'ArrowDown');
    await Settled(page, 'key');
    const menu = (await Matches(page, 'a11y-menu')).menu;
    assert.equal(menu.CurrentCategory, 2);
    await Said(page, 'Articles, 3 of 7: Mode 13h Magic');
  });

  await t.test(
    'an article: its title, the lines in view as the screen shows them, and where',
    async () => {
      await Tap(page, 'Enter');
      await Settled(page, 'key');
      const json = await Matches(page, 'a11y-article');
      const count = json.pager.LineCount;
      const region = await Said(page, `lines 1 to 21 of ${count}`);
      const lines = region.text.split('\n').map((line) => line.trim());
      assert.equal(lines[0], `Mode 13h Magic: ${count} lines.`);
      assert.equal(lines.at(-1), `lines 1 to 21 of ${count}`);
      const said = lines.filter((line) => line !== '');
      const headless = Headless(await page.evaluate(() => KeshPage.sessionScript()), 'final');
      for (let row = 1; row <= 21; ++row) {
        const text = RowText(headless.screen, row, 1, 78);
        if (text) assert.ok(said.includes(text), `row ${row} "${text}" is said`);
      }
      await Tap(page, 'ArrowDown');
      await Settled(page, 'key');
      await Said(page, `lines 2 to 22 of ${count}`);
      await Tap(page, 'Escape');
      await Settled(page, 'key');
      await Said(page, 'Articles, 3 of 7: Mode 13h Magic');
    },
  );

  await t.test('the game: its start, where the ships are, and how it ended', async () => {
    await Tap(page, 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS');
    await Settled(page, 'key');
    await Said(page, 'Any key starts the game, V goes back to the menu.');
    await Tap(page, 'Space');
    await Settled(page, 'refresh');
    await Said(page, 'The game begins: your ship on the left, the enemy on the right.');
    await Tap(page, 'KeyW');
    let region;
    for (let tries = 0; tries < 100; ++tries) {
      region = await LiveRegion(page);
      if (region.text.startsWith('You: ')) break;
      await page.waitForTimeout(50);
    }
    assert.match(
      region.text,
      /^You: [a-z ]+\. Enemy: [a-z ]+(, hit once)?, (below|above|in line with) your gun\./,
    );
    await Hold(page, 'Escape', 50);
    await Settled(page, 'key');
    region = await Said(page, 'The menu.');
    assert.match(
      region.text,
      /^(You left the game\.|The game is over: your ship was destroyed\.)\n/,
    );
    // W never reached the game: the session holds no such key.
    const script = await page.evaluate(() => KeshPage.sessionScript());
    assert.doesNotMatch(script, /(^|\s)(down:|up:)?W(\s|$)/i);
  });

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});

// The rows of the text view as the page has them: each row's text, and the classes
// of its spans with their text.
async function TextViewRows(page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('#text-view .row'), (row) => ({
      text: row.textContent,
      spans: Array.from(row.children, (span) => [span.className, span.textContent]),
    })),
  );
}

// Checks the text view against the headless screen after the same session.
async function ExpectTextViewShows(page, what) {
  const headless = Headless(await page.evaluate(() => KeshPage.sessionScript()), 'final');
  let rows = [];
  for (let tries = 0; tries < 100; ++tries) {
    rows = await TextViewRows(page);
    const text = RowText(headless.screen, 1, 1, 78);
    if (rows.length === 25 && (text === null || rows[1].text.includes(text))) break;
    await page.waitForTimeout(50);
  }
  assert.equal(rows.length, 25, `${what}: a row for each of the screen's`);
  for (let row = 0; row < 25; ++row) {
    assert.equal(Array.from(rows[row].text).length, 80, `${what}: row ${row} keeps its 80 cells`);
    const text = RowText(headless.screen, row, 0, 80);
    if (text !== null) assert.equal(rows[row].text.trim(), text, `${what}: row ${row}`);
    // Each span is one attribute of the screen's: its colours by class.
    let column = 0;
    for (const [classes, spanText] of rows[row].spans) {
      const attribute = headless.screen[160 * row + 2 * column + 1];
      assert.equal(
        classes,
        `f${attribute & 15} b${attribute >> 4}`,
        `${what}: row ${row} column ${column}`,
      );
      column += Array.from(spanText).length;
    }
  }
}

test('the text view: the screen as real text', async (t) => {
  const {page, problems, server} = await OpenPage(t, {consoleErrors: true});
  await page.goto(`${server.url}?no-offline&text`);
  await Settled(page, 'key');

  await t.test("the menu and an article as rows of text in the screen's colours", async () => {
    assert.equal(await page.locator('#text-toggle').getAttribute('aria-pressed'), 'true');
    assert.equal(await page.locator('#display').isVisible(), false);
    await ExpectTextViewShows(page, 'the menu');
    // The menu's selection: item 1 of Editorial on blue, light blue letters.
    const rows = await TextViewRows(page);
    assert.ok(
      rows[15].spans.some(([classes, text]) => classes === 'f9 b1' && text.includes('Editorial')),
    );
    await Tap(page, 'ArrowRight', 'ArrowDown', 'ArrowDown', 'Enter', 'PageDown');
    await Settled(page, 'key');
    await ExpectTextViewShows(page, 'an article');
  });

  await t.test("it can be found with the browser's search and selected", async () => {
    const rows = await TextViewRows(page);
    const words = rows.map((row) => row.text.match(/[A-Za-z]{5,}/)).find((found) => found)[0];
    assert.equal(await page.evaluate((words) => window.find(words), words), true, words);
    const selected = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelectorAll('#text-view .row')[3]);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return getSelection().toString();
    });
    assert.equal(selected, rows[3].text);
  });

  await t.test("in the VGA's glyphs, a cell half an em wide", async () => {
    const font = await page.evaluate(async () => {
      await document.fonts.ready;
      const view = document.getElementById('text-view');
      const row = view.querySelector('.row');
      return {
        loaded: document.fonts.check('16px "KESH VGA"', 'A'),
        family: getComputedStyle(view).fontFamily,
        size: parseFloat(getComputedStyle(view).fontSize),
        width: row.getBoundingClientRect().width,
      };
    });
    assert.ok(font.loaded, `the font is loaded (${font.family})`);
    assert.ok(
      Math.abs(font.width - 40 * font.size) < 0.5,
      `80 cells are 40 em: ${JSON.stringify(font)}`,
    );
  });

  await t.test('zoomed to 400% on a phone, no row needs a horizontal scroll bar', async () => {
    // A phone 360 pixels wide at 400% has a page 90 CSS pixels wide.
    for (const width of [1280, 360, 90]) {
      await page.setViewportSize({width, height: Math.round(width * 2)});
      const sizes = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        window: document.documentElement.clientWidth,
        view: document.getElementById('text-view').scrollWidth,
        shown: document.getElementById('text-view').clientWidth,
      }));
      assert.ok(
        sizes.page <= sizes.window,
        `at ${width}: the page ${sizes.page} fits ${sizes.window}`,
      );
      assert.ok(
        sizes.view <= sizes.shown + 1,
        `at ${width}: the rows ${sizes.view} fit ${sizes.shown}`,
      );
    }
  });

  await t.test('in mode 13h the picture shows, and the text again after it', async () => {
    await Tap(page, 'Escape', 'KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS', 'Space');
    await Settled(page, 'refresh');
    await page.waitForFunction(() => document.body.classList.contains('picture-only'));
    assert.equal(await page.locator('#display').isVisible(), true);
    assert.equal(await page.locator('#text-view').isVisible(), false);
    await Hold(page, 'Escape', 50);
    await Settled(page, 'key');
    await page.waitForFunction(() => !document.body.classList.contains('picture-only'));
    assert.equal(await page.locator('#display').isVisible(), false);
    await ExpectTextViewShows(page, 'the menu after the game');
  });

  await t.test('switched off, the picture is back', async () => {
    await page.locator('#text-toggle').click();
    assert.equal(await page.locator('#text-toggle').getAttribute('aria-pressed'), 'false');
    assert.equal(await page.locator('#display').isVisible(), true);
    assert.equal(await page.locator('#text-view').isVisible(), false);
  });

  await t.test('the page reported no errors', () => {
    assert.deepEqual(problems, []);
  });
});
