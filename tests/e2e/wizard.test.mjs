// The naming-convention wizard in a real browser: opened by itself after an analysis in the
// variables mode, stepping over two unreadable names with the confirmed roles carried to the
// second, and the angle step for material from two cameras. Screenshots of both steps are kept.
import assert from 'node:assert/strict';
import { readdirSync, renameSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, makeMedia, scratchDir, startApp, waitForReady } from './harness.mjs';

const wizardButton = 'button[title="Naming convention wizard"]';

function modal(page) {
  return page.locator('.modal-overlay .modal');
}

// What the wizard shows: title, sample, role buttons, segment texts, preview line, note.
function wizardView(page) {
  return page.$eval('.modal-overlay .modal', (m) => ({
    title: m.querySelector('h3')?.textContent ?? '',
    sample: m.querySelector('.wizard-sample')?.textContent ?? null,
    roles: [...m.querySelectorAll('.wizard-segment button')].map((b) => b.textContent),
    texts: [...m.querySelectorAll('.wizard-segment .slash-preview')].map((s) => s.textContent),
    preview: m.querySelector('.wizard-preview')?.textContent ?? null,
    note: m.querySelector('.modal-note')?.textContent ?? null,
    remember: m.querySelector('.wizard-remember input')?.checked ?? null,
  }));
}

// Waits until the wizard's view satisfies the check.
async function waitForWizard(page, check, what) {
  await page.waitForFunction(check, null, { timeout: 10000 }).catch(async (error) => {
    throw new Error(`${what}: ${JSON.stringify(await wizardView(page).catch(() => null))}\n${error.message}`);
  });
}

function roleButton(page, index) {
  return page.locator('.modal-overlay .wizard-segment button').nth(index);
}

// Clicks a role button and waits for its label to change (the page is patched after every click).
async function cycleRole(page, index) {
  const before = await roleButton(page, index).textContent();
  await roleButton(page, index).click();
  await page.waitForFunction(([i, label]) => document.querySelectorAll('.modal-overlay .wizard-segment button')[i]?.textContent !== label,
    [index, before], { timeout: 5000 });
}

// The app in the variables mode, after a first readable folder (which opens no wizard) and the
// project prompt that follows it.
async function variablesApp() {
  const app = await startApp();
  try {
    await app.drop([fixture('card')]);
    await waitForReady(app.page, 1);
    await closeProjectPrompt(app.page);
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });
    await app.page.selectOption('#naming-mode', 'variables');
    await app.page.waitForFunction((w) => !document.querySelector(w).disabled, wizardButton, { timeout: 5000 });
    return app;
  } catch (error) {
    await app.close();
    throw error;
  }
}

