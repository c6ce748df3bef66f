// In one engine (Chromium or WebKitGTK, see engines.mjs), the application in the loopback web
// host with a job of many files:
//  - drop → "Ready", watching the page's main thread meanwhile;
//  - keystrokes in the Pattern input: the time from the keydown until every proposed name in
//    view follows it, split into the time until the patch arrives (the application's side and the
//    socket) and the page's own time for it (parse and morph, then layout, then the next frame);
//  - a jump to the last row of the list, and a quick scroll through a part of it;
//  - the renderer's memory after each step;
//  - a Process run of the job (renames in place), watching the page while progress streams in.
// Used by plan_keystroke.sh; prints one JSON object.
//
//   node plan_keystroke.mjs FOLDER FILES ENGINE
import { statSync } from 'node:fs';

import { UnfinishedStep, pageShape, startEngine, startWatch, stopWatch } from './engines.mjs';

const [folder, filesText, engineName = 'chromium'] = process.argv.slice(2);
const files = Number(filesText);
const keys = 'sceneshotkey';
const burst = 'take';
// Time limits of the steps that wait for the application: reading or renaming every file, and
// one keystroke's names. A step that does not finish ends the run with what was measured.
const wholeJobMs = 60_000 + 2 * files;
const keystrokeMs = 60_000;

// ---- Page side ---------------------------------------------------------------------------------

// Every patch the page receives: when it arrived, its size and how long the page took for it.
function recordPatches() {
  const log = (window.__patches = []);
  const receive = window.vesk.receive;
  window.vesk.receive = (text) => {
    const start = performance.now();
    const out = receive(text);
    log.push({ start, ms: performance.now() - start, bytes: typeof text === 'string' ? text.length : 0 });
    if (log.length > 1000) log.splice(0, log.length - 1000);
    return out;
  };
  return true;
}

// Drops the folder and resolves when its job's chip reads "Ready": ms from the drop call.
function dropUntilReady(target) {
  return new Promise((resolve) => {
    const start = performance.now();
    const check = () => {
      if (document.querySelector('#sources .job-card .chip')?.textContent !== 'Ready') return;
      observer.disconnect();
      resolve(performance.now() - start);
    };
    const observer = new MutationObserver(check);
    observer.observe(document.getElementById('mount') ?? document.body, { subtree: true, childList: true, characterData: true });
    window.vesk.drop([target]);
  });
}

function closeProjectPrompt() {
  for (const modal of document.querySelectorAll('.modal-overlay .modal')) {
    if (!modal.textContent.includes('Each project remembers')) continue;
    for (const button of modal.querySelectorAll('button')) if (button.textContent === 'Close') button.click();
  }
  return true;
}

function noModal() {
  return !document.querySelector('.modal-overlay');
}

function chooseVariables() {
  const select = document.querySelector('#naming-mode');
  select.value = 'variables';
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return true;
}

function setPattern(text) {
  const input = document.querySelector('#pattern-input');
  if (!input) return false;
  input.focus();
  input.value = text;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
}

// The list holds only the rows near the view; its height tells that all of them are laid out.
function listLaidOut(n) {
  return document.querySelectorAll('#analysis .rename-row').length > 0 &&
    (document.querySelector('#analysis .rename-list')?.getBoundingClientRect().height ?? 0) >= n * 26 &&
    !document.querySelector('#analysis .rename-row.conflict') && !document.querySelector('#analysis .banner.amber');
}

function caretToStart() {
  const input = document.querySelector('#pattern-input');
  input.focus();
  input.setSelectionRange(0, 0);
  return document.activeElement === input;
}

// Arms the measurement of one keystroke: window.__keystroke resolves when the last row in view
// shows a new name starting with `prefix`. Times are from the (last) keydown.
function armKeystroke(prefix) {
  window.__keystroke = new Promise((resolve) => {
    let t0 = null;
    window.__keydowns = 0;
    const onKey = () => { t0 = performance.now(); window.__keydowns += 1; };
    document.addEventListener('keydown', onKey, { capture: true });
    const done = () => {
      const rows = document.querySelectorAll('#analysis .rename-row .new-name');
      const last = rows[rows.length - 1];
      if (t0 === null || !last || !last.textContent.startsWith(prefix)) return;
      observer.disconnect();
      document.removeEventListener('keydown', onKey, { capture: true });
      const morphed = performance.now() - t0;
      // Mutation records are delivered once the patch's handler has returned: the patch that
      // showed the names is the last one received.
      const patch = window.__patches[window.__patches.length - 1];
      void document.body.offsetHeight;
      const laidOut = performance.now() - t0;
      requestAnimationFrame(() => resolve({
        morphed,
        laidOut,
        frame: performance.now() - t0,
        arrived: patch.start - t0,
        receive: patch.ms,
        bytes: patch.bytes,
        keys: window.__keydowns,
      }));
    };
    const observer = new MutationObserver(done);
    observer.observe(document.getElementById('mount'), { subtree: true, childList: true, characterData: true });
  });
  return true;
}

