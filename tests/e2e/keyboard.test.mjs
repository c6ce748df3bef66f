// The main road with the keyboard alone: Tab to the drop zone and Enter (the folder chooser
// answers), the project prompt kept to itself and closed with Escape, a job card selected with
// Enter, Process pressed with Enter until Done; the project dialog opened from the header, Enter
// in its name field creating a project, Escape inside the rename field cancelling only the rename,
// Escape closing the dialog and handing the focus back. The focus ring is the accent's 2px outline.
import assert from 'node:assert/strict';
import { cpSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fixture, scratchDir, startApp, waitForReady } from './harness.mjs';

const promptText = 'Each project remembers';

function mediaNames(folder) {
  return readdirSync(folder).filter((name) => name.endsWith('.mxf')).sort();
}

// What has the focus: a short description for messages, and where it is.
function focused(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return { what: 'body', inDialog: false, id: '', text: '' };
    const dialogs = document.querySelectorAll('#modals .modal');
    const top = dialogs[dialogs.length - 1];
    return {
      what: `${el.tagName.toLowerCase()}${el.id ? '#' + el.id : ''}.${[...el.classList].join('.')}`,
      inDialog: !!(top && top.contains(el)),
      id: el.id,
      text: (el.getAttribute('aria-label') || el.textContent || el.value || '').trim(),
      title: el.getAttribute('title') ?? '',
    };
  });
}

function activeMatches(page, selector, text) {
  return page.evaluate(([s, t]) => {
    const el = document.activeElement;
    if (!el || !el.matches(s)) return false;
    return t === undefined || el.textContent.includes(t);
  }, [selector, text]);
}

// Presses Tab (or Shift+Tab) until the focused element matches; fails after `limit` presses.
async function tabTo(page, selector, { text, back = false, limit = 60 } = {}) {
  for (let i = 0; i < limit; i++) {
    if (await activeMatches(page, selector, text)) return i;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  if (await activeMatches(page, selector, text)) return limit;
  throw new Error(`Tab never reached ${selector}${text ? ` (${text})` : ''}; focus is on ${(await focused(page)).what}`);
}

// The focused element's outline as the page draws it.
function focusRing(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return { style: style.outlineStyle, width: style.outlineWidth, color: style.outlineColor, offset: style.outlineOffset };
  });
}

const accentRing = { style: 'solid', width: '2px', color: 'rgb(47, 126, 137)' };

function assertRing(ring, where) {
  assert.deepEqual({ style: ring.style, width: ring.width, color: ring.color }, accentRing, where);
}

// Keeps the application's patches from the page until the returned function is called, as a
// window busy elsewhere would: keys pressed meanwhile meet the page as it was.
async function holdPatches(page) {
  await page.evaluate(() => {
    const receive = window.vesk.receive;
    const held = [];
    window.vesk.receive = (text) => { held.push(text); return true; };
    window.__releasePatches = () => {
      window.vesk.receive = receive;
      held.splice(0).forEach((text) => receive(text));
    };
  });
  return () => page.evaluate(() => window.__releasePatches());
}

// The rows of the open project dialog once its list has been read.
async function projectRows(page) {
  await page.waitForFunction(() => {
    const list = document.querySelector('#modals .project-list');
    return list && !list.textContent.includes('Loading projects') && list.querySelector('.project-option');
  });
  return page.$$eval('.project-option .project-option-name', (els) => els.map((el) => el.textContent));
}

function dialogCount(page) {
  return page.locator('#modals .modal-overlay').count();
}

