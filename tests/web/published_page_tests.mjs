// The page published for a real server: nginx serves the folder with its own rules,
// Chromium reads it with no error and offline after one visit, the answers carry the
// promised types, encodings and caching, validators and ranges work, the first visit
// costs no more than the page's benchmark figure, and another issue's folder shows
// its own articles, offline too.
//   node tests/web/published_page_tests.mjs [path/to/kesh]
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {brotliDecompressSync, gunzipSync, gzipSync} from 'node:zlib';

import {NginxMissing, PageFiles, Publish, StartNginx} from './nginx.mjs';
import {AssertSamePicture, Canvas, Headless, Matches, Settled, Tap, Until} from './page_checks.mjs';
import {LaunchChromium, LoadPlaywright, SourceDir} from './support.mjs';

const Missing = NginxMissing();
const Skip = Missing.length ? `needs ${Missing.join(' and ')} (scripts/setup-deps test)` : false;

// One answer as it came over the wire, its body still encoded.
function Get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    request(url, {headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () =>
        resolve({
          status: response.statusCode,
          headers: response.headers,
          body: Buffer.concat(chunks),
        }),
      );
    })
      .on('error', reject)
      .end();
  });
}

function Decoded({headers, body}) {
  if (headers['content-encoding'] === 'br') return brotliDecompressSync(body);
  if (headers['content-encoding'] === 'gzip') return gunzipSync(body);
  return body;
}

// The published names, by the name the build gave each file.
function Names(out) {
  const names = {};
  for (const name of readdirSync(out)) {
    const plain = name.replace(/\.[0-9a-f]{16}(?=\.[a-z]+$|$)/, '');
    if (!/\.(gz|br)$/.test(name)) names[plain] = name;
  }
  return names;
}

// Every file a visit can need: the service worker must keep these and no others.
function KeptPaths(out) {
  return [
    '/',
    ...readdirSync(out)
      .filter(
        (name) =>
          !/\.(gz|br)$/.test(name) &&
          !['_headers', 'kesh.nginx.conf', 'service-worker.js'].includes(name),
      )
      .map((name) => `/${name}`),
  ].sort();
}

async function CachedPaths(page) {
  return page.evaluate(async () => {
    const paths = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys())
        paths.push(new URL(request.url).pathname);
    }
    return paths.sort();
  });
}

// Until the service worker of this build keeps `paths`, in its one cache, and nothing
// else.
async function UntilKept(page, out) {
  const build = readFileSync(join(out, 'service-worker.js'), 'utf8').match(
    /const Build = '([0-9a-f]+)'/,
  )[1];
  const paths = KeptPaths(out);
  const kept = await Until(
    page,
    async ({name, wanted}) => {
      const names = await caches.keys();
      if (names.length !== 1 || names[0] !== name) return false;
      const held = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname);
      return JSON.stringify(held.sort()) === JSON.stringify(wanted);
    },
    {name: `kesh-${build}`, wanted: paths},
  );
  if (!kept) {
    const names = await page.evaluate(() => caches.keys());
    assert.deepEqual({names, paths: await CachedPaths(page)}, {names: [`kesh-${build}`], paths});
  }
}

// A small issue of another publisher's: two articles, of its own text.
function OtherIssue(parent) {
  const dir = join(parent, 'other-issue');
  mkdirSync(dir);
  const Lines = (title, count) =>
    Array.from({length: count}, (_, i) => `${title}, line ${i + 1}`).join('\r\n') + '\r\n';
  writeFileSync(join(dir, 'article.1_1'), Lines('Notes from the other issue', 40));
  writeFileSync(join(dir, 'article.2_3'), Lines('The second article of the other issue', 8));
  return dir;
}

test('the publisher', async (t) => {
  const work = mkdtempSync(join(tmpdir(), 'kesh-publisher-'));
  t.after(() => rmSync(work, {recursive: true, force: true}));
  const Run = (...args) => spawnSync(join(SourceDir, 'scripts/publish'), args, {encoding: 'utf8'});

  await t.test('refuses what it cannot publish, in one line', () => {
    mkdirSync(join(work, 'theirs'));
    writeFileSync(join(work, 'theirs', 'notes.txt'), 'not a publish\n');
    mkdirSync(join(work, 'no-articles'));
    writeFileSync(join(work, 'no-articles', 'article.6_1'), 'beyond the menu\r\n');
    const cases = [
      [[PageFiles(), join(work, 'theirs')], /the folder holds files of its own/],
      [[PageFiles(), join(work, 'out'), join(work, 'no-articles')], /no article file/],
      [[PageFiles(), join(work, 'out'), join(work, 'missing')], /not a folder/],
      [[join(work, 'missing.txt'), join(work, 'out')], /build the page first/],
    ];
    for (const [args, message] of cases) {
      const run = Run(...args);
      assert.equal(run.status, 1, args.join(' '));
      assert.match(run.stderr, message);
      assert.equal(run.stderr.trim().split('\n').length, 1, run.stderr);
    }
    assert.deepEqual(readdirSync(join(work, 'theirs')), ['notes.txt']);
    assert.ok(!readdirSync(work).includes('out'), 'nothing is left of a refused publish');
  });

  await t.test('publishing again replaces the earlier folder whole', () => {
    const out = join(work, 'again');
    assert.equal(Run(PageFiles(), out).status, 0);
    const first = readdirSync(out);
    assert.equal(Run(PageFiles(), out, OtherIssue(work)).status, 0);
    const second = readdirSync(out);
    const Articles = (names) =>
      names.filter((name) => /^article\.[1-5]_[1-7]\.[0-9a-f]{16}$/.test(name));
    assert.equal(Articles(first).length, 33);
    assert.equal(Articles(second).length, 2);
    // The page itself did not change, so neither did its names.
    const Page = (names) => names.filter((name) => /^(kesh|page)\./.test(name)).sort();
    assert.deepEqual(Page(second), Page(first));
    assert.deepEqual(
      readdirSync(work).filter((name) => name.startsWith('.')),
      [],
      'no work folder left',
    );
  });
});

