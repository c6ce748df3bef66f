// The Jobs column in a real browser: drops, chips counting up to "Ready", selecting, removing,
// the folder chooser and the empty states.
import assert from 'node:assert/strict';
import { chmodSync, linkSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  chipLog, closeProjectPrompt, fixture, jobCards, recordChips, scratchDir, startApp, waitForReady,
} from './harness.mjs';

const noJobs = 'No jobs yet.\nDrop a folder of MXF media to get started.';
const nothingToAnalyse = 'Nothing to analyse yet.\nDrop a folder in the Jobs column — its package groups and proposed new names will appear here.';

describe('jobs column', () => {
  let app;
  before(async () => { app = await startApp(); });
  after(async () => { await app?.close(); });

  test('starts with both empty states', async () => {
    assert.equal(await app.page.locator('#sources .analysis-empty').textContent(), noJobs);
    assert.equal(await app.page.locator('#analysis .analysis-empty').textContent(), nothingToAnalyse);
    // The line break is shown, not folded into a space.
    const box = await app.page.locator('#sources .analysis-empty').boundingBox();
    assert.ok(box.height > 30, `two lines expected, box is ${box.height}px high`);
  });

  test('three folders dropped at once become three jobs in drop order, each counting up to Ready', async () => {
    await recordChips(app.page);
    await app.drop([fixture('card'), fixture('card10'), fixture('two')]);
    await waitForReady(app.page, 3);
    const cards = await jobCards(app.page);
    assert.deepEqual(cards.map((c) => c.title), ['card', 'card10', 'two']);
    assert.deepEqual(cards.map((c) => c.sub), ['3 files', '2 files', '4 files']);
    // The last one dropped is selected; a selected ready card carries exactly these classes.
    assert.deepEqual(cards.map((c) => c.classes.includes('selected')), [false, false, true]);
    assert.deepEqual([...cards[2].classes].sort(), ['job-card', 'ready', 'selectable', 'selected']);
    assert.ok(cards.every((c) => c.removable));
    assert.equal(await app.page.locator('#sources .analysis-empty').count(), 0);

    const expected = { card: 3, card10: 2, two: 4 };
    const log = await chipLog(app.page);
    for (const card of cards) {
      const labels = log[card.id] ?? [];
      assert.equal(labels.at(-1), 'Ready', `${card.title}: ${labels}`);
      // Every label shown before Ready is an "Analyzing done/total" step, counting up.
      let previous = -1;
      for (const label of labels.slice(0, -1)) {
        const match = /^Analyzing (\d+)\/(\d+)$/.exec(label);
        assert.ok(match, `${card.title}: unexpected chip ${label}`);
        const [done, total] = [Number(match[1]), Number(match[2])];
        assert.ok(total === 0 || total === expected[card.title], `${card.title}: ${label}`);
        assert.ok(done > previous || (done === 0 && previous === 0), `${card.title}: ${labels}`);
        previous = done;
      }
    }
    await closeProjectPrompt(app.page);
    const file = await app.screenshot('main-window-jobs.png');
    console.log(`screenshot: ${file}`);
  });

  test('clicking a card selects it and only it', async () => {
    await app.page.locator('#sources .job-card', { hasText: 'card10' }).click();
    await app.page.waitForFunction(() => document.querySelector('#sources .job-card.selected .job-title')?.textContent === 'card10');
    const cards = await jobCards(app.page);
    assert.deepEqual(cards.map((c) => c.classes.includes('selected')), [false, true, false]);
  });

  test('the remove button removes that job only, selects nothing, and never selects its card', async () => {
    // Removing an unselected card keeps the selection.
    await app.page.locator('#sources .job-card', { hasText: 'two' }).locator('.job-remove').click();
    await app.page.waitForFunction(() => document.querySelectorAll('#sources .job-card').length === 2);
    let cards = await jobCards(app.page);
    assert.deepEqual(cards.map((c) => c.title), ['card', 'card10']);
    assert.deepEqual(cards.map((c) => c.classes.includes('selected')), [false, true]);

    // Removing the selected card leaves nothing selected and the Analysis column empty.
    await app.page.locator('#sources .job-card', { hasText: 'card10' }).locator('.job-remove').click();
    await app.page.waitForFunction(() => document.querySelectorAll('#sources .job-card').length === 1);
    cards = await jobCards(app.page);
    assert.deepEqual(cards.map((c) => c.title), ['card']);
    assert.equal(cards[0].classes.includes('selected'), false);
    assert.equal(await app.page.locator('#analysis .analysis-empty').textContent(), nothingToAnalyse);

    await app.page.locator('#sources .job-card .job-remove').click();
    await app.page.locator('#sources .analysis-empty').waitFor();
    assert.equal(await app.page.locator('#sources .analysis-empty').textContent(), noJobs);
  });

  test('a card keeps its element while the list around it changes', async () => {
    await app.drop([fixture('card'), fixture('two')]);
    await waitForReady(app.page, 2);
    await closeProjectPrompt(app.page);
    const handle = await app.page.locator('#sources .job-card', { hasText: 'two' }).elementHandle();
    await app.page.locator('#sources .job-card', { hasText: 'card' }).first().locator('.job-remove').click();
    await app.page.waitForFunction(() => document.querySelectorAll('#sources .job-card').length === 1);
    assert.equal(await handle.evaluate((el) => el.isConnected && el.querySelector('.job-title').textContent), 'two');
  });

  test('a folder without media says so; a missing path, a file and an unreadable folder show the system\'s words and the path', async () => {
    const empty = scratchDir('vesk-e2e-empty-');
    const missing = path.join(empty, 'not-there');
    const file = path.join(empty, 'notes.txt');
    const locked = path.join(empty, 'locked');
    writeFileSync(file, 'x');
    mkdirSync(locked);
    chmodSync(locked, 0o000);
    const asRoot = process.getuid?.() === 0;  // root reads any folder: no error to show then
    try {
      await app.drop([empty, missing, file, locked]);
      await app.page.waitForFunction(() => {
        const chips = [...document.querySelectorAll('#sources .job-card .chip')].slice(1);
        return chips.length === 4 && chips.every((c) => ['No media', 'Failed'].includes(c.textContent));
      }, null, { timeout: 30000 });
      const cards = await app.page.$$eval('#sources .job-card', (list) => list.slice(1).map((card) => ({
        sub: card.querySelector('.job-sub')?.textContent ?? '',
        chip: card.querySelector('.chip')?.textContent ?? '',
        error: card.querySelector('.job-error')?.textContent ?? null,
      })));
      assert.deepEqual(cards[0], { sub: 'No MXF media files in this folder', chip: 'No media', error: null });
      assert.equal(cards[1].chip, 'Failed');
      assert.match(cards[1].error, new RegExp(`^${missing.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}: No such file or directory`));
      assert.equal(cards[2].error, `${file}: Not a folder`);
      if (asRoot) {
        assert.equal(cards[3].sub, 'No MXF media files in this folder');
        assert.equal(cards[3].chip, 'No media');
      } else {
        assert.match(cards[3].error, /locked: Permission denied/);
      }
      console.log(`screenshot: ${await app.screenshot('sources-path-errors.png')}`);
      await closeProjectPrompt(app.page);
      // Nothing to process there, and the window says so.
      await app.page.locator('#sources .job-card').nth(1).locator('.job-select').click();
      await app.page.waitForFunction(() => document.querySelector('#analysis .action-bar .summary-line')?.textContent ===
        'no MXF media files in this folder', null, { timeout: 5000 });
      assert.equal(await app.page.locator('#analysis #process').isDisabled(), true);
    } finally {
      chmodSync(locked, 0o755);
      rmSync(empty, { recursive: true, force: true });
    }
  });

  test('no page errors', () => {
    assert.deepEqual(app.pageErrors.map(String), []);
  });
});

