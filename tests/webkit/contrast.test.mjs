// Form controls as the engines draw them. WebKitGTK (the desktop window's engine, driven through
// WebKitWebDriver and its MiniBrowser) and Chromium each show the application from the web host;
// each control kind is measured on a screenshot: its text against its own fill at least 4.5:1, a
// checkbox's tick against its box and the box's edge against its surroundings at least 3:1, and
// the fills are the palette's, so both engines draw the same controls.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { artifactsDir, fixture, launchBrowser, scratchDir, startWebhost, stopWebhost } from '../e2e/harness.mjs';
import {
  contrast, distance, dominant, foregroundContrast, hex, parseHex, pixelsIn, ringOf,
} from './contrast.mjs';
import { decodePng, encodePngCrop } from './png.mjs';
import { newSession, startDriver, startXvfb } from './webdriver.mjs';

const palette = { bg: parseHex('#1a1a1a'), muted: parseHex('#a6a6ae'), tick: parseHex('#3a9aa7') };

// ---- Page-side functions (run in either engine) ---------------------------------------------

function pageLive() {
  return !!(window.vesk && typeof window.vesk.drop === 'function' && window.vesk.patchCount > 0);
}

function allReady(count) {
  const chips = [...document.querySelectorAll('#sources .job-card .chip')];
  return chips.length === count && chips.every((chip) => chip.textContent === 'Ready');
}

function closePrompt() {
  for (const button of document.querySelectorAll('.modal-overlay button')) {
    if (button.textContent === 'Close') button.click();
  }
  return true;
}

function noModal() {
  return !document.querySelector('.modal-overlay');
}

function present(selector) {
  return !!document.querySelector(selector);
}

function setSelect(selector, value) {
  const select = document.querySelector(selector);
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return true;
}

function click(selector) {
  document.querySelector(selector).click();
  return true;
}

// Device-pixel rectangles of the first element matching each selector.
function rects(selectors) {
  if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  const scale = window.devicePixelRatio || 1;
  const out = {};
  for (const selector of selectors) {
    const element = document.querySelector(selector);
    if (!element) { out[selector] = null; continue; }
    const r = element.getBoundingClientRect();
    out[selector] = { x: r.x * scale, y: r.y * scale, width: r.width * scale, height: r.height * scale, scale };
  }
  return out;
}

// ---- Engines --------------------------------------------------------------------------------

// WebKitGTK: MiniBrowser in automation mode on a private Xvfb display.
async function webkitEngine(url) {
  const display = await startXvfb();
  const env = { ...process.env, DISPLAY: display.name };
  const driver = await startDriver(process.env.VESK_WEBKIT_DRIVER || 'WebKitWebDriver', env);
  let session;
  try {
    session = await newSession(driver, {
      'webkitgtk:browserOptions': { binary: process.env.VESK_MINIBROWSER, args: ['--automation'] },
    });
    await session.setWindowSize(1440, 900);
    await session.navigate(url);
  } catch (error) {
    driver.child.kill();
    display.stop();
    throw error;
  }
  const wrap = (fn) => `return (${fn}).apply(null, arguments);`;
  return {
    name: 'webkit',
    run: (fn, ...args) => session.execute(wrap(fn), args),
    async waitFor(fn, ...args) { await session.waitFor(wrap(fn), args); },
    screenshot: () => session.screenshot(),
    async close() {
      await session.close();
      driver.child.kill();
      display.stop();
    },
  };
}

