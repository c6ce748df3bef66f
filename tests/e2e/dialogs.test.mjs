// The setup, incomplete-packages and variables-help dialogs in the browser: a new project set
// up with both options (the wizard, then the learn dialog); three jobs whose packages reference
// missing essence stepped through one OK at a time; placeholders inserted into the pattern with
// Cancel and OK.
import assert from 'node:assert/strict';
import { cpSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, referenceMissingEssence, scratchDir, startApp, waitForReady } from './harness.mjs';

function modal(page, text) {
  return page.locator('.modal-overlay .modal', { hasText: text });
}

// The first text of every drawn dialog, in document order.
function drawnTitles(page) {
  return page.$$eval('.modal-overlay .modal', (list) => list.map((m) => m.querySelector('h3')?.textContent ?? ''));
}

async function waitForTitles(page, titles) {
  await page.waitForFunction((want) => JSON.stringify([...document.querySelectorAll('.modal-overlay .modal')]
    .map((m) => m.querySelector('h3')?.textContent ?? '')) === JSON.stringify(want), titles, { timeout: 10000 });
}

function newNames(page) {
  return page.$$eval('#analysis .rename-row .new-name', (cells) => cells.map((cell) => cell.textContent).sort());
}

// A copy of the road/ clip (V01, A01, A02) in which `missing` of the files reference essence
// that is not there.
function incompleteClip(dir, missing) {
  cpSync(fixture('road'), dir, { recursive: true });
  const files = readdirSync(dir).filter((n) => n.endsWith('.mxf')).sort().reverse();  // V01, A02, A01
  for (const name of files.slice(0, missing)) referenceMissingEssence(path.join(dir, name));
  return dir;
}

