// Projects in a real browser: the header's project button and dialog (create, switch, rename
// with Enter and Escape, reset, delete), settings saved for the current project, and the
// current project and its settings coming back after the host restarts.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fixture, launchBrowser, scratchDir, startWebhost, waitForReady } from './harness.mjs';

// The application on a host whose HOME (and so its project database) outlives it.
async function openApp(home) {
  const server = await startWebhost({ home });
  const browser = await launchBrowser();
  const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(error));
  await page.goto(server.url);
  await page.waitForFunction(() => window.vesk && typeof window.vesk.drop === 'function');
  return {
    page,
    pageErrors,
    drop: (paths) => page.evaluate((p) => window.vesk.drop(p), paths),
    async close() {
      await browser.close().catch(() => {});
      server.child.kill('SIGTERM');
      await new Promise((resolve) => (server.child.exitCode !== null ? resolve() : server.child.once('exit', resolve)));
    },
  };
}

const dialogText = 'Each project remembers its naming settings';

function dialog(page) {
  return page.locator('.modal-overlay .modal', { hasText: dialogText });
}

async function openDialog(page) {
  await page.locator('.project-display').click();
  await dialog(page).waitFor({ timeout: 5000 });
}

async function closed(page) {
  await page.waitForFunction((t) => ![...document.querySelectorAll('.modal-overlay')].some((o) => o.textContent.includes(t)),
    dialogText, { timeout: 5000 });
}

function headerProject(page) {
  return page.locator('.project-display').evaluate((b) => b.firstChild?.textContent ?? '');
}

// Each row: its label (or the rename field's value), the mode it is in and whether it is current.
function rows(page) {
  return dialog(page).locator('.project-option').evaluateAll((list) => list.map((row) => ({
    label: row.querySelector('.project-option-name, .project-delete-label')?.textContent
      ?? row.querySelector('input')?.value ?? '',
    mode: row.firstElementChild?.className ?? '',
    selected: row.classList.contains('selected'),
    buttons: [...row.querySelectorAll('button')].map((b) => b.getAttribute('title') ?? b.textContent),
  })));
}

function row(page, label) {
  return dialog(page).locator('.project-option', { hasText: label });
}

async function waitForRows(page, labels) {
  await page.waitForFunction(([t, want]) => {
    const modal = [...document.querySelectorAll('.modal')].find((m) => m.textContent.includes(t));
    // A row in rename mode never matches: it counts once it shows its label again.
    const got = modal ? [...modal.querySelectorAll('.project-option')].map((r) =>
      r.querySelector('.project-option-name, .project-delete-label')?.textContent ?? null) : null;
    // The rows count once the list is read: a list still being read again shows the old rows.
    return JSON.stringify(got) === JSON.stringify(want) && !modal.querySelector('.project-list[aria-busy]');
  }, [dialogText, labels], { timeout: 5000 });
}

// Creates the project and skips the setup offer that follows when a job has an analysis.
async function createProject(page, name) {
  await dialog(page).getByPlaceholder('New project name…').fill(name);
  await dialog(page).getByRole('button', { name: 'Create', exact: true }).click();
  await closed(page);
  const skip = page.locator('.modal-overlay .setup-modal').getByRole('button', { name: 'Skip', exact: true });
  if (await skip.count()) await skip.click();
  await page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0);
}

// The header names the project at once; its settings follow from the database, and the note
// beside the name says so until they are in use.
async function waitForHeader(page, label) {
  await page.waitForFunction((l) => document.querySelector('.project-display')?.firstChild?.textContent === l &&
    !document.querySelector('.project-status'), label, { timeout: 5000 });
}

async function resMarker(page) {
  return page.locator('#res-marker').isChecked();
}

async function setResMarker(page, on) {
  await page.locator('#res-marker').setChecked(on);
  await page.waitForFunction((v) => document.querySelector('#res-marker')?.checked === v, on);
}

