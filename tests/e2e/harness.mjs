// Starts the application in the loopback web host and drives it with Chromium via playwright-core.
//
//   const app = await startApp({ pick: [folderA, folderB] });
//   await app.drop([folder]);            // a file drop on the drop zone
//   await app.page.locator('.job-card').count();
//   await app.close();
//
// Each app gets its own temporary HOME and project database, so tests run in parallel.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';
import { accessSync, constants, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const fixturesDir = process.env.VESK_FIXTURES_DIR ?? '';
export const artifactsDir = process.env.VESK_ARTIFACTS_DIR ?? path.join(tmpdir(), 'vesk-test-artifacts');
const sourceDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

// Chromium: VESK_CHROMIUM, else the first of the usual names on PATH.
export function findChromium() {
  if (process.env.VESK_CHROMIUM) return process.env.VESK_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir || '.', name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch { /* next */ }
    }
  }
  throw new Error('chromium not found: install it or set VESK_CHROMIUM');
}

export function webhostPath() {
  const bin = process.env.VESK_WEBHOST;
  if (!bin) throw new Error('VESK_WEBHOST is not set (the path of the built vesk-webhost)');
  return bin;
}

// A fresh scratch folder, removed by the returned cleanup.
export function scratchDir(prefix = 'vesk-e2e-') {
  return mkdtempSync(path.join(tmpdir(), prefix));
}

// Starts vesk-webhost and resolves with its URL (the first line it prints).
export function startWebhost({ home, pick, env = {}, args = [] }) {
  const child = spawn(webhostPath(), args, {
    env: {
      ...process.env,
      HOME: home,
      VESK_MEMORY_DB: path.join(home, 'vesk.db'),
      VESK_WEBHOST_PICK: (pick ?? []).join(':'),
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`vesk-webhost printed no URL in 15 s\n${stderr}`)), 15000);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve({ child, url: line.trim(), stderr: () => stderr });
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`vesk-webhost exited (${code ?? signal}) before printing its URL\n${stderr}`));
    });
  });
}

// Ends a web host and waits until it is gone, so that it writes nothing more into its HOME
// (SIGKILL after 5 s).
export async function stopWebhost(server) {
  const child = server?.child;
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(timer);
}

export const chromiumArgs = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

export async function launchBrowser() {
  // Playwright adds --no-sandbox itself unless the sandbox is asked for; it is needed as root.
  return chromium.launch({
    executablePath: findChromium(),
    args: chromiumArgs,
    chromiumSandbox: process.getuid?.() !== 0,
    headless: true,
  });
}

// Waits until the page's bridge runs and the application has answered its "ready" with a render,
// so that later patches are answers to what the test did.
export async function waitForLive(page) {
  await page.waitForFunction(() => window.vesk && typeof window.vesk.drop === 'function' && window.vesk.patchCount > 0);
}

// The application in a browser page of the window's size; env adds to the web host's environment.
export async function startApp({ pick, viewport = { width: 1440, height: 900 }, env = {} } = {}) {
  const home = scratchDir('vesk-e2e-home-');
  mkdirSync(path.join(home, '.config'), { recursive: true });
  let server;
  let browser;
  try {
    server = await startWebhost({ home, pick, env });
    browser = await launchBrowser();
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(error));
    page.on('dialog', (dialog) => { pageErrors.push(new Error(`unexpected dialog: ${dialog.message()}`)); dialog.dismiss(); });
    await page.goto(server.url);
    await waitForLive(page);
    return {
      page,
      url: server.url,
      home,
      pageErrors,
      webhostStderr: server.stderr,
      // A file drop on the drop zone, as the desktop host reports one.
      drop: (paths) => page.evaluate((p) => window.vesk.drop(p), paths),
      async screenshot(name) {
        mkdirSync(artifactsDir, { recursive: true });
        const file = path.join(artifactsDir, name);
        await page.screenshot({ path: file });
        return file;
      },
      async close() {
        await browser?.close().catch(() => {});
        await stopWebhost(server);
        rmSync(home, { recursive: true, force: true, maxRetries: 3 });
      },
    };
  } catch (error) {
    await browser?.close().catch(() => {});
    await stopWebhost(server);
    rmSync(home, { recursive: true, force: true, maxRetries: 3 });
    throw error;
  }
}

