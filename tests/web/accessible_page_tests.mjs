// The page as a screen reader gets it, from Chromium's accessibility tree: the live
// region's words for the menu, an article and the game's end, against the headless
// screen after the same keys.
//   node tests/web/accessible_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {Hold, Matches, RowText, Settled, Tap} from './page_checks.mjs';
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
      const {Headless} = await import('./page_checks.mjs');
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