async function chromiumEngine(url) {
  const browser = await launchBrowser();
  const page = await (await browser.newContext({ viewport: { width: 1440, height: 862 } })).newPage();
  await page.goto(url);
  return {
    name: 'chromium',
    // A string is evaluated as an expression by the debugger protocol, outside the page's policy.
    run: (fn, ...args) => page.evaluate(`(${fn})(...${JSON.stringify(args)})`),
    async waitFor(fn, ...args) {
      const end = Date.now() + 30000;
      while (!(await page.evaluate(`(${fn})(...${JSON.stringify(args)})`))) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${fn.name}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    screenshot: () => page.screenshot(),
    close: () => browser.close(),
  };
}

// ---- Measurements ---------------------------------------------------------------------------

function inset(rect, left, top = left, right = left, bottom = top) {
  const s = rect.scale;
  return { x: rect.x + left * s, y: rect.y + top * s, width: rect.width - (left + right) * s, height: rect.height - (top + bottom) * s };
}

// Text (or glyph) pixels against the control's own fill, over the area text is drawn in.
function textOnFill(image, area) {
  const pixels = pixelsIn(image, area);
  const fill = dominant(pixels);
  return { fill, ratio: foregroundContrast(pixels, fill) };
}

function checkbox(image, rect) {
  const s = rect.scale;
  const edge = dominant(ringOf(image, rect, -Math.max(1, Math.round(s))));
  const around = dominant(ringOf(image, rect, Math.round(3 * s)));
  const inside = pixelsIn(image, inset(rect, 3));
  const box = dominant(inside);
  return { edge, around, box, edgeRatio: contrast(edge, around), tick: foregroundContrast(inside, box) };
}

// A screenshot with the rectangles of the given controls, taken once the layout has settled
// (fonts loaded, the last patch painted): the rectangles read before and after it agree, and the
// engine has drawn what is measured. A busy machine paints late: a control's box can be on the
// screen before its text is, and a text not drawn yet would measure 1:1. `painted(image, r)`
// says whether every measured text is there (any foreground at all, whatever its contrast); the
// screenshot is taken again until it is, or until 30 s have passed (then it is measured as it is).
async function capture(engine, selectors, painted = () => true) {
  await engine.waitFor(() => document.fonts.status === 'loaded');
  let before = await engine.run(rects, selectors);
  const end = Date.now() + 30000;
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 300));
    const image = decodePng(await engine.screenshot());
    const after = await engine.run(rects, selectors);
    const settled = JSON.stringify(before) === JSON.stringify(after);
    if ((settled && painted(image, after)) || Date.now() > end) return { r: after, image };
    before = after;
  }
}

// Whether each of the text areas shows glyphs on its fill (a foreground other than the fill).
function textsDrawn(areas) {
  return (image, r) => areas.every(([selector, area]) => r[selector] && textOnFill(image, area(r[selector])).ratio > 1.2);
}

const selectText = (rect) => inset(rect, 4, 4, 26, 4);

// Brings the application to a job that is Ready, with the project prompt closed.
async function showReadyJob(engine, folder) {
  await engine.waitFor(pageLive);
  await engine.run((paths) => { window.vesk.drop(paths); return true; }, [folder]);
  await engine.waitFor(allReady, 1);
  await engine.run(closePrompt);
  await engine.waitFor(noModal);
}