describe('wizard over unreadable names', () => {
  let app;
  let scratch;
  before(async () => {
    scratch = scratchDir('vesk-e2e-wizard-');
    const folder = path.join(scratch, 'unreadable');
    await makeMedia(folder, 'SHOW-S02-RX14-0314-C2', 'SHWA_', ['-a', '1']);
    await makeMedia(folder, 'SHOW-S02-RX15-0315-C2', 'SHWB_', ['-a', '1']);
    app = await variablesApp();
    await app.drop([folder]);
    await waitForReady(app.page, 2);
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  let namesBefore = [];
  test('opens by itself on the first name with guessed roles and the note', async () => {
    namesBefore = await app.page.$$eval('#analysis .rename-row .new-name', (l) => l.map((n) => n.textContent));
    assert.equal(namesBefore.length, 4);
    await waitForWizard(app.page, () => document.querySelector('.modal-overlay .wizard-sample')?.textContent === 'SHOW-S02-RX14-0314-C2', 'first sample');
    const view = await wizardView(app.page);
    assert.equal(view.title, 'New naming convention');
    assert.deepEqual(view.roles, ['Project', 'Series', 'RX/EP', 'Date', 'Camera']);
    assert.deepEqual(view.texts, ['SHOW', 'S02', 'RX14', '0314', 'C2']);
    assert.match(view.preview, /^Preview: .+\.mxf$/);
    assert.equal(view.note, '1 more unreadable package name(s) after this one — OK steps through them, Skip leaves this one as-is.');
    assert.equal(view.remember, true);
    assert.equal(await modal(app.page).locator('.wizard-segment button').first().getAttribute('title'), 'Click to change what this part means');
    console.log(`screenshot: ${await app.screenshot('wizard-naming-step.png')}`);
  });

  test('each click moves a role on and updates the preview; eight clicks come back', async () => {
    const start = (await wizardView(app.page)).preview;
    const seen = [];
    for (let i = 0; i < 8; i++) {
      await cycleRole(app.page, 4);
      const view = await wizardView(app.page);
      seen.push([view.roles[4], view.preview]);
    }
    assert.deepEqual(seen.map(([role]) => role), ['RX/EP', 'Timecode', 'Take', 'Ignore', 'Project', 'Series', 'Date', 'Camera']);
    // Without the camera role the camera leaves the preview; back on Camera it returns.
    assert.ok(!seen[0][1].includes('C2'), seen[0][1]);
    assert.ok(start.includes('C2'), start);
    assert.equal(seen[7][1], start);
  });

  test('OK carries the confirmed roles to the second name, the last OK closes', async () => {
    // "S02" from Series to Take: Date, Camera, RX/EP, Timecode, Take.
    for (let i = 0; i < 5; i++) await cycleRole(app.page, 1);
    assert.deepEqual((await wizardView(app.page)).roles, ['Project', 'Take', 'RX/EP', 'Date', 'Camera']);
    await modal(app.page).getByRole('button', { name: 'OK', exact: true }).click();
    await waitForWizard(app.page, () => document.querySelector('.modal-overlay .wizard-sample')?.textContent === 'SHOW-S02-RX15-0315-C2', 'second sample');
    const second = await wizardView(app.page);
    // A guess would have said Series: the learned convention gave the roles.
    assert.deepEqual(second.roles, ['Project', 'Take', 'RX/EP', 'Date', 'Camera']);
    assert.equal(second.note, null);
    await modal(app.page).getByRole('button', { name: 'OK', exact: true }).click();
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });
    // The learned camera now feeds the pattern's {camera}.
    await app.page.waitForFunction(() => {
      const names = [...document.querySelectorAll('#analysis .rename-row .new-name')].map((n) => n.textContent);
      return names.length === 4 && names.every((n) => n.includes('_C2_'));
    }, null, { timeout: 5000 });
    assert.ok(namesBefore.every((n) => !n.includes('_C2_')), namesBefore.join(' '));
  });
});