// Makes one clip (video + audio files) with the fixture script into outDir.
export function makeMedia(outDir, packageName, base, options = []) {
  const script = path.join(sourceDir, 'tests/fixtures/make_media.sh');
  return new Promise((resolve, reject) => {
    const child = spawn(script, [...options, outDir, packageName, base], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.once('exit', (code) => (code === 0 ? resolve(outDir) : reject(new Error(`make_media.sh failed: ${stderr}`))));
  });
}

export function fixture(name) {
  if (!fixturesDir) throw new Error('VESK_FIXTURES_DIR is not set');
  return path.join(fixturesDir, name);
}

// ---- Page helpers -------------------------------------------------------------------------

// Titles, sub-lines, chip labels and classes of the job cards, in list order.
export function jobCards(page) {
  return page.$$eval('#sources .job-card', (cards) => cards.map((card) => ({
    id: card.id,
    title: card.querySelector('.job-title')?.textContent ?? '',
    sub: card.querySelector('.job-sub')?.textContent ?? '',
    chip: card.querySelector('.chip')?.textContent ?? '',
    classes: [...card.classList],
    removable: !!card.querySelector('.job-remove'),
  })));
}

// Waits until there are `count` job cards and every chip reads "Ready".
export async function waitForReady(page, count, timeout = 60000) {
  await page.waitForFunction((n) => {
    const chips = [...document.querySelectorAll('#sources .job-card .chip')];
    return chips.length === n && chips.every((chip) => chip.textContent === 'Ready');
  }, count, { timeout });
}

// Closes the project prompt that follows an analysis in the default project, when it is shown.
// The prompt arrives in the same render as the "Ready" chip, so checking once is enough.
export async function closeProjectPrompt(page) {
  const close = page.locator('.modal-overlay .modal', { hasText: 'Each project remembers' })
    .getByRole('button', { name: 'Close', exact: true });
  if (await close.count()) await close.click();
}

// Starts recording every chip label each job card shows, in order, from now on.
export function recordChips(page) {
  return page.evaluate(() => {
    window.__chipLog = {};
    const snapshot = () => {
      for (const card of document.querySelectorAll('#sources .job-card')) {
        const label = card.querySelector('.chip')?.textContent ?? '';
        const log = (window.__chipLog[card.id] ??= []);
        if (log[log.length - 1] !== label) log.push(label);
      }
    };
    new MutationObserver(snapshot).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    snapshot();
  });
}

export function chipLog(page) {
  return page.evaluate(() => window.__chipLog);
}

// Copies one fixture clip `copies` times under distinct, valid camera file names into outDir.
export function copyClip(sourceDir, outDir, copies) {
  mkdirSync(outDir, { recursive: true });
  const files = readdirSync(sourceDir).filter((name) => name.endsWith('.mxf')).sort();
  let made = 0;
  for (let i = 0; made < copies; i++) {
    for (const name of files) {
      if (made === copies) break;
      // BASE + track + "." + 8 hex digits + ".mxf": a new hex id keeps every name distinct.
      const renamed = name.replace(/\.[0-9A-F]{8}\.mxf$/, `.${(0x10000000 + i).toString(16).toUpperCase()}.mxf`);
      copyFileSync(path.join(sourceDir, name), path.join(outDir, renamed));
      made += 1;
    }
  }
  return outDir;
}

// ffmpeg writes every OP-Atom file as a package of its own, so no fixture misses an essence
// file. This makes one: in the file's material package, the source clip's reference to its file
// package (local tag 11.01, length 32, a UMID beginning 06.0A.2B.34) gets a different last
// byte, so the clip now names an essence file that is nowhere in the folder.
export function referenceMissingEssence(file) {
  const bytes = readFileSync(file);
  const pattern = Buffer.from([0x11, 0x01, 0x00, 0x20, 0x06, 0x0a, 0x2b, 0x34]);
  let patched = 0;
  for (let at = bytes.indexOf(pattern); at >= 0; at = bytes.indexOf(pattern, at + 1)) {
    bytes[at + 4 + 31] ^= 0xff;
    patched += 1;
  }
  assert.ok(patched > 0, `no source clip reference in ${file}`);
  writeFileSync(file, bytes);
}
