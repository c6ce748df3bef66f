// A minimal W3C WebDriver client over fetch, enough for WebKitWebDriver: sessions, navigation,
// scripts, key actions and screenshots; and a private Xvfb display for the browser it drives.
import { spawn } from 'node:child_process';
import net from 'node:net';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function call(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${route}: ${JSON.stringify(json.value)}`);
  return json.value;
}

// Starts the driver binary on a free local port and waits until it answers /status.
export async function startDriver(binary, env = process.env) {
  const port = await freePort();
  const child = spawn(binary, [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null) throw new Error(`${binary} exited: ${stderr}`);
    try {
      await call(base, 'GET', '/status');
      return { base, child, stderr: () => stderr };
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  child.kill();
  throw new Error(`${binary} did not answer on port ${port}: ${stderr}`);
}

export async function newSession(driver, capabilities) {
  const value = await call(driver.base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
  const prefix = `/session/${value.sessionId}`;
  const session = {
    capabilities: value.capabilities,
    request: (method, route, body) => call(driver.base, method, prefix + route, body),
    navigate: (url) => session.request('POST', '/url', { url }),
    setWindowSize: (width, height) => session.request('POST', '/window/rect', { width, height }),
    // Runs a function body in the page; `arguments` holds args.
    execute: (script, args = []) => session.request('POST', '/execute/sync', { script, args }),
    // Runs a function body that ends by calling its last argument with the result.
    executeAsync: (script, args = []) => session.request('POST', '/execute/async', { script, args }),
    setTimeouts: (timeouts) => session.request('POST', '/timeouts', timeouts),
    // Key presses sent to the focused element as the user's own input: each item of `keys` is a
    // key value (a character or a WebDriver key code) or a number of milliseconds to wait.
    pressKeys: (keys) => session.request('POST', '/actions', {
      actions: [{
        type: 'key',
        id: 'keyboard',
        actions: keys.flatMap((k) => (typeof k === 'number' ? [{ type: 'pause', duration: k }]
          : [{ type: 'keyDown', value: k }, { type: 'keyUp', value: k }])),
      }],
    }),
    async screenshot() {
      return Buffer.from(await session.request('GET', '/screenshot'), 'base64');
    },
    async waitFor(script, args = [], timeout = 30000) {
      const end = Date.now() + timeout;
      for (;;) {
        if (await session.execute(script, args)) return;
        if (Date.now() > end) throw new Error(`timed out waiting for: ${script}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    close: () => call(driver.base, 'DELETE', prefix).catch(() => {}),
  };
  return session;
}

// A private X display (Xvfb picks a free number), for a browser window that nobody sees.
export function startXvfb() {
  return new Promise((resolve, reject) => {
    const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.stdio[3].once('data', (chunk) => {
      resolve({ name: `:${String(chunk).trim()}`, stop: () => child.kill() });
    });
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${stderr}`)));
  });
}