async function measureControls(engine) {
  const report = [];
  const note = (kind, selector, value, extra = '') => report.push(`${engine.name} ${kind} ${selector}: ${value.toFixed(2)}:1 ${extra}`);

  // Package-name mode, renaming in place: two selects, the separator field, three checkboxes.
  let { r, image } = await capture(engine, ['.settings-bar', '#naming-mode', '#slash-mode', '#slash-separator', '#res-marker', '#use-audio-labels', '#in-place', '.header-btn:not([disabled])'],
    textsDrawn([['#naming-mode', selectText], ['#slash-mode', selectText]]));
  for (const selector of ['#naming-mode', '#slash-mode']) {
    const m = textOnFill(image, selectText(r[selector]));
    note('select text', selector, m.ratio, `on ${hex(m.fill)}`);
    assert.ok(m.ratio >= 4.5, `${engine.name}: ${selector} draws its text at ${m.ratio.toFixed(2)}:1 on ${hex(m.fill)}`);
    assert.ok(distance(m.fill, palette.bg) <= 3, `${engine.name}: ${selector} is filled with ${hex(m.fill)}, not the palette's ${hex(palette.bg)}`);
  }
  {
    // A one-character separator has too few pixels to measure its text; its fill counts.
    const m = textOnFill(image, inset(r['#slash-separator'], 4));
    assert.ok(distance(m.fill, palette.bg) <= 3, `${engine.name}: the separator field is filled with ${hex(m.fill)}`);
  }
  const ticked = await engine.run((s) => [...s].map((id) => document.querySelector(id).checked), ['#res-marker', '#use-audio-labels', '#in-place']);
  assert.ok(ticked.includes(true) && ticked.includes(false), 'the defaults give a ticked and an unticked checkbox');
  ['#res-marker', '#use-audio-labels', '#in-place'].forEach((selector, i) => {
    const m = checkbox(image, r[selector]);
    note('checkbox edge', selector, m.edgeRatio, `${hex(m.edge)} around ${hex(m.around)}`);
    assert.ok(m.edgeRatio >= 3, `${engine.name}: ${selector} box edge ${hex(m.edge)} on ${hex(m.around)} is ${m.edgeRatio.toFixed(2)}:1`);
    if (ticked[i]) {
      note('checkbox tick', selector, m.tick, `on ${hex(m.box)}`);
      assert.ok(m.tick >= 3, `${engine.name}: ${selector} tick on ${hex(m.box)} is ${m.tick.toFixed(2)}:1`);
      assert.ok(distance(m.box, palette.tick) <= 3, `${engine.name}: ${selector} ticked box is ${hex(m.box)}`);
    } else {
      assert.ok(distance(m.edge, palette.muted) <= 3, `${engine.name}: ${selector} unticked edge is ${hex(m.edge)}`);
      assert.ok(distance(m.box, palette.bg) <= 3, `${engine.name}: ${selector} unticked box is ${hex(m.box)}`);
    }
  });
  if (r['.header-btn:not([disabled])']) {
    const m = textOnFill(image, inset(r['.header-btn:not([disabled])'], 3));
    note('header button', 'Learn', m.ratio, `on ${hex(m.fill)}`);
    assert.ok(m.ratio >= 4.5, `${engine.name}: the header button's text is ${m.ratio.toFixed(2)}:1`);
  }
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(path.join(artifactsDir, `${engine.name}-settings-bar.png`), encodePngCrop(image, r['.settings-bar']));

  // Not in place: the operation select and the destination button appear.
  await engine.run(click, '#in-place');
  await engine.waitFor(present, '#operation');
  ({ r, image } = await capture(engine, ['.settings-bar', '#operation', '#choose-destination'],
    textsDrawn([['#operation', selectText], ['#choose-destination', (rect) => inset(rect, 3)]])));
  {
    const m = textOnFill(image, selectText(r['#operation']));
    note('select text', '#operation', m.ratio, `on ${hex(m.fill)}`);
    assert.ok(m.ratio >= 4.5, `${engine.name}: the operation select draws its text at ${m.ratio.toFixed(2)}:1 on ${hex(m.fill)}`);
    assert.ok(distance(m.fill, palette.bg) <= 3, `${engine.name}: the operation select is filled with ${hex(m.fill)}`);
    const b = textOnFill(image, inset(r['#choose-destination'], 3));
    note('button', '#choose-destination', b.ratio, `on ${hex(b.fill)}`);
    assert.ok(b.ratio >= 4.5, `${engine.name}: the destination button's text is ${b.ratio.toFixed(2)}:1`);
  }
  writeFileSync(path.join(artifactsDir, `${engine.name}-settings-bar-copy.png`), encodePngCrop(image, r['.settings-bar']));

  // Variables mode: the pattern and prefix fields.
  await engine.run(setSelect, '#naming-mode', 'variables');
  await engine.waitFor(present, '#pattern-input');
  ({ r, image } = await capture(engine, ['.settings-bar', '#pattern-input'],
    textsDrawn([['#pattern-input', (rect) => inset(rect, 4)]])));
  {
    const m = textOnFill(image, inset(r['#pattern-input'], 4));
    note('text field', '#pattern-input', m.ratio, `on ${hex(m.fill)}`);
    assert.ok(m.ratio >= 4.5, `${engine.name}: the pattern field draws its text at ${m.ratio.toFixed(2)}:1`);
  }
  writeFileSync(path.join(artifactsDir, `${engine.name}-settings-bar-variables.png`), encodePngCrop(image, r['.settings-bar']));
  console.log(report.join('\n'));
}

describe('form controls as drawn', () => {
  let home;
  let server;
  before(async () => {
    home = scratchDir('vesk-webkit-home-');
    mkdirSync(path.join(home, '.config'), { recursive: true });
  });
  after(async () => {
    await stopWebhost(server);
    rmSync(home, { recursive: true, force: true });
  });

  for (const [name, start] of [['WebKitGTK', webkitEngine], ['Chromium', chromiumEngine]]) {
    test(`${name}: every control kind is readable and in the palette`, async () => {
      await stopWebhost(server);
      rmSync(path.join(home, 'vesk.db'), { force: true });
      server = await startWebhost({ home });
      const engine = await start(server.url);
      try {
        await showReadyJob(engine, fixture('card'));
        await measureControls(engine);
      } finally {
        await engine.close();
      }
    });
  }
});