test('the published page behind nginx', {skip: Skip}, async (t) => {
  const playwright = await LoadPlaywright();
  const work = mkdtempSync(join(tmpdir(), 'kesh-published-'));
  const out = Publish(work);
  const names = Names(out);
  const nginx = await StartNginx(out);
  const chromium = await LaunchChromium(playwright);
  t.after(async () => {
    await chromium.close();
    await nginx.stop();
    rmSync(work, {recursive: true, force: true});
  });
  const page = await chromium.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));

  await t.test('answers carry their type, encoding and caching rule', async () => {
    const Immutable = 'public, max-age=31536000, immutable';
    const cases = [
      // path, Accept-Encoding, type, encoding, Cache-Control
      ['', 'br, gzip', /^text\/html/, 'br', 'no-cache'],
      ['index.html', 'gzip', /^text\/html/, 'gzip', 'no-cache'],
      ['index.html', '', /^text\/html/, undefined, 'no-cache'],
      ['service-worker.js', 'br', /javascript/, 'br', 'no-cache'],
      ['manifest.webmanifest', 'gzip', /^application\/manifest\+json/, 'gzip', 'no-cache'],
      [names['kesh.wasm'], 'br', /^application\/wasm$/, 'br', Immutable],
      [names['kesh.wasm'], 'gzip', /^application\/wasm$/, 'gzip', Immutable],
      [names['kesh.wasm'], '', /^application\/wasm$/, undefined, Immutable],
      [names['kesh.js'], 'gzip, br', /javascript/, 'br', Immutable],
      [names['page.js'], 'gzip', /javascript/, 'gzip', Immutable],
      [names['article.2_3'], 'br', /^application\/octet-stream$/, 'br', Immutable],
      [names['icon.svg'], 'gzip', /^image\/svg\+xml/, 'gzip', Immutable],
      [names['icon-192.png'], '', /^image\/png$/, undefined, Immutable],
    ];
    for (const [path, encoding, type, encoded, cache] of cases) {
      const what = `/${path} (${encoding || 'identity'})`;
      const answer = await Get(
        `${nginx.url}${path}`,
        encoding ? {'Accept-Encoding': encoding} : {},
      );
      assert.equal(answer.status, 200, what);
      assert.match(answer.headers['content-type'], type, what);
      assert.equal(answer.headers['content-encoding'], encoded, what);
      assert.equal(answer.headers['cache-control'], cache, what);
      assert.equal(answer.headers['x-content-type-options'], 'nosniff', what);
      if (encoded) assert.match(answer.headers.vary, /Accept-Encoding/, what);
      const file = readFileSync(join(out, path || 'index.html'));
      assert.ok(Decoded(answer).equals(file), `${what}: the body is the file`);
    }
    assert.equal(
      (await Get(`${nginx.url}article.1_1`)).status,
      404,
      'no article under its own name',
    );
  });

  await t.test('a validator that still holds costs a 304, one that does not the file', async () => {
    for (const [path, encoding] of [
      ['index.html', 'gzip'],
      [names['kesh.wasm'], 'br'],
      [names['kesh.js'], ''],
    ]) {
      const headers = encoding ? {'Accept-Encoding': encoding} : {};
      const first = await Get(`${nginx.url}${path}`, headers);
      assert.ok(first.headers.etag, `${path} has an ETag`);
      const again = await Get(`${nginx.url}${path}`, {
        ...headers,
        'If-None-Match': first.headers.etag,
      });
      assert.equal(again.status, 304, path);
      assert.equal(again.body.length, 0, path);
      assert.equal(again.headers.etag, first.headers.etag, path);
      const other = await Get(`${nginx.url}${path}`, {
        ...headers,
        'If-None-Match': '"not-this-one"',
      });
      assert.equal(other.status, 200, path);
    }
  });

  await t.test('ranges of a file come as asked, and one past its end is refused', async () => {
    const path = names['kesh.wasm'];
    const file = readFileSync(join(out, path));
    const cases = [
      ['bytes=0-99', 206, `bytes 0-99/${file.length}`, file.subarray(0, 100)],
      [
        `bytes=${file.length - 10}-`,
        206,
        `bytes ${file.length - 10}-${file.length - 1}/${file.length}`,
        file.subarray(-10),
      ],
      [
        'bytes=-5',
        206,
        `bytes ${file.length - 5}-${file.length - 1}/${file.length}`,
        file.subarray(-5),
      ],
      [`bytes=${file.length}-`, 416, `bytes */${file.length}`, null],
    ];
    for (const [range, status, contentRange, body] of cases) {
      const answer = await Get(`${nginx.url}${path}`, {Range: range});
      assert.equal(answer.status, status, range);
      assert.equal(answer.headers['content-range'], contentRange, range);
      if (body) assert.ok(answer.body.equals(body), `${range}: the bytes asked for`);
    }
  });

  await t.test('a first visit costs no more than the benchmark figure', async () => {
    const visitor = await LaunchChromium(playwright);
    try {
      const fresh = await visitor.context.newPage();
      const before = nginx.log().length;
      await fresh.goto(`${nginx.url}?no-offline`);
      await Settled(fresh, 'key');
      const answers = nginx
        .log()
        .slice(before)
        .filter((a) => a.status === 200);
      // The benchmark's figure: each file fetched, as gzip -9 makes it.
      let figure = 0,
        sent = 0;
      for (const {path, bytes} of answers) {
        const name = path.split('?')[0].slice(1) || 'index.html';
        figure += gzipSync(readFileSync(join(out, name)), {level: 9}).length;
        sent += bytes;
      }
      console.log(
        `first visit: ${sent} bytes through nginx; the benchmark's figure ${figure} bytes`,
      );
      assert.ok(
        answers.some((a) => a.path === `/${names['kesh.wasm']}`),
        'the machine came',
      );
      assert.ok(sent <= figure, `${sent} bytes sent, more than the ${figure} of the benchmark`);
    } finally {
      await visitor.close();
    }
  });

  await t.test('the page loads with no error and keeps exactly its files', async () => {
    await page.goto(nginx.url);
    await Settled(page, 'key');
    await UntilKept(page, out);
    assert.deepEqual(problems, []);
  });

  await t.test('with nginx gone the page reloads and opens an article', async () => {
    await nginx.stop();
    await page.reload();
    await Settled(page, 'key');
    await Tap(page, 'ArrowRight', 'ArrowDown', 'ArrowDown', 'Enter');
    await Settled(page, 'key');
    assert.equal((await Matches(page, 'published-offline')).where, 'pager');
    assert.deepEqual(problems, []);
  });
});