function keystrokeResult() {
  return window.__keystroke;
}

// Jumps to the end of the list; resolves when its last row is drawn there: ms from the jump.
function scrollToLastRow() {
  const list = document.querySelector('#analysis .rename-list');
  let box = null;
  for (let e = list.parentElement; e && !box; e = e.parentElement) {
    const overflow = getComputedStyle(e).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') box = e;
  }
  box = box ?? document.scrollingElement;
  return new Promise((resolve) => {
    const start = performance.now();
    const check = () => {
      const rows = list.querySelectorAll('.rename-row');
      const last = rows[rows.length - 1];
      if (!last || list.getBoundingClientRect().bottom - last.getBoundingClientRect().bottom > 26) return;
      observer.disconnect();
      const shown = performance.now() - start;
      requestAnimationFrame(() => resolve({ shown, frame: performance.now() - start, rows: rows.length }));
    };
    const observer = new MutationObserver(check);
    observer.observe(list, { subtree: true, childList: true });
    box.scrollTop = box.scrollHeight;
  });
}

// Scrolls down by `step` px every frame for `frames` frames, as a brisk wheel or a dragged
// scroll bar does, then waits for the view to be filled. A frame is blank where the view shows
// no card at its top, middle or bottom (the rows there have not arrived yet).
function scrollThrough(step, frames) {
  const list = document.querySelector('#analysis .rename-list');
  let box = null;
  for (let e = list.parentElement; e && !box; e = e.parentElement) {
    const overflow = getComputedStyle(e).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') box = e;
  }
  box = box ?? document.scrollingElement;
  const view = box.getBoundingClientRect();
  const x = view.left + view.width / 2;
  // A row or a card's heading at y, or at the end of the 10 px gap between two cards (a card
  // is as tall as all its rows, also where they have not arrived).
  const covered = (y) => [y, y + 12].some((v) => document.elementFromPoint(x, v)?.closest('.rename-row, .group-header, .essence-warning'));
  const filled = () => [view.top + 4, view.top + view.height / 2, view.bottom - 16].every(covered);
  return new Promise((resolve) => {
    let blank = 0;
    let done = 0;
    let last = performance.now();
    let maxGap = 0;
    const start = last;
    const frame = (now) => {
      maxGap = Math.max(maxGap, now - last);
      last = now;
      if (done > 0 && !filled()) blank += 1;
      if (done < frames) {
        box.scrollTop += step;
        done += 1;
        requestAnimationFrame(frame);
        return;
      }
      const ended = performance.now();
      const settle = () => {
        if (!filled()) return requestAnimationFrame(settle);
        resolve({ frames, blank, maxFrameGapMs: maxGap, ms: ended - start, filledAfterMs: performance.now() - ended });
      };
      settle();
    };
    requestAnimationFrame(frame);
  });
}

function scrollToTop() {
  const list = document.querySelector('#analysis .rename-list');
  for (let e = list.parentElement; e; e = e.parentElement) {
    const overflow = getComputedStyle(e).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') { e.scrollTop = 0; return true; }
  }
  document.scrollingElement.scrollTop = 0;
  return true;
}

function firstRowsShown() {
  const row = document.querySelector('#analysis .rename-row');
  return !!row && row.id.endsWith('-0-0');
}

