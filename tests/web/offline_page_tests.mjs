// The page as an installable web app: it loads no article before the menu is drawn,
// its service worker then keeps the page, the machine and every article, the page
// works with its server gone, and a newly served build replaces the cached one.
//   node tests/web/offline_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {Matches, Settled, Tap, Until} from './page_checks.mjs';
import {LaunchChromium, LoadPlaywright, Serve, WebDir} from './support.mjs';

const CachedFiles = (page) =>
  page.evaluate(async () => {
    const names = await caches.keys();
    const files = [];
    for (const name of names) {
      for (const request of await (await caches.open(name)).keys())
        files.push(new URL(request.url).pathname);
    }
    return {names, files};
  });

test('the page offline', async (t) => {
  const playwright = await LoadPlaywright();
  let server = await Serve(WebDir());
  const port = server.port;
  const chromium = await LaunchChromium(playwright);
  const newer = mkdtempSync(join(tmpdir(), 'kesh-newer-'));
  t.after(async () => {
    await chromium.close();
    await server.close();
    rmSync(newer, {recursive: true, force: true});
  });
  const page = await chromium.context.newPage();

  await t.test('the first load brings no article, and the manifest names the app', async () => {
    await page.goto(server.url);
    await Settled(page, 'key');
    const before = server.served.map((s) => s.path);
    assert.ok(before.includes('/kesh.wasm'));
    assert.deepEqual(
      before.filter((p) => p.includes('article.')),
      [],
    );
    const manifest = await (await page.request.get(`${server.url}manifest.webmanifest`)).json();
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.some((icon) => icon.sizes === '512x512'));
  });

  await t.test('once the menu is up the service worker keeps everything', async () => {
    assert.ok(
      await Until(
        page,
        async () => {
          const names = await caches.keys();
          return (
            names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 33 + 9
          );
        },
        null,
        20000,
      ),
      'one cache holds the page and every article',
    );
    // Kept is not yet served: the worker answers the page once it is active and holds it.
    assert.ok(
      await Until(
        page,
        async () =>
          navigator.serviceWorker.controller !== null &&
          (await navigator.serviceWorker.ready).active.state === 'activated',
        null,
        20000,
      ),
      'the service worker answers for the page',
    );
    const {files} = await CachedFiles(page);
    for (const file of ['/', '/kesh.js', '/kesh.wasm', '/page.js', '/article.3_1']) {
      assert.ok(files.includes(file), `${file} is kept`);
    }
  });

  await t.test('with the server gone the page reloads and opens an article', async () => {
    await server.close();
    await page.reload();
    await Settled(page, 'key');
    await Tap(page, 'ArrowRight', 'Enter');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'offline-article')).where, 'pager');
  });

  await t.test('a newly served build replaces the cached one at the next visit', async () => {
    cpSync(WebDir(), newer, {recursive: true});
    const worker = join(newer, 'service-worker.js');
    writeFileSync(
      worker,
      readFileSync(worker, 'utf8').replace(/const Build = '[^']*'/, "const Build = 'newer'"),
    );
    const index = join(newer, 'index.html');
    writeFileSync(
      index,
      readFileSync(index, 'utf8').replace(
        '<title>KESH Magazine #2</title>',
        '<title>KESH Magazine #2, newer</title>',
      ),
    );
    server = await Serve(newer, port);
    await page.reload();
    await Settled(page, 'key');
    assert.equal(await page.title(), 'KESH Magazine #2, newer');
    assert.ok(
      await Until(
        page,
        async () => {
          const names = await caches.keys();
          return names.length === 1 && names[0] === 'kesh-newer';
        },
        null,
        20000,
      ),
      "the newer build's cache alone",
    );
  });
});
