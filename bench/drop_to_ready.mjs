// Times, in the browser, a folder drop until its job's chip reads "Ready" (measured in the page,
// from the drop call to the render that shows Ready). Used by drop_to_ready.sh.
//
//   node drop_to_ready.mjs FOLDER RUNS
import { closeProjectPrompt, startApp } from '../tests/e2e/harness.mjs';

const [folder, runsText = '3'] = process.argv.slice(2);
const runs = Number(runsText);

function dropOnce(page, target) {
  return page.evaluate((dropped) => new Promise((resolve) => {
    const known = new Set([...document.querySelectorAll('#sources .job-card')].map((card) => card.id));
    const patchesBefore = window.vesk.patchCount;
    const start = performance.now();
    const check = () => {
      const card = [...document.querySelectorAll('#sources .job-card')].find((c) => !known.has(c.id));
      if (card && card.querySelector('.chip')?.textContent === 'Ready') {
        observer.disconnect();
        resolve({ ms: performance.now() - start, patches: window.vesk.patchCount - patchesBefore });
      }
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    window.vesk.drop([dropped]);
  }), target);
}

const app = await startApp();
try {
  await dropOnce(app.page, folder); // warm-up: file cache and first render paths
  const results = [];
  for (let i = 0; i < runs; i++) {
    // In the default project every analysis ends with the project prompt; it is not timed.
    await closeProjectPrompt(app.page);
    // Remove the earlier jobs so every run renders the same list.
    while (await app.page.locator('#sources .job-remove').count()) {
      const before = await app.page.locator('#sources .job-card').count();
      await app.page.locator('#sources .job-remove').first().click();
      await app.page.waitForFunction((n) => document.querySelectorAll('#sources .job-card').length < n, before);
    }
    results.push(await dropOnce(app.page, folder));
  }
  await closeProjectPrompt(app.page);
  console.log(JSON.stringify(results));
} finally {
  await app.close();
}