function processAndWait() {
  return new Promise((resolve) => {
    const start = performance.now();
    const patchesBefore = window.__patches.length;
    const check = () => {
      if (document.querySelector('#sources .job-card .chip')?.textContent !== 'Done') return;
      observer.disconnect();
      const patches = window.__patches.slice(patchesBefore);
      resolve({
        ms: performance.now() - start,
        patches: patches.length,
        receiveMs: patches.reduce((sum, p) => sum + p.ms, 0),
        maxReceiveMs: Math.max(0, ...patches.map((p) => p.ms)),
      });
    };
    const observer = new MutationObserver(check);
    observer.observe(document.getElementById('mount'), { subtree: true, childList: true, characterData: true });
    const button = [...document.querySelectorAll('#analysis .action-bar button')].find((b) => b.textContent.includes('Process'));
    button.click();
  });
}

// ---- Driver ----------------------------------------------------------------------------------

// A card is dropped some time after it was copied. The conflict check keeps a folder's listing
// between keystrokes only once the folder has been still for a few seconds (timestamps are
// coarse); a folder filled a moment ago is listed again on every key.
async function letSettle(dir, seconds) {
  const { mtimeMs, ctimeMs } = statSync(dir);
  const wait = Math.max(mtimeMs, ctimeMs) + seconds * 1000 - Date.now();
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
}

const engine = await startEngine(engineName);
// What has been measured so far: all of it, or what came before a step that did not finish.
const r = { engine: engine.name, files };
try {
  await letSettle(folder, 6);
  const memory = (r.memory = {});
  memory.empty = await engine.memory();
  await engine.run(recordPatches);

  await engine.run(startWatch);
  r.readyMs = await engine.limit(wholeJobMs).run(dropUntilReady, folder);
  r.dropWatch = await engine.run(stopWatch);
  await engine.run(closeProjectPrompt);
  await engine.waitFor(noModal);
  memory.ready = { ...(await engine.memory()), ...(await engine.run(pageShape)) };

  await engine.run(chooseVariables);
  await engine.waitFor(setPattern, '{uuid}');
  await engine.limit(wholeJobMs).waitFor(listLaidOut, files);

  // One keystroke at a time, each waited for.
  if (!(await engine.run(caretToStart))) throw new Error('the Pattern input did not take the focus');
  await engine.run(startWatch);
  const single = (r.single = []);
  let typed = '';
  for (const key of keys) {
    typed += key;
    await engine.run(armKeystroke, typed);
    await engine.keys([key]);
    single.push(await engine.limit(keystrokeMs).run(keystrokeResult));
  }
  r.keysWatch = await engine.run(stopWatch);

  // A burst typed at 40 ms per key: the time from the last keydown until the names show it.
  await engine.run(armKeystroke, typed + burst);
  await engine.keys([...burst].flatMap((k, i) => (i ? [40, k] : [k])));
  r.burst = { keys: burst.length, ...(await engine.limit(keystrokeMs).run(keystrokeResult)) };
  memory.typed = { ...(await engine.memory()), ...(await engine.run(pageShape)) };

  // The last row of the list, then back to the top.
  await engine.run(startWatch);
  r.scroll = await engine.run(scrollToLastRow);
  r.scrollWatch = await engine.run(stopWatch);
  memory.scrolled = { ...(await engine.memory()), ...(await engine.run(pageShape)) };
  await engine.run(scrollToTop);
  await engine.waitFor(firstRowsShown);
  // Scrolling through the list: 300 frames at 100 px each (6,000 px a second at 60 frames, a
  // brisk wheel), then 100 frames at 1,000 px (a dragged scroll bar).
  const scrollRuns = (r.scrollRuns = []);
  for (const [step, frames] of [[100, 300], [1000, 100]]) {
    scrollRuns.push({ step, ...(await engine.run(scrollThrough, step, frames)) });
    await engine.run(scrollToTop);
    await engine.waitFor(firstRowsShown);
  }

  // Process: the page's main thread while the run's progress arrives.
  await engine.run(startWatch);
  const run = await engine.limit(wholeJobMs).run(processAndWait);
  run.watch = await engine.run(stopWatch);
  r.run = run;
  memory.done = { ...(await engine.memory()), ...(await engine.run(pageShape)) };

  if (engine.errors.length) throw new Error(`page errors: ${engine.errors.join('; ')}`);
  console.log(JSON.stringify(r));
} catch (error) {
  if (!(error instanceof UnfinishedStep)) throw error;
  // The report shows what was measured and which step did not finish; the exit status says
  // that the run is incomplete.
  r.unfinished = error.message;
  console.log(JSON.stringify(r));
  process.exitCode = 1;
} finally {
  await engine.close();
}
