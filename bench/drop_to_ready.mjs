// Drop to Ready in one engine (see engines.mjs), with `vesk-cli analyze` of the same folder run
// just before each drop, so both figures of a round share the machine's state. The drop is timed
// in the page, from the drop call to the patch that shows the job's chip reading "Ready"; beside
// it the page's own share of that time (every patch's parse and morph) and how free its main
// thread stayed. Used by drop_to_ready.sh; prints one JSON object.
//
//   node drop_to_ready.mjs FOLDER RUNS ENGINE VESK_CLI
import { spawnSync } from 'node:child_process';

import { startEngine, startWatch, stopWatch } from './engines.mjs';

const [folder, runsText = '3', engineName = 'chromium', cli] = process.argv.slice(2);
const runs = Number(runsText);

function recordPatches() {
  const log = (window.__patches = []);
  const receive = window.vesk.receive;
  window.vesk.receive = (text) => {
    const start = performance.now();
    const out = receive(text);
    log.push({ start, ms: performance.now() - start });
    if (log.length > 100000) log.splice(0, log.length - 100000);
    return out;
  };
  return true;
}

function dropOnce(dropped) {
  return new Promise((resolve) => {
    const known = new Set([...document.querySelectorAll('#sources .job-card')].map((card) => card.id));
    const logged = window.__patches.length;
    const start = performance.now();
    let allRead = null;
    const check = () => {
      const card = [...document.querySelectorAll('#sources .job-card')].find((c) => !known.has(c.id));
      const chip = card?.querySelector('.chip')?.textContent ?? '';
      // "Analyzing N/N": every file's header is read; what follows is the job's hand-over.
      const counts = chip.match(/^Analyzing (\d+)\/(\d+)$/);
      if (allRead === null && counts && counts[1] === counts[2] && counts[1] !== '0') allRead = performance.now() - start;
      if (chip !== 'Ready') return;
      observer.disconnect();
      const ms = performance.now() - start;
      const patches = window.__patches.slice(logged);
      resolve({
        ms,
        patches: patches.length,
        firstPatchMs: patches.length ? patches[0].start - start : null,
        pageMs: patches.reduce((sum, p) => sum + p.ms, 0),
        allReadMs: allRead,
      });
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    window.vesk.drop([dropped]);
  });
}

// In the default project every analysis ends with the project prompt; it is not timed.
function closeProjectPrompt() {
  for (const modal of document.querySelectorAll('.modal-overlay .modal')) {
    if (!modal.textContent.includes('Each project remembers')) continue;
    for (const button of modal.querySelectorAll('button')) if (button.textContent === 'Close') button.click();
  }
  return !document.querySelector('.modal-overlay');
}

// Removes the earlier jobs so every run renders the same list: true once none is left.
function removeAJob() {
  const button = document.querySelector('#sources .job-remove');
  if (button) button.click();
  return !document.querySelector('#sources .job-card');
}

function analyzeMs() {
  const start = process.hrtime.bigint();
  const out = spawnSync(cli, ['analyze', folder], { stdio: ['ignore', 'ignore', 'inherit'] });
  if (out.status !== 0) throw new Error(`vesk-cli analyze exited with ${out.status ?? out.signal}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const engine = await startEngine(engineName);
try {
  await engine.run(recordPatches);
  analyzeMs(); // warm-up of both: file cache and first render paths
  await engine.run(dropOnce, folder);
  const rounds = [];
  for (let i = 0; i < runs; i++) {
    await engine.waitFor(closeProjectPrompt);
    await engine.waitFor(removeAJob);
    const cliMs = analyzeMs();
    await engine.run(startWatch);
    const drop = await engine.run(dropOnce, folder);
    rounds.push({ cliMs, ...drop, watch: await engine.run(stopWatch) });
  }
  console.log(JSON.stringify({ engine: engine.name, rounds }));
} finally {
  await engine.close();
}
