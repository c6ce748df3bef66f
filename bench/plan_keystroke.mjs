// In the browser (the application in the loopback web host, driven in Chromium): the time from
// a keystroke in the Pattern input until every proposed name in the page follows it, for a job
// of many files; then a Process run of that job, watching how busy the page is while the
// progress streams in. Used by plan_keystroke.sh; prints one JSON object.
//
//   node plan_keystroke.mjs FOLDER FILES
import { startApp, closeProjectPrompt } from '../tests/e2e/harness.mjs';

const [folder, filesText] = process.argv.slice(2);
const files = Number(filesText);
const keys = 'sceneshotkey';

// Resolves when the last row's new name starts with `prefix`: ms from the keydown to the morph
// that showed it, and to the next frame after it (when the page could paint it).
function armKeystroke(page, prefix) {
  return page.evaluate((p) => {
    window.__keystroke = new Promise((resolve) => {
      let t0 = null;
      document.addEventListener('keydown', () => { t0 = performance.now(); }, { once: true, capture: true });
      const done = () => {
        const rows = document.querySelectorAll('#analysis .rename-row .new-name');
        const last = rows[rows.length - 1];
        if (t0 === null || !last || !last.textContent.startsWith(p)) return;
        observer.disconnect();
        const morphed = performance.now() - t0;
        requestAnimationFrame(() => resolve({ morphed, frame: performance.now() - t0 }));
      };
      const observer = new MutationObserver(done);
      observer.observe(document.getElementById('mount'), { subtree: true, childList: true, characterData: true });
    });
  }, prefix);
}

const app = await startApp();
try {
  const page = app.page;
  const start = Date.now();
  await app.drop([folder]);
  await page.waitForFunction(() => document.querySelector('#sources .job-card .chip')?.textContent === 'Ready',
    null, { timeout: 600000 });
  await closeProjectPrompt(page);
  const readyMs = Date.now() - start;
  await page.selectOption('#naming-mode', 'variables');
  await page.waitForSelector('#pattern-input');
  await page.locator('#pattern-input').fill('{uuid}');
  // The list holds only the rows near the view; its height tells that all of them are laid out.
  await page.waitForFunction((n) => document.querySelectorAll('#analysis .rename-row').length > 0 &&
    (document.querySelector('#analysis .rename-list')?.getBoundingClientRect().height ?? 0) >= n * 26 &&
    !document.querySelector('#analysis .rename-row.conflict') && !document.querySelector('#analysis .banner.amber'),
    files, { timeout: 60000 });

  // One keystroke at a time, each waited for.
  await page.locator('#pattern-input').focus();
  await page.keyboard.press('Home');
  const single = [];
  let typed = '';
  for (const key of keys) {
    typed += key;
    await armKeystroke(page, typed);
    await page.keyboard.type(key);
    single.push(await page.evaluate(() => window.__keystroke));
  }
  // A burst: typed at 40 ms per key; the time from the last keydown until the names show it.
  const burst = 'take';
  await armKeystroke(page, typed + burst);
  const burstStart = Date.now();
  await page.evaluate(() => { window.__lastKey = null; document.addEventListener('keydown', () => { window.__lastKey = performance.now(); }, { capture: true }); });
  await page.keyboard.type(burst, { delay: 40 });
  await page.evaluate(() => window.__keystroke);
  const burstSettled = await page.evaluate(() => performance.now() - window.__lastKey);
  const burstTotal = Date.now() - burstStart;

  // Process: watch the page's main thread while the run's progress arrives.
  await page.evaluate(() => {
    window.__run = { longTasks: [], patches: 0, receiveMs: 0, maxReceiveMs: 0, maxTimerLateMs: 0 };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__run.longTasks.push(entry.duration);
    }).observe({ entryTypes: ['longtask'] });
    const receive = window.vesk.receive;
    window.vesk.receive = (text) => {
      const t = performance.now();
      const out = receive(text);
      const ms = performance.now() - t;
      window.__run.patches += 1;
      window.__run.receiveMs += ms;
      window.__run.maxReceiveMs = Math.max(window.__run.maxReceiveMs, ms);
      return out;
    };
    // How late a 10 ms timer fires: what a click would wait for.
    let expected = performance.now() + 10;
    window.__ticker = setInterval(() => {
      const now = performance.now();
      window.__run.maxTimerLateMs = Math.max(window.__run.maxTimerLateMs, now - expected);
      expected = now + 10;
    }, 10);
  });
  const runStart = Date.now();
  await page.locator('#analysis .action-bar button', { hasText: 'Process' }).click();
  await page.waitForFunction(() => document.querySelector('#sources .job-card .chip')?.textContent === 'Done',
    null, { timeout: 600000 });
  const runMs = Date.now() - runStart;
  const run = await page.evaluate(() => { clearInterval(window.__ticker); return window.__run; });
  console.log(JSON.stringify({ files, readyMs, single, burst: { keys: burst.length, totalMs: burstTotal, settledMs: burstSettled }, runMs, run }));
} finally {
  await app.close();
}
