// The page in Debian's headless Chromium: type polynomials, read the table
// and check it against closed forms, an error at its place, a region and
// its count, sorting, copying, a polynomial of degree 2,000 solved while
// the page answers, a pinch, and the disks drawn once zoomed in; a screenshot at the
// end (VQ_SCREENSHOT names the file, else one in the temporary folder).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.js';

const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
const CHROMIUM = process.env.VQ_CHROMIUM || '/usr/bin/chromium';
let server, browser, page, profile;

before(async () => {
  server = await serve(ROOT);
  profile = mkdtempSync(join(tmpdir(), 'velquorin-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args,
    defaultViewport: { width: 1280, height: 900 } });
  await browser.defaultBrowserContext().overridePermissions(server.url,
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.problems = problems;
  await page.goto(`${server.url}/web/`);
  await done();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// Waits until the page has answered the last request.
async function done() {
  await page.waitForFunction(() => {
    const s = document.getElementById('status').textContent;
    return s === 'done' || !document.getElementById('error').hidden;
  }, { timeout: 30000 });
}

// Types text as the polynomial and asks for its zeros.
async function solve(text) {
  await page.$eval('#text', (t) => { t.value = ''; });
  await page.type('#text', text);
  await page.$eval('#status', (s) => { s.textContent = ''; });
  await page.click('#solve');
  await done();
}

// The table's rows as objects keyed by the column classes.
const rows = () => page.$$eval('#table tbody tr', (trs) => trs.map((tr) =>
  Object.fromEntries([...tr.cells].map((td) => [td.className, td.textContent]))));

// The largest distance from each reference zero to the nearest zero in the
// table.
function largestDistance(table, references) {
  assert.equal(table.length, references.length);
  return Math.max(...references.map(([er, ei]) => Math.min(...table.map((r) =>
    Math.hypot(Number(r.re) - er, Number(r.im) - ei)))));
}

test('typed expressions give the zeros of their closed forms', async () => {
  await solve('z^12 - 1');
  const unity = Array.from({ length: 12 }, (_, k) =>
    [Math.cos(Math.PI * k / 6), Math.sin(Math.PI * k / 6)]);
  const table = await rows();
  assert.ok(largestDistance(table, unity) <= 1e-15);
  assert.ok(table.every((r) => r.verified === 'yes' && r.cluster === '1'));
  // A list and a banner layout are read too.
  await solve('1, -3, 2');
  assert.ok(largestDistance(await rows(), [[1, 0], [2, 0]]) <= 1e-15);
  await solve('2\n4 2 4');
  const s = Math.sqrt(15) / 4;
  assert.ok(largestDistance(await rows(), [[-0.25, s], [-0.25, -s]]) <= 1e-15);
});

test('an error is shown at its place in the input', async () => {
  await solve('z^2 + * 3');
  const error = await page.$eval('#error', (e) => e.textContent);
  assert.match(error, /line 1, column 7: .*found '\*'/);
  assert.match(error, /z\^2 \+ \* 3\n {6}\^/);
  assert.equal(await page.$eval('#text', (t) => t.selectionStart), 6);
});

test('a region is drawn and counted, the table sorts and copies', async () => {
  await page.select('#shape', 'disk');
  await page.$eval('#dre', (i) => { i.value = '1'; });
  await page.$eval('#dr', (i) => { i.value = '0.5'; });
  await solve('z^5 - 3z^4 + 4z^3 - 4z^2 + 3z - 1'); // (z - 1)^3 (z^2 + 1)
  assert.match(await page.$eval('#summary', (p) => p.textContent), /The region holds 3 of them/);
  const table = await rows();
  assert.deepEqual(table.map((r) => r.region).sort(),
    ['inside', 'inside', 'inside', 'outside', 'outside']);
  assert.ok(table.filter((r) => r.region === 'inside').every((r) => r.cluster === '3'));
  await page.click('th button[data-key="re"]');
  const sorted = (await rows()).map((r) => Number(r.re));
  assert.deepEqual(sorted, sorted.slice().sort((a, b) => a - b));
  await page.click('#copy-csv');
  await page.waitForFunction(() => document.getElementById('copied').textContent !== '');
  const csv = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(csv.split('\n')[0], 'index,re,im,radius,cluster,verified,real,region');
  assert.equal(csv.trim().split('\n').length, 6);
  await page.select('#shape', 'plane');
});

test('degree 2,000 is solved in the worker while the page answers', async () => {
  await page.$eval('#status', (s) => { s.textContent = ''; });
  await page.select('#example', 'random-complex-2000');
  // Each of these reads is the page's thread answering during the solve.
  const seen = new Set();
  for (;;) {
    const s = await page.$eval('#status', (e) => e.textContent);
    seen.add(s.replace(/ [\d.]+ s$/, ''));
    if (s === 'done') break;
    await new Promise((r) => setTimeout(r, 10));
  }
  assert.ok(seen.has('solving degree 2,000…'), [...seen].join(' | '));
  assert.equal((await rows()).length, 2000);
  assert.match(await page.$eval('#summary', (p) => p.textContent), /^Degree 2,000: verified/);
});

test('two fingers moving apart zoom in about their midpoint', async () => {
  await solve('z^12 - 1');
  // Off the centre, so that zooming about the wrong point would show.
  const box = await page.$eval('#plot', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, x: r.left + r.width / 2 - 100, y: r.top + r.height / 2 + 50 };
  });
  const under = () => page.evaluate((x, y) => ({ ...window.velquorinPage.plot.view,
    point: window.velquorinPage.plot.toPlane(x, y) }), box.x - box.left, box.y - box.top);
  const before = await under();
  const cdp = await page.createCDPSession();
  const touch = (type, d) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] :
      [{ x: box.x - d, y: box.y, id: 1 }, { x: box.x + d, y: box.y, id: 2 }],
  });
  await touch('touchStart', 40);
  for (const d of [60, 80, 100, 120]) await touch('touchMove', d);
  await touch('touchEnd', 0);
  const after = await under();
  // The fingers went from 80 to 240 pixels apart: three times the scale,
  // and the point between them is still under their midpoint.
  assert.ok(Math.abs(after.scale / before.scale - 3) < 0.05, JSON.stringify([before, after]));
  const moved = Math.hypot(after.point[0] - before.point[0], after.point[1] - before.point[1]);
  assert.ok(moved * after.scale < 2, JSON.stringify([before, after]));
});