describe('keyboard alone', () => {
  let app;
  let scratch;
  let folderA;
  let folderB;
  let original;

  before(async () => {
    scratch = scratchDir('vesk-e2e-keyboard-');
    folderA = path.join(scratch, 'KB_A');
    folderB = path.join(scratch, 'KB_B');
    cpSync(fixture('road'), folderA, { recursive: true });
    cpSync(fixture('road'), folderB, { recursive: true });
    original = mediaNames(folderA);
    app = await startApp({ pick: [folderA, folderB] });
  });
  after(async () => {
    await app?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  test('Tab reaches the drop zone, which shows the ring; Enter opens the chooser and its folders become jobs', async () => {
    const { page } = app;
    await tabTo(page, '[data-dropzone]');
    assertRing(await focusRing(page), 'drop zone');
    const file = await app.screenshot('keyboard-focus-dropzone.png');
    console.log(`screenshot: ${file}`);

    await page.keyboard.press('Enter');
    await waitForReady(page, 2);
    const titles = await page.$$eval('#sources .job-card .job-title', (els) => els.map((el) => el.textContent));
    assert.deepEqual(titles, ['KB_A', 'KB_B']);
  });

  test('the project prompt takes the focus, keeps Tab inside, and Escape closes it, handing the focus back', async () => {
    const { page } = app;
    const prompt = page.locator('#modals .modal', { hasText: promptText });
    await prompt.waitFor();
    assert.equal(await prompt.getAttribute('role'), 'dialog');
    assert.equal(await prompt.getAttribute('aria-label'), 'Project');
    // It opens on its name field, the one thing there to type into.
    await page.waitForFunction(() => document.activeElement?.getAttribute('placeholder') === 'New project name…');
    // Round the dialog twice each way: the focus never leaves it.
    const stops = await prompt.evaluate((modal) => [...modal.querySelectorAll('button:not([disabled]), input, [tabindex="0"]')].length);
    for (const key of ['Tab', 'Shift+Tab']) {
      for (let i = 0; i < stops * 2 + 1; i++) {
        await page.keyboard.press(key);
        const now = await focused(page);
        assert.ok(now.inDialog, `${key} ${i + 1}: focus left the dialog for ${now.what}`);
      }
    }
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelectorAll('#modals .modal-overlay').length === 0);
    await page.waitForFunction(() => document.activeElement?.hasAttribute('data-dropzone'));
  });

  test('Tab reaches a job card, which shows the ring; Enter selects it', async () => {
    const { page } = app;
    // The last job added is selected; the first is not.
    assert.equal(await page.locator('#sources .job-card.selected .job-title').textContent(), 'KB_B');
    await tabTo(page, '#sources .job-card .job-select', { text: 'KB_A' });
    assertRing(await focusRing(page), 'job card');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#sources .job-card.selected .job-title')?.textContent === 'KB_A');
    assert.equal(await page.locator('#sources .job-card', { hasText: 'KB_A' }).locator('.job-select').getAttribute('aria-pressed'), 'true');
    assert.equal(await page.locator('#analysis .job-heading b').textContent(), 'KB_A');
    // Space does the same.
    await tabTo(page, '#sources .job-card .job-select', { text: 'KB_B' });
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.querySelector('#sources .job-card.selected .job-title')?.textContent === 'KB_B');
    await tabTo(page, '#sources .job-card .job-select', { text: 'KB_A', back: true });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#sources .job-card.selected .job-title')?.textContent === 'KB_A');
  });

  test('Tab reaches Process; Enter runs it to Done and the files carry their new names', async () => {
    const { page } = app;
    await tabTo(page, '#process');
    assertRing(await focusRing(page), 'Process');
    const file = await app.screenshot('keyboard-focus-process.png');
    console.log(`screenshot: ${file}`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#processed .job-card > .chip')?.textContent === 'Done',
      undefined, { timeout: 60000 });
    assert.equal(await page.locator('#processed .job-card .job-title').textContent(), 'KB_A');
    const renamed = mediaNames(folderA);
    assert.equal(renamed.length, original.length);
    assert.notDeepEqual(renamed, original);
    assert.deepEqual(mediaNames(folderB), original);
  });

  test('the project dialog from the header: Enter in its name field creates, also before the window has answered the typing; Escape skips the setup offer', async () => {
    const { page } = app;
    await tabTo(page, '.project-display');
    assertRing(await focusRing(page), 'project button');
    await page.keyboard.press('Enter');
    await page.locator('#modals .modal', { hasText: promptText }).waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute('placeholder') === 'New project name…');
    assertRing(await focusRing(page), 'name field');
    // Create is still disabled on the page when Enter comes: the answer that enables it is held.
    const release = await holdPatches(page);
    await page.keyboard.type('KB Show');
    assert.equal(await page.locator('#modals .project-new button').isDisabled(), true);
    await page.keyboard.press('Enter');
    await release();
    await page.waitForFunction(() => document.querySelector('.project-display')?.textContent.startsWith('KB Show'));
    // Creating offers the setup dialog, which opens on its Continue; Escape is its Skip.
    const setup = page.locator('#modals .setup-modal');
    await setup.waitFor();
    await page.waitForFunction(() => document.activeElement?.textContent === 'Continue');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelectorAll('#modals .modal-overlay').length === 0);
    await page.waitForFunction(() => document.activeElement?.classList.contains('project-display'));
  });

  test('inside the project dialog Escape first ends the rename, then closes the dialog', async () => {
    const { page } = app;
    await page.keyboard.press('Enter');  // the project button still has the focus
    const dialog = page.locator('#modals .modal', { hasText: promptText });
    await dialog.waitFor();
    // The dialog opens before its list is read; its rows come with the answer.
    assert.deepEqual(await projectRows(page), ['Default', 'KB Show']);
    // The row's rename button, then Enter: the rename field appears with the focus.
    await tabTo(page, '.project-option button[title="Rename project"]', { back: true });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.closest('.project-rename-row') && document.activeElement.tagName === 'INPUT');
    assert.equal(await page.evaluate(() => document.activeElement.value), 'KB Show');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.project-rename-row'));
    assert.equal(await dialogCount(page), 1, 'Escape in the rename field closed the dialog too');
    assert.ok((await focused(page)).inDialog);

    // A delete question takes the focus on its Cancel; Escape answers it and keeps the dialog.
    await tabTo(page, '.project-option button[title="Delete project"]', { back: true });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.closest('.project-delete-row') && document.activeElement.textContent === 'Cancel');
    assertRing(await focusRing(page), 'Cancel of the delete question');
    console.log(`screenshot: ${await app.screenshot('keyboard-focus-dialog.png')}`);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.project-delete-row'));
    assert.equal(await dialogCount(page), 1);
    assert.deepEqual(await page.$$eval('.project-option .project-option-name', (els) => els.map((el) => el.textContent)),
      ['Default', 'KB Show']);

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelectorAll('#modals .modal-overlay').length === 0);
    await page.waitForFunction(() => document.activeElement?.classList.contains('project-display'));
  });

  test('the wizard by keyboard: Enter on a role button cycles it and keeps the focus there; Escape skips', async () => {
    const { page } = app;
    await tabTo(page, '#sources .job-card .job-select', { text: 'KB_B' });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#sources .job-card.selected .job-title')?.textContent === 'KB_B');
    await tabTo(page, '#naming-mode');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => !document.querySelector('button[title="Naming convention wizard"]').disabled);
    await tabTo(page, 'button[title="Naming convention wizard"]', { back: true });
    await page.keyboard.press('Enter');
    const wizard = page.locator('#modals .wizard-modal');
    await wizard.waitFor();
    // No field to type into: the dialog opens on OK.
    await page.waitForFunction(() => document.activeElement?.id === 'wizard-ok');

    await tabTo(page, '.wizard-segment button', { back: true });
    const first = await page.evaluate(() => [...document.querySelectorAll('.wizard-segment button')].indexOf(document.activeElement));
    const roles = [];
    for (let i = 0; i < 3; i++) {
      const label = await page.evaluate(() => document.activeElement.textContent);
      await page.keyboard.press('Enter');
      await page.waitForFunction(([index, old]) => document.querySelectorAll('.wizard-segment button')[index]?.textContent !== old,
        [first, label]);
      // The button was replaced (its role is in its key); its successor has the focus, so the
      // next Enter cycles again instead of pressing OK.
      const now = await page.evaluate(() => ({
        index: [...document.querySelectorAll('.wizard-segment button')].indexOf(document.activeElement),
        label: document.activeElement.textContent,
      }));
      assert.equal(now.index, first, `after Enter ${i + 1} the focus is on ${JSON.stringify(now)}`);
      roles.push(now.label);
    }
    assert.equal(new Set(roles).size, 3, `three different roles: ${roles}`);
    assert.equal(await wizard.count(), 1);

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.querySelectorAll('#modals .modal-overlay').length === 0);
    await page.waitForFunction(() => document.activeElement?.getAttribute('title') === 'Naming convention wizard');
  });

  test('no page errors', () => {
    assert.deepEqual(app.pageErrors.map(String), []);
  });
});
