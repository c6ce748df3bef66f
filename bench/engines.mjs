// The application in the loopback web host, shown by either engine the benchmarks compare:
//   chromium  Debian's Chromium through playwright-core (headless)
//   webkit    WebKitGTK, the desktop window's engine: WebKitWebDriver drives its MiniBrowser on a
//             private Xvfb display, drawing without GPU compositing as the window does
// Both offer the same small interface, so one measurement runs unchanged in each:
//   const engine = await startEngine('webkit');
//   await engine.run(fn, ...args)       fn(...args) in the page, its promise awaited
//   await engine.waitFor(fn, ...args)   until fn(...args) in the page is truthy
//   await engine.keys(['a', 40, 'b'])   key presses into the focused element (numbers: pauses in ms)
//   await engine.memory()               the page's renderer process(es): RSS and PSS from /proc
//   await engine.screenshot()           PNG bytes of the view
//   await engine.close()
// Functions passed to run/waitFor are sent as source text: they may use only their arguments.
// Every run and waitFor is a step with a time limit (SCRIPT_TIMEOUT_MS unless engine.limit(ms,
// ...) sets another for the next call): one that does not finish throws an UnfinishedStep.
import { readFileSync, readdirSync, rmSync, mkdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';

import { launchBrowser, scratchDir, startWebhost, stopWebhost } from '../tests/e2e/harness.mjs';
import { newSession, startDriver, startXvfb } from '../tests/webkit/webdriver.mjs';

export const engineNames = ['chromium', 'webkit'];

const VIEWPORT = { width: 1440, height: 900 };
const SCRIPT_TIMEOUT_MS = 15 * 60 * 1000;

// A step of a benchmark that did not finish within its time limit.
export class UnfinishedStep extends Error {
  constructor(step, limitMs) {
    super(`step "${step}" did not finish within ${Math.round(limitMs / 1000)} s`);
    this.step = step;
    this.limitMs = limitMs;
  }
}

// The promise's value, or an UnfinishedStep once `limitMs` has passed without one.
export function withinLimit(step, limitMs, promise) {
  // Once the limit has passed, the step's own ending (the engine closed under it) is of no
  // interest; it must not end the process as an unhandled rejection either.
  promise.catch(() => {});
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new UnfinishedStep(step, limitMs)), limitMs);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// run and waitFor of an engine, each a step named after its function, under the limit set for
// the next call (or the default one).
function limited(engine) {
  let next = null;
  const take = () => {
    const limitMs = next ?? SCRIPT_TIMEOUT_MS;
    next = null;
    return limitMs;
  };
  const { run, waitFor } = engine;
  return Object.assign(engine, {
    limit(limitMs) {
      next = limitMs;
      return this;
    },
    run: (fn, ...args) => withinLimit(fn.name || 'run', take(), run(fn, ...args)),
    waitFor: (fn, ...args) => withinLimit(fn.name || 'waitFor', take(), waitFor(fn, ...args)),
  });
}

// ---- Processes -------------------------------------------------------------------------------

function processTable() {
  const table = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The command name is in parentheses and may hold spaces; the parent follows the state.
      const close = stat.lastIndexOf(')');
      const comm = stat.slice(stat.indexOf('(') + 1, close);
      const ppid = Number(stat.slice(close + 2).split(' ')[1]);
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      table.push({ pid: Number(entry), ppid, comm, cmdline });
    } catch { /* gone meanwhile */ }
  }
  return table;
}

export function descendants(rootPid) {
  const table = processTable();
  const found = [];
  const wanted = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of table) {
      if (wanted.has(p.ppid) && !wanted.has(p.pid)) {
        wanted.add(p.pid);
        found.push(p);
        grew = true;
      }
    }
  }
  return found;
}

