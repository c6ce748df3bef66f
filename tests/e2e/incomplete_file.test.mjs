// A copy that stopped half-way, in a real browser: its row in the Analysis column warns with the
// reason the analysis found, and Process still renames it with its neighbours.
import assert from 'node:assert/strict';
import { cpSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, scratchDir, startApp, waitForReady } from './harness.mjs';

function mediaNames(folder) {
  return readdirSync(folder).filter((name) => name.endsWith('.mxf')).sort();
}

describe('incomplete file', () => {
  let app;
  let scratch;
  let folder;
  let truncated;
  before(async () => {
    scratch = scratchDir('vesk-e2e-incomplete-');
    folder = path.join(scratch, 'A001_CARD');
    cpSync(fixture('two'), folder, { recursive: true });
    truncated = mediaNames(folder)[0];
    const bytes = readFileSync(path.join(folder, truncated));
    writeFileSync(path.join(folder, truncated), bytes.subarray(0, Math.floor(bytes.length / 2)));
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  test('the row of the cut-off file warns with the reason, and Process renames it all the same', async () => {
    const { page } = app;
    await app.drop([folder]);
    await waitForReady(page, 1);
    await closeProjectPrompt(page);
    await page.waitForSelector('#analysis .rename-row .incomplete-warning');
    const rows = await page.$$eval('#analysis .rename-row', (list) => list.map((row) => ({
      old: row.querySelector('.old-name')?.textContent ?? '',
      name: row.querySelector('.new-name')?.textContent ?? '',
      warning: row.querySelector('.incomplete-warning')?.textContent ?? null,
      tooltip: row.querySelector('.incomplete-warning')?.getAttribute('title') ?? null,
    })));
    const warned = rows.filter((row) => row.warning !== null);
    assert.equal(warned.length, 1, JSON.stringify(rows));
    assert.equal(warned[0].old, truncated);
    assert.equal(warned[0].warning, '⚠ the file ends without its random index pack');
    assert.equal(warned[0].tooltip, 'Incomplete file: the file ends without its random index pack');
    assert.notEqual(warned[0].name, '');
    console.log(`screenshot: ${await app.screenshot('incomplete-file-row.png')}`);

    // The cut-off file's essence does not count as present: its package is reported as missing
    // one, and the user acknowledges that before processing.
    const packages = page.locator('.modal-overlay .modal', { hasText: 'Incomplete packages' });
    await packages.waitFor({ timeout: 10000 });
    await packages.getByRole('button', { name: 'OK', exact: true }).click();
    await packages.waitFor({ state: 'detached', timeout: 10000 });
    assert.equal(await page.locator('#analysis #process').isDisabled(), false);
    await page.locator('#analysis #process').click();
    await page.waitForFunction(() => document.querySelector('#processed .job-card > .chip')?.textContent === 'Done',
      null, { timeout: 60000 });
    const names = mediaNames(folder);
    assert.ok(names.includes(warned[0].name), JSON.stringify(names));
    assert.ok(!names.includes(truncated), JSON.stringify(names));
    assert.deepEqual(app.pageErrors, []);
  });
});