test('the disks are drawn to scale once zoomed in', async () => {
  await solve('z^5 - 3z^4 + 4z^3 - 4z^2 + 3z - 1');
  const box = await page.$eval('#plot', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top]; });
  // Wheel at a zero of the triple zero's cluster until its disk (a radius
  // near 3e-10) is some 40 pixels wide: a dozen orders of magnitude.
  for (let k = 0; k < 80; k++) {
    const [x, y, r] = await page.evaluate(() => {
      const { plot } = window.velquorinPage;
      const z = plot.zeros.find((w) => w.cluster === 3);
      return [...plot.toScreen(z.re, z.im), z.radius * plot.view.scale];
    });
    if (r > 20) break;
    await page.mouse.move(box[0] + x, box[1] + y);
    await page.mouse.wheel({ deltaY: -400 });
  }
  const drawn = await page.evaluate(() => {
    const { plot } = window.velquorinPage;
    const z = plot.zeros.find((w) => w.cluster === 3);
    const [x, y] = plot.toScreen(z.re, z.im);
    const r = z.radius * plot.view.scale;
    const ratio = window.devicePixelRatio || 1;
    const g = plot.canvas.getContext('2d');
    // A pixel inside the disk, clear of the dot at its centre, and one
    // on its edge.
    const at = (px, py) => [...g.getImageData(Math.round(px * ratio), Math.round(py * ratio), 1, 1).data];
    return { count: plot.disksDrawn, r, inside: at(x, y - r / 2), edge: at(x + r, y) };
  });
  assert.ok(drawn.count >= 3 && drawn.r > 20, JSON.stringify(drawn));
  // Tinted inside (orange at 12% over white), orange on the edge.
  assert.ok(drawn.inside[3] > 0 && drawn.inside[2] < drawn.inside[0], JSON.stringify(drawn));
  assert.ok(drawn.edge[3] > 100 && drawn.edge[0] > drawn.edge[2] + 80, JSON.stringify(drawn));
  // Zoomed in this far the grid's labels are long (0.999999996): each one
  // drawn lies wholly inside the canvas and clear of the others, and both
  // axes keep labels.
  const grid = await page.evaluate(() => {
    const { plot } = window.velquorinPage;
    return { labels: plot.labels, ...plot.size() };
  });
  const { labels, width, height } = grid;
  assert.ok(labels.filter((b) => !b.text.endsWith('i')).length >= 3, JSON.stringify(grid));
  assert.ok(labels.filter((b) => b.text.endsWith('i')).length >= 3, JSON.stringify(grid));
  for (const [k, b] of labels.entries()) {
    assert.ok(b.left >= 0 && b.right <= width && b.top >= 0 && b.bottom <= height, JSON.stringify([b, width, height]));
    for (const c of labels.slice(k + 1))
      assert.ok(b.right <= c.left || c.right <= b.left || b.bottom <= c.top || c.bottom <= b.top, JSON.stringify([b, c]));
  }
  const file = process.env.VQ_SCREENSHOT || join(tmpdir(), 'velquorin-page.png');
  await page.screenshot({ path: file, fullPage: true });
  assert.deepEqual(page.problems, []);
});