describe('setup dialog', () => {
  let app;
  let root;
  before(async () => {
    root = scratchDir('vesk-e2e-setup-');
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('a new project set up with both options runs the wizard, then the learn dialog', async () => {
    const { page } = app;
    const folder = path.join(root, 'CARD');
    cpSync(fixture('road'), folder, { recursive: true });
    await app.drop([folder]);
    await waitForReady(page, 1);
    const prompt = modal(page, 'Each project remembers');
    await prompt.waitFor({ timeout: 10000 });
    await prompt.getByPlaceholder('New project name…').fill('Show');
    await prompt.getByRole('button', { name: 'Create', exact: true }).click();

    const setup = modal(page, 'New project created.');
    await setup.waitFor({ timeout: 10000 });
    assert.equal(await setup.locator('.modal-title').textContent(), 'Set up Show');
    const options = () => setup.locator('.slash-option').evaluateAll((rows) => rows.map((r) => ({
      name: r.querySelector('.project-option-name').textContent,
      selected: r.classList.contains('selected'),
      checked: r.querySelector('input').checked,
    })));
    const waitForOptions = (want) => page.waitForFunction((w) => JSON.stringify([...document.querySelectorAll('.setup-modal .slash-option')]
      .map((r) => [r.classList.contains('selected'), r.querySelector('input').checked])) === JSON.stringify(w), want, { timeout: 5000 });
    assert.deepEqual(await options(), [
      { name: 'Set up Metadata Wizard', selected: true, checked: true },
      { name: 'Set up Audio Labels', selected: false, checked: false },
    ]);
    const learnRow = setup.locator('.slash-option', { hasText: 'Set up Audio Labels' });
    // A click on the row's text switches the option over; one on the checkbox sets it to the
    // checkbox's state and is not counted again by the row.
    await learnRow.locator('.setup-option-sub').click();
    await waitForOptions([[true, true], [true, true]]);
    await learnRow.locator('input').click();
    await waitForOptions([[true, true], [false, false]]);
    await learnRow.click({ position: { x: 8, y: 8 } });
    await waitForOptions([[true, true], [true, true]]);
    await app.screenshot('setup-dialog.png');

    await setup.getByRole('button', { name: 'Continue', exact: true }).click();
    await waitForTitles(page, ['New naming convention']);
    await modal(page, 'New naming convention').getByRole('button', { name: 'Skip', exact: true }).click();
    await waitForTitles(page, ['Learn audio channels']);
    const learn = modal(page, 'Learn audio channels');
    assert.equal(await learn.locator('.modal-learn-progress-label').textContent(), 'Camera 1 of 1');
    assert.equal(await learn.locator('.learn-hint').textContent(), 'Auto-detected: C003');
    await learn.getByRole('button', { name: 'Cancel', exact: true }).click();
    await waitForTitles(page, []);
    assert.equal(await page.locator('.project-display').evaluate((b) => b.firstChild?.textContent ?? ''), 'Show');
    assert.deepEqual(app.pageErrors, []);
  });
});

describe('incomplete-packages dialog', () => {
  let app;
  let root;
  before(async () => {
    root = scratchDir('vesk-e2e-essence-');
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('three jobs with missing essence are shown one by one, the note counting those still to come', async () => {
    const { page } = app;
    // One job at a time, so that the queue has a known order.
    for (const [i, missing] of [[1, 1], [2, 2], [3, 3]]) {
      await app.drop([incompleteClip(path.join(root, `GAP${i}`), missing)]);
      await waitForReady(page, i);
    }
    const dialog = modal(page, 'Incomplete packages');
    const shown = () => dialog.evaluate((m) => ({
      rows: [...m.querySelectorAll('.essence-gap')].map((row) => [
        row.querySelector('.essence-gap-name').textContent,
        row.querySelector('.essence-gap-detail').textContent,
      ]),
      note: m.querySelector('.modal-note')?.textContent ?? null,
    }));
    const name = 'A001_C003_0314_10h22m33s';
    // The resolution text as the dialog prints it (the grouping decides it).
    const resolution = (await dialog.locator('.essence-gap-name').first().textContent()).slice(name.length + 1);
    assert.ok(['HiRes', 'LoRes', 'UnknownRes'].includes(resolution), resolution);
    const steps = [
      { missing: 1, note: '2 more job(s) with incomplete packages after this one.' },
      { missing: 2, note: '1 more job(s) with incomplete packages after this one.' },
      { missing: 3, note: null },
    ];
    for (const [i, step] of steps.entries()) {
      await page.waitForFunction((want) => document.querySelector('.modal-overlay .essence-gap-detail')?.textContent.includes(want),
        `${step.missing} of 3 essences missing`, { timeout: 5000 });
      assert.deepEqual(await shown(), {
        rows: [[`${name}-${resolution}`, `${resolution} — ${step.missing} of 3 essences missing`]],
        note: step.note,
      });
      // Nothing else is drawn over or beside it.
      assert.deepEqual(await drawnTitles(page), ['Incomplete packages']);
      if (i === 0) await app.screenshot('essence-dialog.png');
      await dialog.getByRole('button', { name: 'OK', exact: true }).click();
    }
    await waitForTitles(page, []);
    // The missing counts are on the group cards as well.
    assert.ok((await page.locator('#analysis').textContent()).includes('3 of 3 essences missing'));
    assert.deepEqual(app.pageErrors, []);
  });
});

describe('variables-help dialog', () => {
  let app;
  let root;
  before(async () => {
    root = scratchDir('vesk-e2e-varhelp-');
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('inserting {take} edits only the working copy until OK', async () => {
    const { page } = app;
    const folder = path.join(root, 'CARD');
    cpSync(fixture('road'), folder, { recursive: true });
    await app.drop([folder]);
    await waitForReady(page, 1);
    await closeProjectPrompt(page);
    await page.selectOption('#naming-mode', 'variables');
    await page.locator('#pattern-input').waitFor();
    const original = await page.locator('#pattern-input').inputValue();
    assert.equal(original, '{prefix}_{date}_{camera}_{resolution}_{track}');
    const namesBefore = await newNames(page);

    const help = modal(page, 'Variables help');
    const field = help.locator('.learn-field input');
    const openHelp = async () => {
      await page.locator('#analysis button[title="Variables help"]').click();
      await help.waitFor({ timeout: 5000 });
    };
    await openHelp();
    assert.equal(await field.inputValue(), original);
    const rows = await help.locator('.learn-channel-row').evaluateAll((list) => list.map((r) => r.querySelector('code').textContent));
    assert.deepEqual(rows, ['{prefix}', '{date}', '{timecode_in}', '{camera}', '{project}', '{series}', '{rx}', '{group}',
      '{package_prefix}', '{take}', '{original_8}', '{resolution}', '{track}', '{package_name}', '{uuid}']);
    await field.fill('A_');
    await help.locator('.learn-channel-row', { hasText: '{take}' }).getByRole('button', { name: 'Insert {take}', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('.modal-overlay .learn-field input')?.value === 'A_{take}', null, { timeout: 5000 });
    await app.screenshot('variables-help-dialog.png');

    await help.getByRole('button', { name: 'Cancel', exact: true }).click();
    await waitForTitles(page, []);
    assert.equal(await page.locator('#pattern-input').inputValue(), original);
    assert.deepEqual(await newNames(page), namesBefore);

    // Opened again it starts from the pattern in force; OK takes the copy over.
    await openHelp();
    assert.equal(await field.inputValue(), original);
    await field.fill('A_');
    await help.locator('.learn-channel-row', { hasText: '{take}' }).getByRole('button', { name: 'Insert {take}', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('.modal-overlay .learn-field input')?.value === 'A_{take}', null, { timeout: 5000 });
    await help.getByRole('button', { name: 'OK', exact: true }).click();
    await waitForTitles(page, []);
    await page.waitForFunction(() => document.querySelector('#pattern-input')?.value === 'A_{take}', null, { timeout: 5000 });
    // This clip's name has no take, so each name is the prefix and the track.
    await page.waitForFunction(() => document.querySelector('#analysis .rename-row .new-name')?.textContent.startsWith('A_'), null, { timeout: 5000 });
    assert.deepEqual(await newNames(page), ['A_A01.mxf', 'A_A02.mxf', 'A_V01.mxf']);
    assert.deepEqual(app.pageErrors, []);
  });
});
