// Modal dialogs stack in one fixed order, and a dialog held back appears once those above it close.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fixture, jobCards, scratchDir, startApp, waitForReady } from './harness.mjs';

const slashTitle = "'/' found in package name";
const rollbackTitle = 'Vesk rename history found';
const projectText = 'Each project remembers its naming settings';

// The dialogs drawn, in document order, by a text each one shows.
function drawnDialogs(page) {
  return page.$$eval('.modal-overlay', (overlays, known) => overlays.map((overlay) => {
    const text = overlay.textContent;
    return Object.entries(known).find(([, marker]) => text.includes(marker))?.[0] ?? 'other';
  }), { slash: slashTitle, rollback: rollbackTitle, project: projectText });
}

// The dialog that receives a click in the middle of the window.
function topmostDialog(page) {
  return page.evaluate((rollback) => {
    const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    const overlay = hit?.closest('.modal-overlay');
    return overlay ? (overlay.textContent.includes(rollback) ? 'rollback' : 'other') : null;
  }, rollbackTitle);
}

// A folder whose rollback file records one rename run, made with the command-line tool.
function renamedFolder(root) {
  const folder = path.join(root, 'renamed');
  cpSync(fixture('mixed/hires'), folder, { recursive: true });
  const run = spawnSync(process.env.VESK_CLI, ['rename', folder], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr + run.stdout);
  return folder;
}

describe('modal stacking', () => {
  let app;
  let root;
  before(async () => {
    root = scratchDir('vesk-e2e-modals-');
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('the slash dialog holds back the project prompt until a later analysis', async () => {
    await app.drop([fixture('slash')]);
    await waitForReady(app.page, 1);
    await app.page.locator('.modal-overlay').first().waitFor({ timeout: 5000 });
    assert.deepEqual(await drawnDialogs(app.page), ['slash']);

    await app.page.locator('.modal-overlay .modal').getByRole('button', { name: 'OK', exact: true }).click();
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });

    // The prompt stayed pending; the next analysis in the default project offers it.
    await app.drop([fixture('card')]);
    await waitForReady(app.page, 2);
    assert.deepEqual(await drawnDialogs(app.page), ['project']);
    await app.page.locator('.modal-overlay .modal').getByRole('button', { name: 'Close', exact: true }).click();
    await app.page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 5000 });
  });

  test('slash and rollback dialogs are both drawn, the rollback dialog above', async () => {
    const renamed = renamedFolder(root);
    await app.drop([renamed, fixture('slash')]);
    await app.page.waitForFunction(() => {
      const chips = [...document.querySelectorAll('#sources .job-card .chip')].map((chip) => chip.textContent);
      return chips.includes('Rollback file found') && chips.filter((c) => c === 'Ready').length === 3;
    }, null, { timeout: 20000 });
    assert.deepEqual(await drawnDialogs(app.page), ['slash', 'rollback']);
    assert.equal(await topmostDialog(app.page), 'rollback');
    const cards = await jobCards(app.page);
    assert.equal(cards.find((c) => c.title === 'renamed').classes.includes('analyzing'), true);
  });
});