test('another issue published over the first replaces it, offline too', {skip: Skip}, async (t) => {
  const playwright = await LoadPlaywright();
  const work = mkdtempSync(join(tmpdir(), 'kesh-published-'));
  const issue = OtherIssue(work);
  const out = Publish(work);
  const nginx = await StartNginx(out);
  const chromium = await LaunchChromium(playwright);
  t.after(async () => {
    await chromium.close();
    await nginx.stop();
    rmSync(work, {recursive: true, force: true});
  });
  const page = await chromium.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));

  const SameAsHeadless = async (label) => {
    const canvas = await Canvas(page);
    const headless = Headless(canvas.script, label, true, issue);
    AssertSamePicture(canvas, headless.picture, label);
    return headless.json;
  };

  await t.test('a visit keeps the bundled issue', async () => {
    await page.goto(nginx.url);
    await Settled(page, 'key');
    await UntilKept(page, out);
  });

  await t.test('at the next visit the new publish replaces the old cache', async () => {
    Publish(work, issue, out);
    await page.reload();
    await Settled(page, 'key');
    await UntilKept(page, out);
  });

  await t.test('its folder holds its articles alone', () => {
    const articles = readdirSync(out).filter((name) =>
      /^article\.[1-5]_[1-7]\.[0-9a-f]{16}$/.test(name),
    );
    assert.deepEqual(articles.map((name) => name.slice(0, 11)).sort(), [
      'article.1_1',
      'article.2_3',
    ]);
  });

  await t.test('its article opens, and a slot it leaves empty does not', async () => {
    await Tap(page, 'Enter');
    await Settled(page, 'key');
    assert.equal((await SameAsHeadless('other-article')).where, 'pager');
    await Tap(page, 'Escape', 'ArrowDown', 'Enter');
    await Settled(page, 'key');
    assert.equal((await SameAsHeadless('other-missing')).where, 'menu');
  });

  await t.test('offline, its other article opens', async () => {
    await nginx.stop();
    await page.reload();
    await Settled(page, 'key');
    await Tap(page, 'ArrowRight', 'ArrowDown', 'ArrowDown', 'Enter');
    await Settled(page, 'key');
    assert.equal((await SameAsHeadless('other-offline')).where, 'pager');
    assert.deepEqual(problems, []);
  });
});
