// The Analysis column in a real browser: proposed names that follow the settings on every
// keystroke, Process with its progress up to Done, conflicts that keep Process disabled, and a
// copy into a destination chosen through the folder chooser.
import assert from 'node:assert/strict';
import { copyFileSync, cpSync, existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { closeProjectPrompt, fixture, recordChips, chipLog, scratchDir, startApp, waitForReady } from './harness.mjs';

// (track, old name, new name, conflict) of every rename row, in order.
function rows(page) {
  return page.$$eval('#analysis .rename-row', (list) => list.map((row) => ({
    track: row.querySelector('.track')?.textContent ?? '',
    old: row.querySelector('.old-name')?.textContent ?? '',
    name: row.querySelector('.new-name')?.textContent ?? '',
    conflict: row.classList.contains('conflict'),
  })));
}

function reason(page) {
  return page.evaluate(() => document.querySelector('#analysis .action-bar .summary-line')?.textContent ?? null);
}

// The preview is computed off the window's thread: the column is busy until it has come.
function previewSettled(page) {
  return page.waitForFunction(() => !document.querySelector('#analysis[aria-busy]'));
}

async function processDisabled(page) {
  return page.locator('#analysis .action-bar button', { hasText: 'Process' }).isDisabled();
}

// A copy of a fixture folder, so the tests may rename its files.
function copyOf(name, scratch) {
  const target = path.join(scratch, name);
  cpSync(fixture(name), target, { recursive: true });
  return target;
}

// `copies` copies of one fixture file under distinct identifiers: one package whose files differ
// only by the hexadecimal identifier ending their names.
function copiesOf(file, outDir, copies) {
  mkdirSync(outDir, { recursive: true });
  const ids = [];
  for (let i = 0; i < copies; i++) {
    const id = (0x20000000 + i).toString(16).toUpperCase();
    copyFileSync(file, path.join(outDir, path.basename(file).replace(/\.[0-9A-F]{8}\.mxf$/, `.${id}.mxf`)));
    ids.push(id);
  }
  return ids;
}

async function dropAndWait(app, folder) {
  await app.drop([folder]);
  await waitForReady(app.page, 1);
  await closeProjectPrompt(app.page);
  await app.page.waitForSelector('#analysis .rename-row');
}

describe('analysis column', () => {
  let scratch;
  before(() => { scratch = scratchDir('vesk-e2e-analysis-'); });
  after(() => { rmSync(scratch, { recursive: true, force: true }); });

  test('names follow the pattern on every keystroke, then Process renames in place up to Done', async () => {
    const app = await startApp();
    try {
      const folder = path.join(scratch, 'sound');
      const audio = readdirSync(fixture('card10')).find((n) => n.includes('_A01.'));
      const count = 60;
      copiesOf(path.join(fixture('card10'), audio), folder, count);
      await dropAndWait(app, folder);
      // In package-name mode every copy gets the package's one name: all flagged.
      let list = await rows(app.page);
      assert.equal(list.length, count);
      assert.ok(list.every((r) => r.track === 'A01' && r.conflict), JSON.stringify(list.slice(0, 3)));
      assert.equal(await reason(app.page), 'naming conflicts must be resolved');
      assert.equal(await processDisabled(app.page), true);
      // Package-name mode shows the '/' rule, not the pattern.
      assert.equal(await app.page.locator('#pattern-input').count(), 0);
      assert.equal(await app.page.locator('#slash-mode').count(), 1);

      await app.page.selectOption('#naming-mode', 'variables');
      await app.page.waitForSelector('#pattern-input');
      assert.equal(await app.page.locator('#slash-mode').count(), 0);
      assert.equal(await app.page.locator('#prefix-input').count(), 1);
      const input = app.page.locator('#pattern-input');
      await input.fill('{uuid}');
      // The identifier of each file, from its current name.
      const idOf = (old) => /\.([0-9A-F]{8})\.mxf$/.exec(old)[1];
      await app.page.waitForFunction(() => !document.querySelector('#analysis .rename-row.conflict') &&
        document.querySelector('#analysis .rename-row .new-name')?.textContent.endsWith('_A01.mxf'));
      list = await rows(app.page);
      assert.ok(list.every((r) => r.name === `${idOf(r.old)}_A01.mxf`), JSON.stringify(list.slice(0, 3)));
      assert.equal(await reason(app.page), null);

      // Typing at the start of the pattern: every keystroke renames every row, and the input
      // keeps the focus, its text and the caret where the user put it.
      await app.page.keyboard.press('Home');
      let typed = '';
      for (const key of 'shot') {
        await app.page.keyboard.type(key);
        typed += key;
        await app.page.waitForFunction((t) => {
          const all = [...document.querySelectorAll('#analysis .rename-row')];
          return all.length > 0 && all.every((row) => {
            const id = /\.([0-9A-F]{8})\.mxf$/.exec(row.querySelector('.old-name').textContent)[1];
            return row.querySelector('.new-name').textContent === `${t}${id}_A01.mxf`;
          });
        }, typed, { timeout: 5000 });
        const focus = await app.page.evaluate(() => ({
          id: document.activeElement?.id,
          value: document.activeElement?.value,
          caret: document.activeElement?.selectionStart,
        }));
        assert.deepEqual(focus, { id: 'pattern-input', value: `${typed}{uuid}`, caret: typed.length });
      }
      const file = await app.screenshot('analysis-column-plan.png');
      await app.page.locator('#analysis').screenshot({ path: file.replace(/\.png$/, '-column.png') });
      console.log(`screenshots: ${file}`);

      await recordChips(app.page);
      await app.page.locator('#analysis .action-bar button', { hasText: 'Process' }).click();
      await app.page.waitForFunction(() => document.querySelector('#sources .job-card .chip')?.textContent === 'Done',
        null, { timeout: 30000 });
      const labels = Object.values(await chipLog(app.page))[0];
      assert.equal(labels[0], 'Ready');
      assert.equal(labels.at(-1), 'Done');
      // Between them only "Processing done/total" steps, counting up to the plan's size.
      const steps = labels.slice(1, -1);
      console.log(`chips: ${labels.join(' → ')}`);
      let previous = -1;
      for (const label of steps) {
        const match = /^Processing (\d+)\/(\d+)$/.exec(label);
        assert.ok(match, `unexpected chip ${label}`);
        const [done, total] = [Number(match[1]), Number(match[2])];
        assert.ok((done === 0 && total === 0) || (total === count && done > previous), label);
        previous = done;
      }
      const names = readdirSync(folder).filter((n) => n.endsWith('.mxf'));
      assert.equal(names.length, count);
      assert.ok(names.every((n) => /^shot[0-9A-F]{8}_A01\.mxf$/.test(n)), names.slice(0, 3).join());
      assert.ok(existsSync(path.join(folder, 'rollback.vesk')));
      // Done: the names stay listed, nothing flagged, Process no longer offered, and the line
      // under them says what comes next.
      assert.equal((await rows(app.page)).length, count);
      assert.equal(await reason(app.page), 'done — drop the next folder, or undo this run with Rollback in the Processed column');
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });

  test('two packages given one name are flagged and keep Process disabled', async () => {
    const app = await startApp();
    try {
      const two = copyOf('two', scratch);
      await dropAndWait(app, two);
      await app.page.selectOption('#naming-mode', 'variables');
      await app.page.locator('#pattern-input').fill('{track}');
      await app.page.waitForFunction(() => document.querySelector('#analysis .banner.amber'));
      assert.equal(await app.page.locator('#analysis .banner.amber .banner-title').textContent(),
        'Naming conflicts — resolve before processing');
      const banner = await app.page.$$eval('#analysis .banner.amber li', (items) => items.map((li) => li.textContent));
      assert.deepEqual(banner.sort(), [
        `duplicate target: ${path.join(two, 'A01.mxf')}`,
        `duplicate target: ${path.join(two, 'V01.mxf')}`,
      ].sort());
      const list = await rows(app.page);
      assert.equal(list.length, 4);
      assert.ok(list.every((r) => r.conflict), JSON.stringify(list));
      assert.equal(await reason(app.page), 'naming conflicts must be resolved');
      assert.equal(await processDisabled(app.page), true);
      // A click on the disabled button does nothing.
      await app.page.locator('#analysis .action-bar button', { hasText: 'Process' }).click({ force: true });
      assert.equal(await app.page.locator('#sources .job-card .chip').textContent(), 'Ready');
      assert.equal(readdirSync(two).filter((n) => n.endsWith('.mxf')).length, 4);
      assert.equal(existsSync(path.join(two, 'rollback.vesk')), false);
    } finally {
      await app.close();
    }
  });

  test('a file that appears at a target after the preview is shown at Process, and nothing runs', async () => {
    const app = await startApp();
    try {
      const two = copyOf('two', scratch);
      await dropAndWait(app, two);
      await previewSettled(app.page);
      assert.equal(await processDisabled(app.page), false);
      const before = await rows(app.page);
      assert.ok(before.every((r) => !r.conflict), JSON.stringify(before));
      // An editor exports into the card meanwhile, under one of the proposed names.
      copyFileSync(path.join(two, before[0].old), path.join(two, before[0].name));
      await app.page.locator('#analysis .action-bar button', { hasText: 'Process' }).click();
      await app.page.waitForFunction(() => document.querySelector('#analysis .banner.amber'));
      const banner = await app.page.$$eval('#analysis .banner.amber li', (items) => items.map((li) => li.textContent));
      assert.deepEqual(banner, [`target exists: ${path.join(two, before[0].name)}`]);
      assert.equal((await rows(app.page))[0].conflict, true);
      assert.equal(await reason(app.page), 'naming conflicts must be resolved');
      assert.equal(await processDisabled(app.page), true);
      assert.equal(await app.page.locator('#sources .job-card .chip').textContent(), 'Ready');
      assert.equal(existsSync(path.join(two, 'rollback.vesk')), false);
    } finally {
      await app.close();
    }
  });

  test('copying into a destination chosen through the folder chooser', async () => {
    const dest = path.join(scratch, 'dest');
    mkdirSync(dest);
    const app = await startApp({ pick: [dest] });
    try {
      const card = path.join(scratch, 'hires');
      cpSync(fixture('mixed/hires'), card, { recursive: true });
      await dropAndWait(app, card);
      const names = (await rows(app.page)).map((r) => r.name);
      await app.page.locator('#in-place').uncheck();
      const destination = app.page.locator('#analysis .destination-btn');
      await destination.waitFor();
      assert.equal(await destination.textContent(), 'Choose destination…');
      assert.equal(await reason(app.page), 'choose a destination folder');
      assert.equal(await app.page.locator('#operation').inputValue(), 'copy');
      await destination.click();
      // The button keeps the focus while the chooser answers; its text follows all the same.
      await app.page.waitForFunction((d) => document.querySelector('#analysis .destination-btn')?.textContent === `Dest: ${d}`, dest);
      await previewSettled(app.page);
      assert.equal(await reason(app.page), null);
      // The targets moved into the destination; their names did not change.
      assert.deepEqual((await rows(app.page)).map((r) => r.name), names);
      // A camera clip: codec and resolution badges on its card.
      assert.equal(await app.page.locator('#analysis .group-card .res-badge.hires').count(), 1);
      await app.screenshot('analysis-column-copy.png');

      await app.page.locator('#analysis .action-bar button', { hasText: 'Process' }).click();
      await app.page.waitForFunction(() => document.querySelector('#sources .job-card .chip')?.textContent === 'Done',
        null, { timeout: 30000 });
      assert.deepEqual(readdirSync(dest).filter((n) => n.endsWith('.mxf')).sort(), [...names].sort());
      assert.ok(existsSync(path.join(dest, 'rollback.vesk')));
      // A copy leaves the originals where they were.
      assert.equal(readdirSync(card).filter((n) => n.endsWith('.mxf')).length, 2);
      assert.deepEqual(app.pageErrors, []);
    } finally {
      await app.close();
    }
  });
});
