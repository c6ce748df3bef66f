// The desktop window's own web process: `vesk FOLDER` on a private Xvfb display (in a D-Bus
// session of its own), and the RSS and PSS of its WebKitWebProcess once the folder's job is
// Ready, a few seconds later, and after the Analysis list was scrolled with the mouse wheel.
// The host's test report (VESK_TEST_REPORT) tells what the window shows. Used by
// window_memory.sh; prints one JSON object.
//
//   node window_memory.mjs VESK FOLDER
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';

import { scratchDir } from '../tests/e2e/harness.mjs';
import { startXvfb } from '../tests/webkit/webdriver.mjs';
import { descendants, processMemory } from './engines.mjs';

const [vesk, folder] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const home = scratchDir('vesk-bench-window-');
mkdirSync(path.join(home, '.config'), { recursive: true });
const report = path.join(home, 'report.json');
const display = await startXvfb();
const env = {
  ...process.env,
  DISPLAY: display.name,
  HOME: home,
  XDG_CONFIG_HOME: path.join(home, '.config'),
  VESK_MEMORY_DB: path.join(home, 'vesk.db'),
  VESK_TEST_REPORT: report,
  NO_AT_BRIDGE: '1',
};
// A session of its own, so that the window and every WebKit process it started end together.
const app = spawn('dbus-run-session', ['--', vesk, folder], { env, detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
let stderr = '';
app.stderr.on('data', (chunk) => { stderr += chunk; });

function readReport() {
  try {
    return JSON.parse(readFileSync(report, 'utf8'));
  } catch {
    return null;
  }
}

function webProcess() {
  const web = descendants(app.pid).filter((p) => p.comm.startsWith('WebKitWebProces'));
  const measured = web.map((p) => processMemory(p.pid)).sort((a, b) => b.rssMiB - a.rssMiB);
  return measured[0] ?? null;
}

async function waitFor(what, test, timeoutMs = 600000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (app.exitCode !== null) throw new Error(`vesk exited while waiting for ${what}: ${stderr}`);
    const value = test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

const xdotool = (...args) => execFileSync('xdotool', args, { env, encoding: 'utf8' }).trim();

try {
  const start = Date.now();
  await waitFor('the window', () => readReport()?.jobs?.length > 0 || null);
  const shown = webProcess();
  await waitFor('Ready', () => readReport()?.jobs?.[0]?.chip === 'Ready');
  const readyMs = Date.now() - start;
  const ready = webProcess();
  await sleep(3000);
  const settled = webProcess();
  // Close the project prompt, then wheel through the Analysis list (middle column).
  const window = xdotool('search', '--name', 'Quorel \\| Vesk').split('\n')[0];
  xdotool('windowfocus', '--sync', window);
  xdotool('key', 'Escape');
  xdotool('mousemove', '--window', window, '700', '500');
  for (let i = 0; i < 10; i++) {
    xdotool('click', '--repeat', '50', '--delay', '10', '5');
    await sleep(100);
  }
  await sleep(1000);
  const scrolled = webProcess();
  console.log(JSON.stringify({ readyMs, report: readReport(), memory: { shown, ready, settled, scrolled } }));
} finally {
  try {
    process.kill(-app.pid, 'SIGTERM');
  } catch { /* gone */ }
  await Promise.race([new Promise((resolve) => app.once('exit', resolve)), sleep(5000)]);
  try {
    process.kill(-app.pid, 'SIGKILL');
  } catch { /* gone */ }
  display.stop();
  await sleep(500);
  rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
}
