// Text from media files and folder names is shown as text, never run as markup or script.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, jobCards, makeMedia, scratchDir, startApp, waitForLive, waitForReady } from './harness.mjs';

const hostilePackage = '"><img src=x onerror=alert(1)>';
const hostileFolder = '"><svg onload=alert(2)><!--';

describe('escaping', () => {
  let app;
  let root;
  let folder;
  before(async () => {
    root = scratchDir('vesk-e2e-escape-');
    folder = await makeMedia(path.join(root, hostileFolder), hostilePackage, 'ESC_', ['-a', '1']);
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(root, { recursive: true, force: true });
  });

  async function assertNothingInjected(page) {
    assert.equal(await page.locator('img[src="x"], svg[onload], [onerror]').count(), 0);
    assert.deepEqual(app.pageErrors.map(String), []);
  }

  test('a hostile folder name is the job title, as text', async () => {
    await app.drop([folder]);
    await waitForReady(app.page, 1);
    await closeProjectPrompt(app.page);
    const [card] = await jobCards(app.page);
    assert.equal(card.title, hostileFolder);
    assert.equal(card.sub, '2 files');
    await assertNothingInjected(app.page);
  });

  test('the same holds for the document the host serves with the job already in it', async () => {
    await app.page.reload();
    await waitForLive(app.page);
    const [card] = await jobCards(app.page);
    assert.equal(card.title, hostileFolder);
    await assertNothingInjected(app.page);
  });

  test('a hostile package name is shown as text in the Analysis column', async () => {
    await app.page.locator('#sources .job-card').click();
    const name = app.page.locator('#analysis .package-name').first();
    await name.waitFor({ timeout: 5000 });
    assert.equal(await name.textContent(), hostilePackage);
    await assertNothingInjected(app.page);
  });
});
