// axe-core's view of the window in every state a user meets on the way from an empty window to a
// renamed, undone and re-analysed card: each dialog, the analysed job, the Processed card, the
// History and the projects. A serious or critical finding fails the state it is found in; the
// findings of every level are printed as a table at the end.
import assert from 'node:assert/strict';
import { cpSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { axeViolations, describeViolations, failingImpacts } from './axe.mjs';
import { fixture, makeMedia, referenceMissingEssence, scratchDir, startApp, waitForReady } from './harness.mjs';

function modal(page, text) {
  return page.locator('.modal-overlay .modal', { hasText: text });
}

async function waitForNoDialog(page) {
  await page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 10000 });
}

async function waitForJobChip(page, index, label, column = '#sources') {
  await page.waitForFunction(([c, i, l]) => document.querySelectorAll(`${c} .job-card`)[i]?.querySelector('.chip')?.textContent === l,
    [column, index, label], { timeout: 60000 });
}

describe('accessibility', () => {
  let app;
  let page;
  let root;
  let card;
  const table = [];

  let unreported = [];
  // Runs axe-core in the state and keeps its findings of every level for the table. The walk
  // goes on past a finding, so that one state's fault does not hide the next state's;
  // `assertNoFindings` fails the test that reached the state.
  async function check(state) {
    const violations = await axeViolations(page);
    table.push({ state, violations });
    const failing = violations.filter((v) => failingImpacts.includes(v.impact));
    if (failing.length) unreported.push(describeViolations(state, failing));
  }
  function assertNoFindings() {
    const found = unreported;
    unreported = [];
    if (found.length) assert.fail(`axe-core found serious or critical violations:\n${found.join('\n')}`);
  }

  before(async () => {
    root = scratchDir('vesk-e2e-a11y-');
    // A card as the camera's media card holds it.
    card = path.join(root, 'CARD_A', 'Avid MediaFiles', 'MXF', '1');
    cpSync(fixture('road'), card, { recursive: true });
    app = await startApp();
    page = app.page;
  });
  after(async () => {
    const rows = table.map(({ state, violations }) => {
      const count = (impact) => violations.filter((v) => v.impact === impact).map((v) => v.id).join(' ') || '-';
      return `${state.padEnd(26)} | ${['critical', 'serious', 'moderate', 'minor'].map(count).join(' | ')}`;
    });
    console.log(`axe-core findings per state (critical | serious | moderate | minor):\n${rows.join('\n')}`);
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('the empty window', async () => {
    await check('empty window');
    assertNoFindings();
  });

  test('the project prompt after the first analysis', async () => {
    await app.drop([card]);
    await waitForReady(page, 1);
    await modal(page, 'Each project remembers').waitFor({ timeout: 10000 });
    await check('project prompt');
    assertNoFindings();
  });

  test('the setup dialog, the naming-convention wizard and the learn dialog', async () => {
    const prompt = modal(page, 'Each project remembers');
    await prompt.getByPlaceholder('New project name…').fill('Show');
    await prompt.getByRole('button', { name: 'Create', exact: true }).click();
    const setup = modal(page, 'New project created.');
    await setup.waitFor({ timeout: 10000 });
    await setup.locator('.slash-option', { hasText: 'Set up Audio Labels' }).locator('.setup-option-sub').click();
    await page.waitForFunction(() => [...document.querySelectorAll('.setup-modal .slash-option input')].every((i) => i.checked),
      null, { timeout: 5000 });
    await check('setup dialog');
    await setup.getByRole('button', { name: 'Continue', exact: true }).click();
    const wizard = modal(page, 'New naming convention');
    await wizard.waitFor({ timeout: 10000 });
    await check('naming-convention wizard');
    await wizard.getByRole('button', { name: 'Skip', exact: true }).click();
    const learn = modal(page, 'Learn audio channels');
    await learn.waitFor({ timeout: 10000 });
    await check('learn dialog');
    await learn.getByRole('button', { name: 'Cancel', exact: true }).click();
    await waitForNoDialog(page);
    assertNoFindings();
  });

  test('the analysed job', async () => {
    await page.waitForSelector('#analysis .rename-row');
    await check('job analysed');
    assertNoFindings();
  });

  test('the variables help', async () => {
    await page.selectOption('#naming-mode', 'variables');
    await page.locator('#analysis button[title="Variables help"]').click();
    const help = modal(page, 'Variables help');
    await help.waitFor({ timeout: 5000 });
    await check('variables help');
    await help.getByRole('button', { name: 'Cancel', exact: true }).click();
    await waitForNoDialog(page);
    await page.selectOption('#naming-mode', 'package_name');
    await page.waitForFunction(() => !document.querySelector('#pattern-input'), null, { timeout: 5000 });
    assertNoFindings();
  });

  test('the About and the keyboard-shortcuts windows', async () => {
    for (const [button, title, state] of [['About Vesk', 'About Vesk', 'about'],
      ['Keyboard shortcuts', 'Keyboard shortcuts', 'keyboard shortcuts']]) {
      await page.locator(`#header button[aria-label="${button}"]`).click();
      const window = page.getByRole('dialog', { name: title, exact: true });
      await window.waitFor({ timeout: 5000 });
      await check(state);
      await window.getByRole('button', { name: 'Close', exact: true }).click();
      await waitForNoDialog(page);
    }
    assertNoFindings();
  });

  test('the Processed card, the History and the rollback confirmation', async () => {
    await page.locator('#analysis #process').click();
    await waitForJobChip(page, 0, 'Done', '#processed');
    await check('processed card');
    await page.locator('#processed .history-header .collapse-toggle').click();
    await page.waitForSelector('#processed .history-entry', { timeout: 10000 });
    await check('history');
    await page.locator('#processed .job-card .result-actions button', { hasText: 'Rollback' }).click();
    const confirm = page.locator('.modal-overlay .modal.rollback-confirm');
    await confirm.locator('.confirm-run').first().waitFor({ timeout: 10000 });
    await confirm.getByText('Reading the rename history…').waitFor({ state: 'detached', timeout: 10000 });
    await check('rollback confirmation');
    await page.keyboard.press('Escape');
    await confirm.waitFor({ state: 'detached', timeout: 10000 });
    assertNoFindings();
  });

  test('the rename history found on a second drop', async () => {
    await app.drop([card]);
    const found = modal(page, 'Vesk rename history found');
    await found.waitFor({ timeout: 10000 });
    await check('rename history found');
    await found.getByRole('button', { name: 'Continue', exact: true }).click();
    await waitForJobChip(page, 1, 'Ready');
    assertNoFindings();
  });

  test('the projects dialog', async () => {
    await page.locator('.project-display').click();
    const projects = modal(page, 'Each project remembers');
    await projects.waitFor({ timeout: 5000 });
    // The list is read on a worker; its rows are what is checked.
    await projects.locator('.project-option', { hasText: 'Show' }).waitFor({ timeout: 10000 });
    await check('projects dialog');
    await page.keyboard.press('Escape');
    await waitForNoDialog(page);
    assertNoFindings();
  });

  test("the '/' dialog", async () => {
    const media = path.join(root, 'SLASH');
    await makeMedia(media, 'A / B', 'CLPA_', ['-a', '1']);
    await app.drop([media]);
    const slash = modal(page, "'/' found in package name");
    await slash.waitFor({ timeout: 60000 });
    await check('slash dialog');
    await slash.getByRole('button', { name: 'OK', exact: true }).click();
    await waitForNoDialog(page);
    assertNoFindings();
  });

  test('the incomplete-packages dialog', async () => {
    const gap = path.join(root, 'GAP');
    cpSync(fixture('road'), gap, { recursive: true });
    const video = readdirSync(gap).filter((n) => n.endsWith('.mxf')).sort().at(-1);
    referenceMissingEssence(path.join(gap, video));
    await app.drop([gap]);
    const dialog = modal(page, 'Incomplete packages');
    await dialog.waitFor({ timeout: 60000 });
    await check('incomplete packages');
    await dialog.getByRole('button', { name: 'OK', exact: true }).click();
    await waitForNoDialog(page);
    assertNoFindings();
  });

  test('no page errors', () => {
    assert.deepEqual(app.pageErrors, []);
  });
});