describe('wizard angle step', () => {
  let app;
  let scratch;
  before(async () => {
    scratch = scratchDir('vesk-e2e-wizard-angles-');
    const folder = path.join(scratch, 'cameras');
    await makeMedia(folder, 'SHOW-A-0314', 'CAMA_', ['-a', '1']);
    await makeMedia(folder, 'SHOW-B-0314', 'CAMB_', ['-a', '1']);
    // Camera B's picture is video track 2.
    for (const name of readdirSync(folder).filter((n) => n.startsWith('CAMB_V01'))) {
      renameSync(path.join(folder, name), path.join(folder, name.replace('V01', 'V02')));
    }
    app = await variablesApp();
    await app.drop([folder]);
    await waitForReady(app.page, 2);
    // The automatic opening goes straight to the names; step over them to reach the header.
    await waitForWizard(app.page, () => !!document.querySelector('.modal-overlay .wizard-sample'), 'automatic wizard');
    for (let i = 0; i < 2; i++) await modal(app.page).getByRole('button', { name: 'Skip', exact: true }).click();
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  function angleRows(page) {
    return page.$$eval('.modal-overlay .slash-option', (rows) => rows.map((row) => ({
      name: row.querySelector('.project-option-name')?.textContent ?? '',
      count: row.querySelector('.wizard-angle-count')?.textContent ?? '',
      checked: row.querySelector('input[type=checkbox]')?.checked ?? null,
      selected: row.classList.contains('selected'),
    })));
  }
  const continueButton = (page) => modal(page).getByRole('button', { name: 'Continue', exact: true });

  test('lists Camera A selected and Camera B; Continue follows the selection', async () => {
    await app.page.locator(wizardButton).click();
    await app.page.waitForSelector('.modal-overlay .wizard-angle-row', { timeout: 5000 });
    assert.equal(await modal(app.page).locator('h3').textContent(), 'Project Wizard — files to analyse');
    assert.deepEqual(await angleRows(app.page), [
      { name: 'Camera A', count: '1 name(s)', checked: true, selected: true },
      { name: 'Camera B', count: '1 name(s)', checked: false, selected: false },
    ]);
    console.log(`screenshot: ${await app.screenshot('wizard-angle-step.png')}`);

    // The check box and the row each flip the angle once.
    await modal(app.page).locator('.slash-option input').first().click();
    await app.page.waitForFunction(() => !document.querySelector('.modal-overlay .slash-option.selected'), null, { timeout: 5000 });
    assert.equal(await continueButton(app.page).isDisabled(), true);
    assert.deepEqual((await angleRows(app.page)).map((r) => r.checked), [false, false]);
    await modal(app.page).locator('.slash-option .project-option-name', { hasText: 'Camera B' }).click();
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay .slash-option.selected').length === 1, null, { timeout: 5000 });
    assert.deepEqual(await angleRows(app.page), [
      { name: 'Camera A', count: '1 name(s)', checked: false, selected: false },
      { name: 'Camera B', count: '1 name(s)', checked: true, selected: true },
    ]);

    await continueButton(app.page).click();
    await waitForWizard(app.page, () => !!document.querySelector('.modal-overlay .wizard-sample'), 'naming step');
    const view = await wizardView(app.page);
    assert.equal(view.sample, 'SHOW-B-0314');
    assert.equal(view.note, null);
    await modal(app.page).getByRole('button', { name: 'Skip', exact: true }).click();
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });
  });

  test('Cancel goes on with every name', async () => {
    await app.page.locator(wizardButton).click();
    await app.page.waitForSelector('.modal-overlay .wizard-angle-row', { timeout: 5000 });
    await modal(app.page).getByRole('button', { name: 'Cancel', exact: true }).click();
    await waitForWizard(app.page, () => !!document.querySelector('.modal-overlay .wizard-sample'), 'naming step');
    const view = await wizardView(app.page);
    assert.equal(view.sample, 'SHOW-A-0314');
    assert.match(view.note, /^1 more unreadable package name\(s\) after this one/);
    assert.deepEqual(view.roles, ['Project', 'Camera', 'Date']);
  });
});

describe('wizard keys', () => {
  let app;
  let scratch;
  before(async () => {
    scratch = scratchDir('vesk-e2e-wizard-keys-');
    const folder = path.join(scratch, 'unreadable');
    await makeMedia(folder, 'SHOW-S02-RX14-0314-C2', 'SHWA_', ['-a', '1']);
    await makeMedia(folder, 'SHOW-S02-RX15-0315-C2', 'SHWB_', ['-a', '1']);
    app = await variablesApp();
    await app.drop([folder]);
    await waitForReady(app.page, 2);
    await waitForWizard(app.page, () => document.querySelector('.modal-overlay .wizard-sample')?.textContent === 'SHOW-S02-RX14-0314-C2', 'first sample');
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('after a click on a role, Enter presses OK rather than the clicked role again', async () => {
    await cycleRole(app.page, 4);
    assert.equal((await wizardView(app.page)).roles[4], 'RX/EP');
    await app.page.keyboard.press('Enter');
    await waitForWizard(app.page, () => document.querySelector('.modal-overlay .wizard-sample')?.textContent === 'SHOW-S02-RX15-0315-C2', 'second sample');
    // OK carried the clicked role over, once.
    assert.equal((await wizardView(app.page)).roles[4], 'RX/EP');
    assert.deepEqual(app.pageErrors, []);
  });
});
