// The header's Wizard and Learn buttons: enabled only for a selected, analysed, ready job
// (Wizard also only in the "variables" naming mode).
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, copyClip, fixture, scratchDir, startApp, waitForReady } from './harness.mjs';

const wizard = '#header .header-btn[title="Naming convention wizard"]';
const learn = '#header .header-btn[title="Learn audio channel labels"]';

function buttons(page) {
  return page.evaluate(([w, l]) => ({
    wizard: document.querySelector(w)?.disabled,
    learn: document.querySelector(l)?.disabled,
  }), [wizard, learn]);
}

describe('header buttons', () => {
  let app;
  let large;
  before(async () => {
    large = copyClip(fixture('card'), path.join(scratchDir('vesk-e2e-header-'), 'BIG'), 450);
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(path.dirname(large), { recursive: true, force: true });
  });

  test('with no job both are disabled and both are labelled', async () => {
    assert.deepEqual(await buttons(app.page), { wizard: true, learn: true });
    assert.equal((await app.page.locator(wizard).textContent()).includes('Wizard'), true);
    assert.equal((await app.page.locator(learn).textContent()).includes('Learn'), true);
    assert.equal(await app.page.locator('#header .project-display').innerText().then((t) => t.split('\n')[0].trim()), 'Default');
  });

  test('while the selected job is analysing both are disabled; once it is Ready in package-name mode only Learn is', async () => {
    // Record the buttons together with the selected card's chip at every change of the page.
    await app.page.evaluate(([w, l]) => {
      window.__headerLog = [];
      const snapshot = () => {
        const chip = document.querySelector('#sources .job-card.selected .chip')?.textContent ?? null;
        window.__headerLog.push({ chip, wizard: document.querySelector(w).disabled, learn: document.querySelector(l).disabled });
      };
      new MutationObserver(snapshot).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    }, [wizard, learn]);
    await app.drop([large]);
    await waitForReady(app.page, 1, 120000);
    const log = await app.page.evaluate(() => window.__headerLog);
    const analysing = log.filter((entry) => entry.chip?.startsWith('Analyzing'));
    assert.ok(analysing.length > 0, 'the analysing state was never shown');
    for (const entry of analysing) assert.deepEqual([entry.wizard, entry.learn], [true, true], JSON.stringify(entry));
    await closeProjectPrompt(app.page);
    assert.deepEqual(await buttons(app.page), { wizard: true, learn: false });
  });

  test('a job that is not selected does not enable them', async () => {
    await app.page.locator('#sources .job-card .job-remove').click();
    await app.page.waitForFunction(() => document.querySelectorAll('#sources .job-card').length === 0);
    assert.deepEqual(await buttons(app.page), { wizard: true, learn: true });
  });

  test('disabled buttons show the not-allowed cursor at reduced opacity and send nothing', async () => {
    const style = await app.page.locator(learn).evaluate((el) => {
      const s = getComputedStyle(el);
      return { cursor: s.cursor, opacity: Number(s.opacity) };
    });
    assert.deepEqual(style, { cursor: 'not-allowed', opacity: 0.4 });
    const before = await app.page.locator('#header').innerHTML();
    await app.page.locator(learn).click({ force: true });
    await app.page.waitForTimeout(300);
    assert.equal(await app.page.locator('.modal-overlay').count(), 0, 'no dialog opened');
    assert.equal(await app.page.locator('#header').innerHTML(), before);
  });

  test('in variables mode a selected Ready job enables both', async () => {
    await app.drop([fixture('card')]);
    await waitForReady(app.page, 1);
    await closeProjectPrompt(app.page);
    // The Naming select is the settings bar's first control.
    await app.page.locator('#analysis .settings-bar select').first().selectOption('variables', { timeout: 5000 });
    await app.page.waitForFunction((w) => !document.querySelector(w).disabled, wizard, { timeout: 5000 });
    assert.deepEqual(await buttons(app.page), { wizard: false, learn: false });
  });
});
