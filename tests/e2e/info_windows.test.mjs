// The About and the keyboard-shortcuts windows: each opens from its header button, the shortcuts
// also with Ctrl+?, both are drawn on the window's dark panel, and Escape and Enter close them
// with the focus back where it was.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

const aboutButton = '#header button[aria-label="About Vesk"]';
const shortcutsButton = '#header button[aria-label="Keyboard shortcuts"]';

function dialog(page, title) {
  return page.getByRole('dialog', { name: title, exact: true });
}

async function waitForNoDialog(page) {
  await page.waitForFunction(() => document.querySelectorAll('.modal-overlay').length === 0, null, { timeout: 10000 });
}

// The relative luminance of the dialog box's background, 0 (black) to 1 (white).
function backgroundLuminance(locator) {
  return locator.evaluate((element) => {
    const [r, g, b, alpha = 1] = getComputedStyle(element).backgroundColor.match(/[\d.]+/g).map(Number);
    if (alpha === 0) return Infinity;  // a box with no panel of its own is not a dark one
    const linear = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  });
}

describe('About and keyboard-shortcuts windows', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { await app?.close(); });

  test('the About button opens the version, licence and credits; Escape closes it', async () => {
    const page = app.page;
    await page.locator(aboutButton).click();
    const about = dialog(page, 'About Vesk');
    await about.waitFor({ timeout: 5000 });
    assert.match(await about.innerText(), /Version \d+\.\d+/);
    await about.getByText('All rights reserved', { exact: false }).waitFor();
    await about.getByText('idiomorph').waitFor();
    assert.ok(await backgroundLuminance(about) < 0.1, 'the About window is drawn light');
    await page.keyboard.press('Escape');
    await waitForNoDialog(page);
  });

  test('the shortcuts button and Ctrl+? open the list of keys; Enter closes it and the focus goes back', async () => {
    const page = app.page;
    await page.locator(shortcutsButton).click();
    const shortcuts = dialog(page, 'Keyboard shortcuts');
    await shortcuts.waitFor({ timeout: 5000 });
    await shortcuts.locator('kbd', { hasText: 'Ctrl+?' }).waitFor();
    assert.deepEqual(await shortcuts.locator('h4').allInnerTexts().then((t) => t.map((s) => s.toLowerCase())),
      ['window', 'dialogs', 'projects']);
    assert.ok(await backgroundLuminance(shortcuts) < 0.1, 'the shortcuts window is drawn light');
    await page.keyboard.press('Enter');
    await waitForNoDialog(page);
    await page.waitForFunction((selector) => document.activeElement === document.querySelector(selector),
      shortcutsButton, { timeout: 5000 });

    await page.keyboard.press('Control+?');
    await shortcuts.waitFor({ timeout: 5000 });
    // While a dialog is open the key does not open a second one above it.
    await page.keyboard.press('Control+?');
    assert.equal(await page.locator('.modal-overlay').count(), 1);
    await page.keyboard.press('Escape');
    await waitForNoDialog(page);
  });
});
