// The '/' dialog in a real browser: "A / B" and "C / D" in one folder, stepping with the
// previous choice, Apply to All, and Remember, after which the next analysis of the show asks no
// more. A screenshot of the dialog is kept.
import assert from 'node:assert/strict';
import { cpSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeMedia, scratchDir, startApp } from './harness.mjs';

const title = "'/' found in package name";

function modal(page) {
  return page.locator('.modal-overlay .modal', { hasText: title });
}

// The dialog's name, the option rows (button, preview, selected) and its note.
function slashView(page) {
  return page.$eval('.modal-overlay .modal.slash-modal', (m) => ({
    name: m.querySelector('.slash-name')?.textContent ?? '',
    options: [...m.querySelectorAll('.slash-option')].map((row) => ({
      button: row.querySelector('button')?.textContent ?? '',
      preview: row.querySelector('.slash-preview')?.textContent ?? '',
      selected: row.classList.contains('selected'),
    })),
    note: m.querySelector('.modal-note')?.textContent ?? null,
  }));
}

function selectedOption(page) {
  return page.evaluate(() => document.querySelector('.modal-overlay .slash-modal .slash-option.selected button')?.textContent ?? null);
}

async function waitForName(page, name) {
  await page.waitForFunction((n) => document.querySelector('.modal-overlay .slash-modal .slash-name')?.textContent === n, name, { timeout: 30000 });
}

async function waitForNoDialog(page) {
  await page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });
}

// Job cards' chips until `count` jobs are Ready.
async function waitForJobs(page, count) {
  await page.waitForFunction((n) => {
    const chips = [...document.querySelectorAll('#sources .job-card .chip')];
    return chips.length === n && chips.every((chip) => chip.textContent === 'Ready');
  }, count, { timeout: 60000 });
}

// Without the resolution marker, which is the grouping's business, not the '/' rule's.
const unmarked = (name) => name.replace(/_(Hi|Lo)_/, '_');

// The proposed new names of the selected job (unmarked, sorted).
async function newNames(page) {
  const names = await page.$$eval('#analysis .rename-row .new-name', (list) => list.map((n) => n.textContent));
  return names.map(unmarked).sort();
}

// The preview is computed off the window's thread, so the rows of a choice just made arrive a
// moment later: wait until the settled rows are `want` (or time out), then compare them.
async function expectNames(page, want) {
  const deadline = Date.now() + 10000;
  let got = [];
  while (Date.now() < deadline) {
    await page.waitForFunction(() => !document.querySelector('#analysis[aria-busy]'), null, { timeout: 10000 });
    got = await newNames(page);
    if (JSON.stringify(got) === JSON.stringify(want)) break;
    await page.waitForTimeout(50);
  }
  assert.deepEqual(got, want);
}

async function click(page, name) {
  await modal(page).getByRole('button', { name, exact: true }).click();
}

describe('slash dialog', () => {
  let app;
  let scratch;
  let media;
  let copies = 0;
  // A fresh copy of the two clips, so every drop is a job of its own.
  const copy = () => {
    copies += 1;
    const target = path.join(scratch, `slash${copies}`);
    cpSync(media, target, { recursive: true });
    return target;
  };

  before(async () => {
    scratch = scratchDir('vesk-e2e-slash-');
    media = path.join(scratch, 'media');
    await makeMedia(media, 'A / B', 'CLPA_', ['-a', '1']);
    await makeMedia(media, 'C / D', 'CLPC_', ['-a', '1']);
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('steps from "A / B" to "C / D" with the previous choice', async () => {
    await app.drop([copy()]);
    await waitForJobs(app.page, 1);
    await waitForName(app.page, 'A / B');
    const view = await slashView(app.page);
    // The package's first file (in folder order, its audio file) under each rule.
    assert.deepEqual(view.options.map((o) => ({ ...o, preview: unmarked(o.preview) })), [
      { button: 'Take Left', preview: 'A_A01.mxf', selected: false },
      { button: 'Take Right', preview: 'B_A01.mxf', selected: false },
      { button: 'Combine', preview: 'A - B_A01.mxf', selected: true },
    ]);
    assert.equal(view.note, "1 more package name(s) with '/' after this one — OK steps through them, Apply to All uses this choice for everything, Remember also saves it as this show's default.");
    assert.equal(await modal(app.page).getByRole('button', { name: 'Remember', exact: true }).getAttribute('title'),
      "Use for all '/' names in this job and remember as this show's default (VSK-0014)");
    // The project prompt of the first analysis waits behind it.
    assert.equal(await app.page.locator('.modal-overlay').count(), 1);
    console.log(`screenshot: ${await app.screenshot('slash-dialog.png')}`);

    await click(app.page, 'Take Right');
    await app.page.waitForFunction(() => document.querySelector('.modal-overlay .slash-option.selected button')?.textContent === 'Take Right', null, { timeout: 5000 });
    await click(app.page, 'OK');
    await waitForName(app.page, 'C / D');
    assert.equal(await selectedOption(app.page), 'Take Right');
    assert.equal((await slashView(app.page)).note, null);
    await click(app.page, 'OK');
    await waitForNoDialog(app.page);
    // Each package is named with its own choice.
    await expectNames(app.page, ['B_A01.mxf', 'B_V01.mxf', 'D_A01.mxf', 'D_V01.mxf']);
  });

  test('Apply to All uses the choice for every name and asks again next time', async () => {
    await app.drop([copy()]);
    await waitForJobs(app.page, 2);
    await waitForName(app.page, 'A / B');
    // Nothing was remembered: the settings' rule is selected again.
    assert.equal(await selectedOption(app.page), 'Combine');
    await click(app.page, 'Take Left');
    await app.page.waitForFunction(() => document.querySelector('.modal-overlay .slash-option.selected button')?.textContent === 'Take Left', null, { timeout: 5000 });
    await click(app.page, 'Apply to All');
    await waitForNoDialog(app.page);
    await expectNames(app.page, ['A_A01.mxf', 'A_V01.mxf', 'C_A01.mxf', 'C_V01.mxf']);
  });

  test('Remember makes the choice the default; the next analysis of the show asks nothing', async () => {
    await app.drop([copy()]);
    await waitForJobs(app.page, 3);
    await waitForName(app.page, 'A / B');
    await click(app.page, 'Take Right');
    await app.page.waitForFunction(() => document.querySelector('.modal-overlay .slash-option.selected button')?.textContent === 'Take Right', null, { timeout: 5000 });
    await click(app.page, 'Remember');
    await waitForNoDialog(app.page);
    await expectNames(app.page, ['B_A01.mxf', 'B_V01.mxf', 'D_A01.mxf', 'D_V01.mxf']);
    assert.equal(await app.page.locator('#slash-mode').inputValue(), 'right');

    await app.drop([copy()]);
    await waitForJobs(app.page, 4);
    // The held-back project prompt may follow now, but no '/' dialog.
    await app.page.waitForTimeout(500);
    assert.equal(await modal(app.page).count(), 0);
    await expectNames(app.page, ['B_A01.mxf', 'B_V01.mxf', 'D_A01.mxf', 'D_V01.mxf']);
  });
});