// Resident and proportional set sizes in MiB of one process.
export function processMemory(pid) {
  const kib = (text, key) => Number((text.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm')) ?? [])[1] ?? NaN);
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  let pss = NaN;
  try {
    pss = kib(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'), 'Pss');
  } catch { /* smaps_rollup needs a newer kernel or the same user */ }
  return { pid, rssMiB: kib(status, 'VmRSS') / 1024, hwmMiB: kib(status, 'VmHWM') / 1024, pssMiB: pss / 1024 };
}

// The largest of the engine's web processes (the others hold blank or spare pages).
function largest(processes) {
  const measured = processes.map((p) => {
    try {
      return processMemory(p.pid);
    } catch {
      return null;
    }
  }).filter(Boolean);
  measured.sort((a, b) => b.rssMiB - a.rssMiB);
  return { ...measured[0], others: measured.slice(1).map((m) => Math.round(m.rssMiB)) };
}

// ---- Chromium --------------------------------------------------------------------------------

async function chromium(url) {
  const earlier = new Set(descendants(process.pid).map((p) => p.pid));
  const browser = await launchBrowser();
  const browserProcess = descendants(process.pid).find((p) => !earlier.has(p.pid) && /chrom/i.test(p.comm) &&
    !p.cmdline.join(' ').includes('--type='));
  const page = await (await browser.newContext({ viewport: VIEWPORT })).newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  const cdp = await page.context().newCDPSession(page);
  await page.goto(url);
  const renderers = () => (browserProcess
    // Processes forked from the zygote rewrite their command line as one string.
    ? descendants(browserProcess.pid).filter((p) => p.cmdline.join(' ').includes('--type=renderer'))
    : []);
  // Headless Chromium keeps more than one renderer; the page's own is the one that grows when the
  // page fills 128 MiB.
  const rssOf = (list) => new Map(list.map((p) => {
    try {
      return [p.pid, processMemory(p.pid).rssMiB];
    } catch {
      return [p.pid, 0];
    }
  }));
  const before = rssOf(renderers());
  await page.evaluate('window.__ballast = new Uint8Array(128 << 20).fill(1); true');
  const grown = [...rssOf(renderers())].map(([pid, rss]) => [pid, rss - (before.get(pid) ?? 0)]);
  const pagePid = grown.sort((a, b) => b[1] - a[1])[0]?.[0];
  await page.evaluate('window.__ballast = null; true');
  await cdp.send('HeapProfiler.collectGarbage');
  const expression = (fn, args) => `(${fn})(...${JSON.stringify(args)})`;
  return {
    name: 'chromium',
    errors,
    // A string is evaluated as an expression by the debugger protocol, outside the page's policy.
    run: (fn, ...args) => page.evaluate(expression(fn, args)),
    // Polled from here: waitForFunction would evaluate the text inside the page, which its
    // content policy forbids.
    async waitFor(fn, ...args) {
      const end = Date.now() + SCRIPT_TIMEOUT_MS;
      while (!(await page.evaluate(expression(fn, args)))) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${fn.name || fn}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    async keys(list) {
      for (const k of list) {
        if (typeof k === 'number') await new Promise((resolve) => setTimeout(resolve, k));
        else await page.keyboard.press(k);
      }
    },
    async memory() {
      const heap = await cdp.send('Runtime.getHeapUsage');
      const others = renderers().filter((p) => p.pid !== pagePid).map((p) => Math.round(rssOf([p]).get(p.pid)));
      const own = pagePid === undefined ? { rssMiB: NaN, pssMiB: NaN } : processMemory(pagePid);
      return { ...own, others, jsHeapMiB: heap.usedSize / 1048576 };
    },
    screenshot: () => page.screenshot(),
    close: () => browser.close(),
  };
}

// ---- WebKitGTK -------------------------------------------------------------------------------

function miniBrowser() {
  if (process.env.VESK_MINIBROWSER) return process.env.VESK_MINIBROWSER;
  const libdir = execFileSync('pkg-config', ['--variable=libdir', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim();
  return path.join(libdir, 'webkit2gtk-4.1', 'MiniBrowser');
}

async function webkit(url) {
  const display = await startXvfb();
  const env = { ...process.env, DISPLAY: display.name };
  // MiniBrowser draws as the desktop window does, which asks WebKit for no GPU compositing;
  // VESK_BENCH_WEBKIT_COMPOSITING=1 measures WebKit's default instead.
  if (process.env.VESK_BENCH_WEBKIT_COMPOSITING !== '1') env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  let driver;
  let session;
  try {
    driver = await startDriver(process.env.VESK_WEBKIT_DRIVER || 'WebKitWebDriver', env);
    session = await newSession(driver, {
      'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
    });
    await session.setTimeouts({ script: SCRIPT_TIMEOUT_MS });
    await session.setWindowSize(VIEWPORT.width, VIEWPORT.height);
    await session.navigate(url);
  } catch (error) {
    driver?.child.kill();
    display.stop();
    throw error;
  }
  const call = (fn, args) => `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
      .then((value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String((error && error.stack) || error) }));`;
  const run = async (fn, args) => {
    const out = await session.executeAsync(call(fn, args), args);
    if (out.error) throw new Error(`in the page: ${out.error}`);
    return out.value;
  };
  return {
    name: 'webkit',
    errors: [],
    run: (fn, ...args) => run(fn, args),
    async waitFor(fn, ...args) {
      const end = Date.now() + SCRIPT_TIMEOUT_MS;
      while (!(await run(fn, args))) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${fn.name || fn}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    keys: (list) => session.pressKeys(list),
    // WebKitWebDriver's screenshot never answers while compositing is off.
    async screenshot() {
      if (env.WEBKIT_DISABLE_COMPOSITING_MODE) throw new Error('screenshots need VESK_BENCH_WEBKIT_COMPOSITING=1');
      return session.screenshot();
    },
    async memory() {
      const web = descendants(driver.child.pid).filter((p) => p.comm.startsWith('WebKitWebProces'));
      return { ...largest(web), jsHeapMiB: null };
    },
    async close() {
      await session.close();
      driver.child.kill();
      display.stop();
    },
  };
}

// ---- The application -------------------------------------------------------------------------

// The web host with its own scratch HOME and project database, and the page open and live in
// the named engine.
export async function startEngine(name) {
  const home = scratchDir('vesk-bench-home-');
  mkdirSync(path.join(home, '.config'), { recursive: true });
  let server;
  let engine;
  try {
    server = await startWebhost({ home });
    engine = await (name === 'webkit' ? webkit : chromium)(server.url);
    await engine.waitFor(() => !!(window.vesk && typeof window.vesk.drop === 'function' && window.vesk.patchCount > 0));
  } catch (error) {
    await engine?.close().catch(() => {});
    await stopWebhost(server);
    rmSync(home, { recursive: true, force: true });
    throw error;
  }
  return limited({
    ...engine,
    webhost: server,
    async close() {
      await engine.close().catch(() => {});
      await stopWebhost(server);
      rmSync(home, { recursive: true, force: true, maxRetries: 3 });
    },
  });
}

// ---- Page-side helpers (run in the page through engine.run) ----------------------------------

// Watches how free the page's main thread stays from now on: long tasks (where the engine reports
// them: Chromium), how late a 10 ms timer fires and the largest gap between animation frames
// (both engines). stopWatch returns what was seen.
export function startWatch() {
  const w = { longTasks: [], maxTimerLateMs: 0, maxFrameGapMs: 0, longTaskSupported: false, running: true };
  window.__watch = w;
  if (typeof PerformanceObserver === 'function' && (PerformanceObserver.supportedEntryTypes ?? []).includes('longtask')) {
    w.longTaskSupported = true;
    w.observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) w.longTasks.push(entry.duration);
    });
    w.observer.observe({ entryTypes: ['longtask'] });
  }
  let expected = performance.now() + 10;
  w.ticker = setInterval(() => {
    const now = performance.now();
    w.maxTimerLateMs = Math.max(w.maxTimerLateMs, now - expected);
    expected = now + 10;
  }, 10);
  let lastFrame = performance.now();
  const frame = (now) => {
    if (!w.running) return;
    w.maxFrameGapMs = Math.max(w.maxFrameGapMs, now - lastFrame);
    lastFrame = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return true;
}

export function stopWatch() {
  const w = window.__watch;
  if (!w) return null;
  w.running = false;
  clearInterval(w.ticker);
  if (w.observer) {
    for (const entry of w.observer.takeRecords()) w.longTasks.push(entry.duration);
    w.observer.disconnect();
  }
  window.__watch = null;
  return {
    longTasks: w.longTaskSupported ? w.longTasks.length : null,
    longestTaskMs: w.longTaskSupported ? Math.max(0, ...w.longTasks) : null,
    maxTimerLateMs: w.maxTimerLateMs,
    maxFrameGapMs: w.maxFrameGapMs,
  };
}

// How the page is built: element count and the size of what it holds.
export function pageShape() {
  return { elements: document.getElementsByTagName('*').length, rows: document.querySelectorAll('.rename-row').length };
}

// ---- Printing --------------------------------------------------------------------------------

export const ms = (v) => (v === null || v === undefined || Number.isNaN(v) ? '-' : `${Math.round(v)} ms`);
export const mib = (v) => (v === null || v === undefined || Number.isNaN(v) ? '-' : `${Math.round(v)} MiB`);
export function median(values) {
  const s = [...values].sort((x, y) => x - y);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// One watch's summary on a line.
export function watchLine(w) {
  if (!w) return '-';
  const lt = w.longTasks === null ? 'long tasks: not reported by this engine' : `long tasks ${w.longTasks} (longest ${ms(w.longestTaskMs)})`;
  return `${lt}; a 10 ms timer fired at most ${ms(w.maxTimerLateMs)} late; largest gap between frames ${ms(w.maxFrameGapMs)}`;
}
