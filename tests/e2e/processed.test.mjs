// The Processed column in a real browser: a run's card with results and its rollback file, the
// project's History, the Rollback button putting the old names back, and the rollback dialog a
// second drop of the same folder opens with its rename points.
import assert from 'node:assert/strict';
import { cpSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fixture, scratchDir, startApp, waitForReady } from './harness.mjs';

const dialogTitle = 'Vesk rename history found';

function mediaNames(folder) {
  return readdirSync(folder).filter((name) => name.endsWith('.mxf')).sort();
}

// The Processed column's cards: title, chip, summary, result rows, message, rollback file.
function processedCards(page) {
  return page.$$eval('#processed .job-card', (cards) => cards.map((card) => ({
    id: card.id,
    title: card.querySelector('.job-title')?.textContent ?? '',
    chip: card.querySelector(':scope > .chip')?.textContent ?? '',
    summary: card.querySelector('.summary-line')?.textContent ?? '',
    rows: [...card.querySelectorAll('.result-row')].map((row) => row.textContent),
    lines: [...card.querySelectorAll('.summary-line')].map((line) => line.textContent),
    rollbackPath: card.querySelector('.rollback-path')?.textContent ?? null,
    hasRollbackButton: !!card.querySelector('.result-actions button'),
  })));
}

function historyRows(page) {
  return page.$$eval('#processed .history-entry', (rows) => rows.map((row) => ({
    folder: row.querySelector('.path')?.textContent ?? '',
    tooltip: row.querySelector('.path')?.getAttribute('title') ?? '',
    chip: row.querySelector('.chip')?.textContent ?? '',
    meta: row.querySelector('.history-entry-meta')?.textContent ?? '',
  })));
}

async function waitForCardChip(page, index, label, timeout = 60000) {
  await page.waitForFunction(([i, l]) => {
    const cards = document.querySelectorAll('#processed .job-card');
    return cards[i]?.querySelector(':scope > .chip')?.textContent === l;
  }, [index, label], { timeout });
}

async function createProjectInPrompt(page, name) {
  const modal = page.locator('.modal-overlay .modal', { hasText: 'Each project remembers' });
  await modal.waitFor({ timeout: 10000 });
  await modal.getByPlaceholder('New project name…').fill(name);
  await modal.getByRole('button', { name: 'Create', exact: true }).click();
  await page.waitForFunction((n) => document.querySelector('.project-display')?.textContent.startsWith(n) &&
    !document.querySelector('.project-status'), name);
  // The new project's setup offer comes in the same render; it is not what this test is about.
  const skip = page.locator('.modal-overlay .setup-modal').getByRole('button', { name: 'Skip', exact: true });
  if (await skip.count()) await skip.click();
  await page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0);
}

// Waits until the job card at `index` in the Jobs column reads "Ready".
async function waitForJobReady(page, index, timeout = 60000) {
  await page.waitForFunction((i) => document.querySelectorAll('#sources .job-card .chip')[i]?.textContent === 'Ready',
    index, { timeout });
}

async function process(page) {
  await page.locator('#analysis #process').click();
}

// The rollback confirmation opens at once and fills in once the rename history is read.
async function confirmationRead(confirm) {
  await confirm.waitFor({ timeout: 10000 });
  await confirm.locator('.confirm-run').first().waitFor({ timeout: 10000 });
  await confirm.getByText('Reading the rename history…').waitFor({ state: 'detached', timeout: 10000 });
}

