// A job of fifty thousand files in a real browser: the page holds only the rows near the view,
// the scroll bar is that of the whole list, the last row can be scrolled to, and a conflict far
// down the list is marked where it is.
import assert from 'node:assert/strict';
import { linkSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, scratchDir, startApp, waitForReady } from './harness.mjs';

const FILES = 50000;

// FILES hard links of one camera clip (video and audio), each under an identifier of its own, and
// one more whose identifier repeats the first file's: sorted last, it is the list's last row,
// and with "{uuid}" names it collides with the first row.
function longCard(outDir) {
  mkdirSync(outDir, { recursive: true });
  const clip = fixture('card10');
  const sources = readdirSync(clip).filter((name) => name.endsWith('.mxf')).sort();
  for (let made = 0; made < FILES; made++) {
    const name = sources[made % sources.length];
    const id = (0x10000000 + made).toString(16).toUpperCase();
    linkSync(path.join(clip, name), path.join(outDir, name.replace(/\.[0-9A-F]{8}\.mxf$/, `.${id}.mxf`)));
  }
  // The first file is an audio file (A01 sorts before V01): the repeat is one too, so both get
  // the same name, identifier and track.
  linkSync(path.join(clip, sources[0]), path.join(outDir, 'ZZZ_A01.10000000.mxf'));
  return { first: sources[0].replace(/\.[0-9A-F]{8}\.mxf$/, '.10000000.mxf'), last: 'ZZZ_A01.10000000.mxf' };
}

// The row showing `oldName`, if rendered: whether it is a conflict and whether it is in view.
function rowState(page, oldName) {
  return page.evaluate((name) => {
    const row = [...document.querySelectorAll('#analysis .rename-row')]
      .find((r) => r.querySelector('.old-name')?.textContent === name);
    if (!row) return null;
    const scroller = document.querySelector('#analysis .column-body').getBoundingClientRect();
    const box = row.getBoundingClientRect();
    return { conflict: row.classList.contains('conflict'), inView: box.top >= scroller.top && box.bottom <= scroller.bottom };
  }, oldName);
}

function scrollTo(page, where) {
  return page.evaluate((w) => {
    const scroller = document.querySelector('#analysis .column-body');
    scroller.scrollTop = w === 'end' ? scroller.scrollHeight : 0;
  }, where);
}

describe('a long rename list', () => {
  let scratch;
  let app;
  let names;
  before(async () => {
    scratch = scratchDir('vesk-e2e-long-');
    names = longCard(path.join(scratch, 'MediaFiles'));
    app = await startApp();
    await app.drop([path.join(scratch, 'MediaFiles')]);
    await waitForReady(app.page, 1, 240000);
    await closeProjectPrompt(app.page);
    await app.page.selectOption('#naming-mode', 'variables');
    await app.page.locator('#pattern-input').fill('{uuid}');
    await app.page.waitForSelector('#analysis .banner.amber', { timeout: 60000 });
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('holds only the rows near the view, in a list as tall as all of them', async () => {
    const { rendered, listHeight } = await app.page.evaluate(() => ({
      rendered: document.querySelectorAll('#analysis .rename-row').length,
      listHeight: document.querySelector('#analysis .rename-list').getBoundingClientRect().height,
    }));
    assert.ok(rendered > 20 && rendered < 400, `${rendered} rows in the page`);
    assert.ok(listHeight >= (FILES + 1) * 26, `list ${listHeight}px tall`);
    assert.deepEqual(await rowState(app.page, names.first), { conflict: true, inView: true });
  });

  test('scrolls to the last row, which shows its conflict', async () => {
    await scrollTo(app.page, 'end');
    await app.page.waitForFunction((name) => [...document.querySelectorAll('#analysis .rename-row .old-name')]
      .some((n) => n.textContent === name), names.last, { timeout: 30000 });
    assert.deepEqual(await rowState(app.page, names.last), { conflict: true, inView: true });
    assert.equal(await rowState(app.page, names.first), null, 'the first row is no longer in the page');
    const rendered = await app.page.evaluate(() => document.querySelectorAll('#analysis .rename-row').length);
    assert.ok(rendered < 400, `${rendered} rows in the page`);
  });

  test('a keystroke updates the rows in view, keeps the caret, and reaches the far end', async () => {
    const input = app.page.locator('#pattern-input');
    await input.focus();
    await app.page.keyboard.press('End');
    await app.page.keyboard.type('_x');
    await app.page.waitForFunction(() => {
      const rows = [...document.querySelectorAll('#analysis .rename-row .new-name')];
      return rows.length > 0 && rows.every((n) => n.textContent.includes('_x'));
    }, null, { timeout: 30000 });
    const caret = await app.page.evaluate(() => {
      const el = document.activeElement;
      return { id: el.id, value: el.value, at: el.selectionStart };
    });
    assert.deepEqual(caret, { id: 'pattern-input', value: '{uuid}_x', at: 8 });
    await scrollTo(app.page, 'end');
    await app.page.waitForFunction((name) => [...document.querySelectorAll('#analysis .rename-row')]
      .some((r) => r.querySelector('.old-name').textContent === name && r.querySelector('.new-name').textContent.includes('_x')),
    names.last, { timeout: 30000 });
    assert.deepEqual(await rowState(app.page, names.last), { conflict: true, inView: true });
  });

  test('scrolls back to the top', async () => {
    await scrollTo(app.page, 'top');
    await app.page.waitForFunction((name) => [...document.querySelectorAll('#analysis .rename-row .old-name')]
      .some((n) => n.textContent === name), names.first, { timeout: 30000 });
    assert.deepEqual(await rowState(app.page, names.first), { conflict: true, inView: true });
  });
});
