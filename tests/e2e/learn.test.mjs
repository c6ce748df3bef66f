// The learn dialog in the browser: two cameras' audio channels labelled page by page, one camera
// given a key of its own, and the labels then appearing in the proposed names ("…_BOOM_A02.mxf").
import assert from 'node:assert/strict';
import { cpSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, makeMedia, scratchDir, startApp, waitForReady } from './harness.mjs';

const learnButton = '#header .header-btn[title="Learn audio channel labels"]';
const dialog = '.modal-overlay .modal-learn';

// The proposed names of the Analysis column, in plan order.
function newNames(page) {
  return page.$$eval('#analysis .rename-row .new-name', (cells) => cells.map((cell) => cell.textContent));
}

// What follows the package name and its resolution marker in the names of one package, sorted.
function trackParts(names, packageName) {
  const prefix = new RegExp(`^${packageName}(_Hi|_Lo)?_`);
  return names.filter((n) => prefix.test(n)).map((n) => n.replace(prefix, '')).sort();
}

async function pageState(page) {
  return page.$eval(dialog, (modal) => ({
    progress: modal.querySelector('.modal-learn-progress-label')?.textContent,
    width: modal.querySelector('.modal-learn-progress-fill')?.style.width,
    detected: modal.querySelector('.learn-hint')?.textContent,
    key: modal.querySelector('.learn-field input')?.value,
    channels: [...modal.querySelectorAll('.learn-channel-row')].map((row) => [
      row.querySelector('.learn-channel-id').textContent,
      row.querySelector('input').value,
    ]),
    buttons: [...modal.querySelectorAll('.modal-actions button')].map((b) => `${b.textContent}${b.disabled ? ' (disabled)' : ''}`),
    useLabels: modal.querySelector('.learn-toggle input').checked,
  }));
}

describe('learn dialog', () => {
  let app;
  let root;
  let folder;
  before(async () => {
    root = scratchDir('vesk-e2e-learn-');
    folder = path.join(root, 'TWO_CAMERAS');
    // Camera C003 (road/: a video and audio A01, A02) and camera B001 (audio A01, A02 only).
    cpSync(fixture('road'), folder, { recursive: true });
    await makeMedia(folder, 'A001_B001_0315_11h00m00s', 'CLIPB001_', ['-V']);
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  test('labels learned for two cameras name their audio files', async () => {
    const { page } = app;
    await app.drop([folder]);
    await waitForReady(page, 1);
    await closeProjectPrompt(page);
    const before = await newNames(page);
    assert.deepEqual(trackParts(before, 'A001_C003_0314_10h22m33s'), ['A01.mxf', 'A02.mxf', 'V01.mxf'], before.join('\n'));
    assert.deepEqual(trackParts(before, 'A001_B001_0315_11h00m00s'), ['A01.mxf', 'A02.mxf'], before.join('\n'));

    await page.locator(learnButton).click();
    await page.locator(dialog).waitFor();
    assert.deepEqual(await pageState(page), {
      progress: 'Camera 1 of 2',
      width: '50%',
      detected: 'Auto-detected: B001',
      key: 'B001',
      channels: [['A01', ''], ['A02', '']],
      buttons: ['Previous (disabled)', 'Next camera', 'Cancel'],
      useLabels: false,
    });
    await page.locator(`${dialog} .learn-channel-row`).nth(1).locator('input').fill('LAV');
    await page.locator(dialog).getByRole('button', { name: 'Next camera' }).click();
    await page.waitForFunction((d) => document.querySelector(`${d} .modal-learn-progress-label`)?.textContent === 'Camera 2 of 2', dialog);

    await page.locator(`${dialog} .learn-field input`).fill('CamA');
    await page.locator(`${dialog} .learn-channel-row`).nth(1).locator('input').fill('  BOOM ');
    await page.locator(`${dialog} .learn-toggle input`).check();
    await page.waitForFunction((d) => document.querySelector(`${d} .learn-toggle input`)?.checked, dialog);
    const second = await pageState(page);
    assert.equal(second.detected, 'Auto-detected: C003');
    assert.equal(second.width, '100%');
    assert.deepEqual(second.buttons, ['Previous', 'Apply', 'Cancel']);
    await app.screenshot('learn-dialog.png');

    // Back and forth keeps what was typed on each page.
    await page.locator(dialog).getByRole('button', { name: 'Previous' }).click();
    await page.waitForFunction((d) => document.querySelector(`${d} .learn-hint`)?.textContent === 'Auto-detected: B001', dialog);
    assert.deepEqual((await pageState(page)).channels, [['A01', ''], ['A02', 'LAV']]);
    await page.locator(dialog).getByRole('button', { name: 'Next camera' }).click();
    await page.locator(dialog).getByRole('button', { name: 'Apply' }).click();
    await page.waitForFunction(() => !document.querySelector('.modal-overlay'));

    await page.waitForFunction(() => [...document.querySelectorAll('#analysis .new-name')].some((n) => n.textContent.includes('BOOM_A02')));
    const after = await newNames(page);
    // C003's labels were stored under its key CamA and still reach its files; A01 had none.
    assert.deepEqual(trackParts(after, 'A001_C003_0314_10h22m33s'), ['A01.mxf', 'BOOM_A02.mxf', 'V01.mxf'], after.join('\n'));
    assert.deepEqual(trackParts(after, 'A001_B001_0315_11h00m00s'), ['A01.mxf', 'LAV_A02.mxf'], after.join('\n'));
    assert.equal(await page.locator('#use-audio-labels').isChecked(), true);

    // Opening it again starts from what was learned: the key and the labels.
    await page.locator(learnButton).click();
    await page.locator(dialog).waitFor();
    await page.locator(dialog).getByRole('button', { name: 'Next camera' }).click();
    await page.waitForFunction((d) => document.querySelector(`${d} .learn-hint`)?.textContent === 'Auto-detected: C003', dialog);
    const reopened = await pageState(page);
    assert.equal(reopened.key, 'CamA');
    assert.deepEqual(reopened.channels, [['A01', ''], ['A02', 'BOOM']]);
    assert.equal(reopened.useLabels, true);
    await page.locator(dialog).getByRole('button', { name: 'Cancel' }).click();
    await page.waitForFunction(() => !document.querySelector('.modal-overlay'));
    assert.deepEqual(app.pageErrors, []);
  });
});