describe('projects', () => {
  let home;
  let app;
  before(() => {
    home = scratchDir('vesk-e2e-projects-');
    mkdirSync(path.join(home, '.config'), { recursive: true });
  });
  after(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  test('the header opens the dialog; Create makes the trimmed name current', async () => {
    app = await openApp(home);
    assert.equal(await headerProject(app.page), 'Default');
    await openDialog(app.page);
    const modal = dialog(app.page);
    assert.equal(await modal.locator('h3').textContent(), 'Project');
    assert.deepEqual(await rows(app.page), []);
    const create = modal.getByRole('button', { name: 'Create', exact: true });
    assert.equal(await create.isDisabled(), true);
    await modal.getByPlaceholder('New project name…').fill('   ');
    assert.equal(await create.isDisabled(), true);
    await createProject(app.page, '  Show A  ');
    await waitForHeader(app.page, 'Show A');

    // A setting changed now is saved for Show A.
    await app.drop([fixture('road')]);
    await waitForReady(app.page, 1);
    assert.equal(await dialog(app.page).count(), 0, 'a named project is current: no prompt');
    assert.equal(await resMarker(app.page), true);
    await setResMarker(app.page, false);
  });

  test('after a restart the last project is current with its settings', async () => {
    await app.close();
    app = await openApp(home);
    assert.equal(await headerProject(app.page), 'Show A');
    await app.drop([fixture('road')]);
    await waitForReady(app.page, 1);
    assert.equal(await resMarker(app.page), false);
  });

  test('create a second project, switch between them', async () => {
    await openDialog(app.page);
    // After the restart the list is read on a worker: the rows count once it has been read.
    await waitForRows(app.page, ['Show A']);
    assert.deepEqual(await rows(app.page), [{
      label: 'Show A', mode: 'project-option-row', selected: true,
      // The name switches to the project; the other buttons sit beside it.
      buttons: ['Show A', 'Reset settings to defaults', 'Rename project', 'Delete project'],
    }]);
    await createProject(app.page, 'Show B');
    await waitForHeader(app.page, 'Show B');
    // A new project keeps the settings in use other than the naming.
    assert.equal(await resMarker(app.page), false);
    await setResMarker(app.page, true);

    await openDialog(app.page);
    await waitForRows(app.page, ['Show A', 'Show B']);
    assert.deepEqual((await rows(app.page)).map((r) => r.selected), [false, true]);
    await row(app.page, 'Show A').locator('.project-option-name').click();
    await closed(app.page);
    await waitForHeader(app.page, 'Show A');
    assert.equal(await resMarker(app.page), false);
  });

  test('rename: Escape cancels, Enter saves', async () => {
    await openDialog(app.page);
    await row(app.page, 'Show B').getByTitle('Rename project').click();
    const field = dialog(app.page).locator('.project-rename-row input');
    await field.waitFor();
    assert.equal(await field.inputValue(), 'Show B');
    await field.fill('Ignored');
    await field.press('Escape');
    await waitForRows(app.page, ['Show A', 'Show B']);

    await row(app.page, 'Show B').getByTitle('Rename project').click();
    await field.waitFor();
    const save = dialog(app.page).getByTitle('Save rename');
    await field.fill('  ');
    await app.page.waitForFunction(() => document.querySelector('[title="Save rename"]')?.disabled === true);
    await field.fill('Show C');
    await field.press('Enter');
    await waitForRows(app.page, ['Show A', 'Show C']);
    assert.equal(await save.count(), 0);
    // Renaming to a name in use ends rename mode and changes nothing.
    await row(app.page, 'Show C').getByTitle('Rename project').click();
    await field.fill('Show A');
    await field.press('Enter');
    await waitForRows(app.page, ['Show A', 'Show C']);
    assert.equal(await dialog(app.page).locator('.project-rename-row').count(), 0);
  });

  test('reset the current project: its settings go back to the defaults', async () => {
    await row(app.page, 'Show A').getByTitle('Reset settings to defaults').click();
    const confirm = row(app.page, 'Reset Show A to defaults?');
    await confirm.waitFor();
    await confirm.getByRole('button', { name: 'Cancel', exact: true }).click();
    await waitForRows(app.page, ['Show A', 'Show C']);
    await row(app.page, 'Show A').getByTitle('Reset settings to defaults').click();
    await confirm.getByRole('button', { name: 'Reset', exact: true }).click();
    await waitForRows(app.page, ['Show A', 'Show C']);
    await app.page.waitForFunction(() => document.querySelector('#res-marker')?.checked === true);
  });

  test('delete: another project, then the current one, which makes Default current', async () => {
    await row(app.page, 'Show C').getByTitle('Delete project').click();
    const confirm = row(app.page, 'Delete Show C?');
    await confirm.waitFor();
    await confirm.getByRole('button', { name: 'Delete', exact: true }).click();
    await waitForRows(app.page, ['Show A']);

    await row(app.page, 'Show A').getByTitle('Delete project').click();
    await row(app.page, 'Delete Show A?').getByRole('button', { name: 'Delete', exact: true }).click();
    await waitForRows(app.page, []);
    await waitForHeader(app.page, 'Default');
    await dialog(app.page).getByRole('button', { name: 'Close', exact: true }).click();
    await closed(app.page);

    await app.close();
    app = await openApp(home);
    assert.equal(await headerProject(app.page), 'Default');
    assert.deepEqual(app.pageErrors, []);
  });
});

describe('project prompt', () => {
  let home;
  let app;
  before(() => {
    home = scratchDir('vesk-e2e-prompt-');
    mkdirSync(path.join(home, '.config'), { recursive: true });
  });
  after(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  test('follows the first analysis in Default, noting media unlike what Default processed', async () => {
    app = await openApp(home);
    const folder = path.join(home, 'CARD');
    cpSync(fixture('road'), folder, { recursive: true });
    await app.drop([folder]);
    await waitForReady(app.page, 1);
    await dialog(app.page).waitFor({ timeout: 5000 });
    const note = 'These files look different from what Default has processed before. Create a new project to keep its naming settings separate.';
    assert.equal(await dialog(app.page).locator('.modal-note').count(), 0);
    await dialog(app.page).getByRole('button', { name: 'Close', exact: true }).click();
    await closed(app.page);

    // Processing in Default remembers what its media look like.
    await app.page.locator('#analysis #process').click();
    await app.page.waitForFunction(() => document.querySelector('#processed .job-card > .chip')?.textContent === 'Done',
      null, { timeout: 60000 });

    await app.drop([fixture('two')]);
    await app.page.waitForFunction(() => document.querySelectorAll('#sources .job-card .chip')[1]?.textContent === 'Ready',
      null, { timeout: 60000 });
    await dialog(app.page).waitFor({ timeout: 5000 });
    assert.equal(await dialog(app.page).locator('.modal-note').textContent(), note);
  });
});