describe('processed column', () => {
  let app;
  let scratch;
  let folder;
  let original;
  before(async () => {
    scratch = scratchDir('vesk-e2e-processed-');
    folder = path.join(scratch, 'A001_CARD');
    cpSync(fixture('road'), folder, { recursive: true });
    original = mediaNames(folder);
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('starts with the empty state and a folded History', async () => {
    const column = app.page.locator('#processed');
    assert.equal(await column.locator('.processed-empty').textContent(),
      'Nothing processed yet.\nAnalyse a job, then hit Process — progress and results land here.');
    const toggle = column.locator('.history-header .collapse-toggle');
    assert.equal(await toggle.textContent(), '▸');
    assert.equal(await toggle.getAttribute('title'), 'Expand');
    assert.equal(await column.locator('.history-list').count(), 0);
  });

  test('a processed run shows Done with its results and rollback file', async () => {
    await app.drop([folder]);
    await waitForReady(app.page, 1);
    // The first analysis in the default project asks for a project; History needs a named one.
    await createProjectInPrompt(app.page, 'Show');
    await app.page.waitForSelector('#analysis .rename-row');
    await process(app.page);
    await waitForCardChip(app.page, 0, 'Done');

    const renamed = mediaNames(folder);
    assert.notDeepEqual(renamed, original);
    const [card] = await processedCards(app.page);
    assert.equal(card.title, 'A001_CARD');
    assert.equal(card.summary, '3 succeeded · 0 failed');
    assert.equal(card.rows.length, 3);
    for (const row of card.rows) {
      const match = /^✓ (.+) → (.+)$/.exec(row);
      assert.ok(match, row);
      assert.ok(original.includes(match[1]), row);
      assert.ok(renamed.includes(match[2]), row);
    }
    assert.equal(card.rollbackPath, `Rollback file: ${path.join(folder, 'rollback.vesk')}`);
    assert.equal(card.hasRollbackButton, true);
    assert.equal(await app.page.locator('#processed .processed-empty').count(), 0);
    const file = path.join(await app.screenshot('processed-column-done.png'));
    console.log(`screenshot: ${file}`);
  });

  test('History lists the run once expanded', async () => {
    await app.page.locator('#processed .history-header .collapse-toggle').click();
    await app.page.waitForSelector('#processed .history-entry', { timeout: 10000 });
    const rows = await historyRows(app.page);
    assert.equal(rows.length, 1);
    assert.equal(rows[0].folder, 'A001_CARD');
    assert.equal(rows[0].tooltip, folder);
    assert.equal(rows[0].chip, 'Done');
    assert.match(rows[0].meta, /^\d{1,2} [A-Z][a-z]{2} \d{4}, \d\d:\d\d · move · 3 files$/);
    assert.equal(await app.page.locator('#processed .history-header .summary-line').textContent(), '1 runs');
  });

  test('Rollback asks first, listing the run; Enter puts the old names back and the card reads Rolled back', async () => {
    await app.page.locator('#processed .job-card .result-actions button', { hasText: 'Rollback' }).click();
    const confirm = app.page.locator('.modal-overlay .modal.rollback-confirm');
    await confirmationRead(confirm);
    assert.equal(await confirm.locator('h3').textContent(), 'Roll back 1 run?');
    const runs = await confirm.locator('.confirm-run').allTextContents();
    assert.equal(runs.length, 1);
    assert.match(runs[0], /^\d{1,2} [A-Z][a-z]{2} \d{4}, \d\d:\d\d · move · 3 files · this job$/);
    assert.deepEqual(await confirm.locator('.confirm-totals div').allTextContents(),
      ['3 files go back to their old names', '0 copies are deleted']);
    assert.deepEqual(mediaNames(folder).length, original.length);
    assert.notDeepEqual(mediaNames(folder), original, 'nothing is undone before the answer');
    console.log(`screenshot: ${await app.screenshot('rollback-confirmation.png')}`);
    await app.page.keyboard.press('Enter');
    await waitForCardChip(app.page, 0, 'Rolled back');
    const [card] = await processedCards(app.page);
    assert.ok(card.lines.includes('Rollback complete: 3 restored, 0 failed'), JSON.stringify(card.lines));
    assert.equal(card.hasRollbackButton, false);
    assert.deepEqual(mediaNames(folder), original);
    // The History reloads and shows the run as rolled back.
    await app.page.waitForFunction(() => document.querySelector('#processed .history-entry .chip')?.textContent === 'RolledBack',
      null, { timeout: 10000 });
    const file = await app.screenshot('processed-column-rolled-back.png');
    console.log(`screenshot: ${file}`);
  });

  test('a second drop of the folder opens the rollback dialog; Continue analyses it', async () => {
    await app.drop([folder]);
    const modal = app.page.locator('.modal-overlay .modal', { hasText: dialogTitle });
    await modal.waitFor({ timeout: 10000 });
    await app.page.waitForFunction(() => [...document.querySelectorAll('#sources .job-card .chip')]
      .some((chip) => chip.textContent === 'Rollback file found'));
    const options = await modal.locator('.slash-option').evaluateAll((list) => list.map((o) => ({
      label: o.querySelector('.rollback-point-label')?.textContent ?? '',
      sub: o.querySelector('.rollback-point-sub')?.textContent ?? '',
      selected: o.classList.contains('selected'),
    })));
    assert.equal(options.length, 2);
    // In local time, as the History and the confirmation show it.
    assert.match(options[0].label, /^Before \d{1,2} [A-Z][a-z]{2} \d{4}, \d\d:\d\d — original names$/);
    // The run was undone already: it says so, and rolling back to it is not the default.
    assert.equal(options[0].selected, false);
    assert.equal(options[0].sub, '3 files (move) · undone already');
    assert.deepEqual(options[1], { label: "Don't roll back", sub: 'Keep the current names', selected: true });
    assert.equal(await modal.locator('.rollback-folder-dir').textContent(), folder);

    // "Don't roll back" is chosen, so Continue is the highlighted button, and Enter presses it.
    const primary = () => modal.locator('.modal-actions .btn.primary').textContent();
    assert.equal(await primary(), 'Continue');
    await app.page.keyboard.press('Enter');
    await waitForJobReady(app.page, 1);
    assert.equal(await app.page.locator('.modal-overlay', { hasText: dialogTitle }).count(), 0);
  });

  test('the dialog rolls a new run back to the chosen point', async () => {
    await app.page.waitForSelector('#analysis .rename-row');
    await process(app.page);
    await waitForCardChip(app.page, 1, 'Done');
    assert.notDeepEqual(mediaNames(folder), original);

    await app.drop([folder]);
    const modal = app.page.locator('.modal-overlay .modal', { hasText: dialogTitle });
    await modal.waitFor({ timeout: 10000 });
    const labels = await modal.locator('.rollback-point-label').allTextContents();
    assert.equal(labels.length, 3);
    assert.ok(labels[1].endsWith('— original names'), labels.join(' | '));
    // Newest first: the second run is the one to undo.
    await modal.locator('.slash-option').first().click();
    await app.page.waitForFunction(() => document.querySelector('.modal .slash-option')?.classList.contains('selected'));
    // With a point chosen, Roll Back is the highlighted button.
    assert.equal(await modal.locator('.modal-actions .btn.primary').textContent(), 'Roll Back');
    await modal.getByRole('button', { name: 'Roll Back', exact: true }).click();
    // The question lists the run; Escape goes back to the dialog, Roll Back undoes it.
    const confirm = app.page.locator('.modal-overlay .modal.rollback-confirm');
    await confirmationRead(confirm);
    assert.match(await confirm.locator('.confirm-run').first().textContent(), / · move · 3 files · another job: /);
    await app.page.keyboard.press('Escape');
    await confirm.waitFor({ state: 'detached', timeout: 10000 });
    assert.equal(await modal.count(), 1, 'the rollback dialog is still open');
    assert.notDeepEqual(mediaNames(folder), original);
    await modal.getByRole('button', { name: 'Roll Back', exact: true }).click();
    await confirm.getByRole('button', { name: 'Roll Back', exact: true }).click();
    await waitForJobReady(app.page, 2);
    assert.deepEqual(mediaNames(folder), original);
    // The card of the job whose run this undid tells the truth as well.
    await waitForCardChip(app.page, 1, 'Rolled back');
  });
});
