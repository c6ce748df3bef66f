// A rollback in a real browser while it runs: the Processed card shows how many files are back
// and offers no second Rollback, then reads Rolled back. The undo is slowed per file, as a
// rollback of large camera files is, so that the test can see it under way.
import assert from 'node:assert/strict';
import { cpSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, scratchDir, startApp, waitForReady } from './harness.mjs';

function mediaNames(folder) {
  return readdirSync(folder).filter((name) => name.endsWith('.mxf')).sort();
}

async function waitForCardChip(page, label, timeout = 60000) {
  await page.waitForFunction((l) => document.querySelector('#processed .job-card > .chip')?.textContent === l,
    label, { timeout });
}

describe('rollback progress', () => {
  let app;
  let scratch;
  let folder;
  let original;
  before(async () => {
    scratch = scratchDir('vesk-e2e-undo-progress-');
    folder = path.join(scratch, 'A001_CARD');
    cpSync(fixture('road'), folder, { recursive: true });
    original = mediaNames(folder);
    app = await startApp({ env: { VESK_TEST_FILE_DELAY_MS: '700' } });
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('the card counts the files rolled back, then reads Rolled back', async () => {
    const { page } = app;
    await app.drop([folder]);
    await waitForReady(page, 1);
    await closeProjectPrompt(page);
    await page.waitForSelector('#analysis .rename-row');
    await page.locator('#analysis #process').click();
    await waitForCardChip(page, 'Done');
    assert.notDeepEqual(mediaNames(folder), original);

    await page.locator('#processed .job-card .result-actions button', { hasText: 'Rollback' }).click();
    const confirm = page.locator('.modal-overlay .modal.rollback-confirm');
    await confirm.locator('.confirm-run').first().waitFor({ timeout: 10000 });
    await confirm.getByRole('button', { name: 'Roll Back', exact: true }).click();

    // Under way: a file is back, the others are not yet.
    const files = page.locator('#processed .job-card .undo-progress .undo-files');
    await page.waitForFunction(() => /^Rolling back: [12] \/ 3 files$/.test(
      document.querySelector('#processed .undo-progress .undo-files')?.textContent ?? ''), null, { timeout: 10000 });
    assert.match(await files.textContent(), /^Rolling back: [12] \/ 3 files$/);
    assert.equal(await page.locator('#processed .job-card .result-actions button', { hasText: 'Rollback' }).count(), 0);
    assert.equal(await page.locator('#processed .undo-progress').getAttribute('role'), 'status');
    console.log(`screenshot: ${await app.screenshot('rollback-progress.png')}`);

    await waitForCardChip(page, 'Rolled back');
    assert.equal(await page.locator('#processed .undo-progress').count(), 0);
    assert.deepEqual(mediaNames(folder), original);
    assert.deepEqual(app.pageErrors, []);
  });
});
