// The window as a newcomer meets it: cards from camera cards are told apart by the card, and a
// long name keeps its end (the track) in view at the window's smaller sizes, readable in full on
// hover.
import assert from 'node:assert/strict';
import { cpSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, jobCards, makeMedia, scratchDir, startApp, waitForReady } from './harness.mjs';

describe('window', () => {
  let app;
  let root;
  let cardA;
  let cardB;
  // A name as a show's naming scheme makes them: longer than the column at 1200 px.
  const longName = 'SHOW_S02_EP104_SC057_INTERVIEW_WIDE_CAM_A_TAKE_12_0314';
  before(async () => {
    root = scratchDir('vesk-e2e-window-');
    cardA = path.join(root, 'CARD_A', 'Avid MediaFiles', 'MXF', '1');
    cardB = path.join(root, 'CARD_B', 'Avid MediaFiles', 'MXF', '1');
    await makeMedia(cardA, longName, 'A001C003_240314_R1AB.', ['-a', '1']);
    await makeMedia(cardB, 'B001_C001', 'B001C001_240314_R2CD.', ['-a', '1', '-V']);
    app = await startApp({ viewport: { width: 1200, height: 780 } });
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('two cards each holding Avid MediaFiles/MXF/1 are titled by their card, the full path on hover', async () => {
    await app.drop([cardA, cardB]);
    await waitForReady(app.page, 2);
    await closeProjectPrompt(app.page);
    assert.deepEqual((await jobCards(app.page)).map((card) => card.title), ['CARD_A · MXF/1', 'CARD_B · MXF/1']);
    const hover = await app.page.$$eval('#sources .job-title', (titles) => titles.map((t) => t.getAttribute('title')));
    assert.deepEqual(hover, [cardA, cardB]);
    // The remove buttons say which job they remove.
    const removes = await app.page.$$eval('#sources .job-remove', (list) => list.map((b) => b.getAttribute('aria-label')));
    assert.deepEqual(removes, ['Remove job CARD_A · MXF/1', 'Remove job CARD_B · MXF/1']);
  });

  test('at 1200×780 a long new name is cut in the middle, its track in view, and reads in full on hover', async () => {
    const { page } = app;
    await page.locator('#sources .job-card', { hasText: 'CARD_A' }).click();
    await page.waitForFunction(() => document.querySelector('#analysis .job-heading b')?.textContent === 'CARD_A · MXF/1');
    await page.waitForSelector('#analysis .rename-row .new-name .cut-end');
    const rows = await page.$$eval('#analysis .rename-row', (list) => list.map((row) => {
      const name = row.querySelector('.new-name');
      const start = name.querySelector('.cut-start');
      const end = name.querySelector('.cut-end');
      const box = name.getBoundingClientRect();
      const endBox = end.getBoundingClientRect();
      return {
        text: name.textContent,
        hover: name.getAttribute('title'),
        cut: start.scrollWidth > start.clientWidth,
        endInView: endBox.left >= box.left - 0.5 && endBox.right <= box.right + 0.5 && endBox.width > 0,
        end: end.textContent,
      };
    }));
    assert.equal(rows.length, 2);
    for (const row of rows) {
      assert.ok(row.text.startsWith(longName), row.text);
      assert.equal(row.hover, row.text);
      assert.ok(row.cut, `${row.text} fits the column; the test needs a name that does not`);
      assert.ok(row.endInView, `the end of ${row.text} is out of view`);
      assert.match(row.end, /_(V|A)01\.mxf$/);
    }
    console.log(`screenshot: ${await app.screenshot('window-1200-long-names.png')}`);
    assert.deepEqual(app.pageErrors, []);
  });
});

// Waits until the last element matching `selector` lies wholly inside the visible part of the
// column body that scrolls it (a scroll may still be under way when the patch has landed);
// resolves with whether that body has anything to scroll.
async function waitInView(page, selector, what) {
  const handle = await page.waitForFunction((s) => {
    const all = document.querySelectorAll(s);
    const last = all[all.length - 1];
    if (!last) return false;
    const body = last.closest('.column-body');
    const view = body.getBoundingClientRect();
    const box = last.getBoundingClientRect();
    const inView = box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5;
    return inView ? { scrolls: body.scrollHeight > body.clientHeight } : false;
  }, selector, { timeout: 10000 }).catch(() => {
    throw new Error(`${what} stays out of view`);
  });
  return (await handle.jsonValue()).scrolls;
}

describe('new jobs and new results come into view', () => {
  let app;
  let root;
  const cards = [];
  before(async () => {
    root = scratchDir('vesk-e2e-reveal-');
    for (let i = 1; i <= 9; i++) {
      const card = path.join(root, `CARD_${i}`, 'Avid MediaFiles', 'MXF', '1');
      cpSync(fixture('road'), card, { recursive: true });
      cards.push(card);
    }
    app = await startApp({ viewport: { width: 1200, height: 780 } });
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('each job dropped below the fold is scrolled to', async () => {
    let scrolled = false;
    for (const [i, card] of cards.entries()) {
      await app.drop([card]);
      await waitForReady(app.page, i + 1);
      await closeProjectPrompt(app.page);
      scrolled = await waitInView(app.page, '#sources .job-card', `job ${i + 1}`);
    }
    assert.ok(scrolled, 'the Jobs column never needed to scroll');
  });

  test('each new result is scrolled to in the Processed column', async () => {
    const { page } = app;
    let scrolled = false;
    for (let i = 0; i < cards.length; i++) {
      await page.locator(`#sources .job-card`).nth(i).locator('.job-select').click();
      await page.waitForFunction((n) => document.querySelector('#analysis .job-heading b')?.textContent === `CARD_${n} · MXF/1`, i + 1);
      await page.waitForSelector('#analysis #process:not([disabled])');
      await page.locator('#analysis #process').click();
      await page.waitForFunction((n) => document.querySelectorAll('#processed .job-card').length === n &&
        document.querySelector('#processed .job-card:last-of-type > .chip')?.textContent === 'Done', i + 1, { timeout: 60000 });
      scrolled = (await waitInView(page, '#processed .job-card', `result ${i + 1}`)) || scrolled;
    }
    assert.ok(scrolled, 'the Processed column never needed to scroll');
  });
});