const LARGE = 20000;

// Hard links of one fixture clip under distinct, valid camera file names.
function linkClip(sourceDir, outDir, links) {
  mkdirSync(outDir, { recursive: true });
  const files = readdirSync(sourceDir).filter((name) => name.endsWith('.mxf')).sort();
  for (let made = 0; made < links; made++) {
    const name = files[made % files.length];
    const id = (0x10000000 + made).toString(16).toUpperCase();
    linkSync(path.join(sourceDir, name), path.join(outDir, name.replace(/\.[0-9A-F]{8}\.mxf$/, `.${id}.mxf`)));
  }
  return outDir;
}

describe('a large folder', () => {
  let app;
  let folder;
  before(async () => {
    // Hard links: enough files that the headers, read several at a time, take many frames.
    folder = linkClip(fixture('card'), path.join(scratchDir('vesk-e2e-large-'), `CARD_${LARGE}`), LARGE);
    app = await startApp();
  });
  after(async () => {
    await app?.close();
    rmSync(path.dirname(folder), { recursive: true, force: true });
  });

  test('its chip counts up through Analyzing n/N to Ready, and the card shows N files', async () => {
    await recordChips(app.page);
    await app.drop([folder]);
    await waitForReady(app.page, 1, 120000);
    const [card] = await jobCards(app.page);
    assert.equal(card.sub, `${LARGE} files`);
    const labels = (await chipLog(app.page))[card.id];
    const counts = labels.slice(0, -1).map((label) => Number(new RegExp(`^Analyzing (\\d+)/(?:0|${LARGE})$`).exec(label)?.[1]));
    assert.ok(counts.every((n) => Number.isInteger(n)), `labels: ${labels}`);
    assert.ok(counts.some((n) => n > 0 && n < LARGE), `no intermediate count was shown: ${labels}`);
    assert.deepEqual([...counts].sort((a, b) => a - b), counts, 'counts go up');
  });
});

describe('the folder chooser', () => {
  test('clicking the drop zone adds one job per chosen folder, in order', async () => {
    const app = await startApp({ pick: [fixture('two'), fixture('card')] });
    try {
      await app.page.locator('#sources .dropzone').click();
      await waitForReady(app.page, 2);
      const cards = await jobCards(app.page);
      assert.deepEqual(cards.map((c) => c.title), ['two', 'card']);
      assert.deepEqual(cards.map((c) => c.classes.includes('selected')), [false, true]);
    } finally {
      await app.close();
    }
  });

  test('cancelling the chooser adds nothing', async () => {
    const app = await startApp({ pick: [] });
    try {
      const before = await app.page.locator('#sources').innerHTML();
      await app.page.locator('#sources .dropzone').click();
      // Give the host time to answer (it answers on its next loop turn), then look. Other
      // regions may change meanwhile (the history loads in the background); the Jobs column not.
      await app.page.waitForTimeout(500);
      assert.equal(await app.page.locator('#sources .job-card').count(), 0);
      assert.equal(await app.page.locator('#sources').innerHTML(), before);
    } finally {
      await app.close();
    }
  });
});
