// The loopback web host itself: bound to 127.0.0.1, guarded by its token on every request and on
// the WebSocket upgrade, and the page it serves works through that socket.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import { networkInterfaces } from 'node:os';
import { after, before, describe, test } from 'node:test';

import {
  fixture, jobCards, launchBrowser, scratchDir, startWebhost, stopWebhost, waitForLive, waitForReady, webhostPath,
} from './harness.mjs';

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    }).on('error', reject);
  });
}

// A WebSocket handshake; resolves with the HTTP status of the answer (101 when upgraded).
function upgrade(url, origin) {
  return new Promise((resolve, reject) => {
    const request = http.request(url, {
      headers: {
        Connection: 'Upgrade',
        Upgrade: 'websocket',
        'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
        Origin: origin,
      },
    });
    request.on('upgrade', (response, socket) => { socket.destroy(); resolve(response.statusCode); });
    request.on('response', (response) => { response.resume(); resolve(response.statusCode); });
    request.on('error', reject);
    request.end();
  });
}

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

describe('web host', () => {
  let home;
  let server;
  let base;
  let token;
  before(async () => {
    home = scratchDir('vesk-e2e-webhost-');
    server = await startWebhost({ home });
    const url = new URL(server.url);
    base = url.origin;
    token = url.searchParams.get('token');
  });
  after(async () => {
    await stopWebhost(server);
    rmSync(home, { recursive: true, force: true, maxRetries: 3 });
  });

  test('prints a 127.0.0.1 address with a 128-bit token as its first line', () => {
    assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);
  });

  test('serves the page only with the right token', async () => {
    const wrong = token.replace(/^./, (c) => (c === '0' ? '1' : '0'));
    for (const url of [`${base}/`, `${base}/?token=`, `${base}/?token=${wrong}`, `${base}/?token=${token}x`, `${base}/?tok=${token}`]) {
      assert.equal((await get(url)).status, 403, url);
    }
    const page = await get(`${base}/?token=${token}`);
    assert.equal(page.status, 200);
    assert.match(page.headers['content-type'], /^text\/html/);
    assert.equal(page.headers['cache-control'], 'no-store');
    assert.match(page.body, /http-equiv="Content-Security-Policy"/);
    assert.ok(page.body.includes(`ws://127.0.0.1:${new URL(base).port}`), 'the policy names the socket');
    // Other paths exist for nobody, with or without the token.
    assert.equal((await get(`${base}/etc/passwd`)).status, 403);
    assert.equal((await get(`${base}/favicon.ico?token=${token}`)).status, 404);
  });

  test('upgrades to a WebSocket only with the token and from its own origin', async () => {
    assert.equal(await upgrade(`${base}/ws`, base), 403);
    assert.equal(await upgrade(`${base}/ws?token=0123`, base), 403);
    assert.equal(await upgrade(`${base}/ws?token=${token}`, 'http://evil.example'), 403);
    assert.equal(await upgrade(`${base}/ws?token=${token}`, base), 101);
  });

  test('is not reachable on other addresses of the machine', async () => {
    const port = Number(new URL(base).port);
    const others = Object.values(networkInterfaces()).flat()
      .filter((address) => address.address !== '127.0.0.1')
      .map((address) => address.address);
    for (const host of ['::1', ...others]) {
      const reachable = await new Promise((resolve) => {
        const socket = net.connect({ host, port }, () => { socket.destroy(); resolve(true); });
        socket.on('error', () => resolve(false));
      });
      assert.equal(reachable, false, host);
    }
  });
});

describe('web host options', () => {
  test('--port N binds that port', async () => {
    const home = scratchDir('vesk-e2e-webhost-');
    const port = await freePort();
    const server = await startWebhost({ home, args: ['--port', String(port)] });
    try {
      assert.equal(new URL(server.url).port, String(port));
    } finally {
      await stopWebhost(server);
      rmSync(home, { recursive: true, force: true, maxRetries: 3 });
    }
  });

  test('unknown arguments are refused with a usage line', () => {
    for (const args of [['--bogus'], ['--port'], ['--port', 'x'], ['--port', '70000']]) {
      const run = spawnSync(webhostPath(), args, { encoding: 'utf8', timeout: 10000 });
      assert.equal(run.status, 2, `${args}: ${run.stderr}`);
      assert.match(run.stderr, /usage: vesk-webhost/);
    }
  });

  test('a page served before a drop and the drop through the socket reach the same application', async () => {
    // Two browser pages on one host: both see the job the first one dropped.
    const home = scratchDir('vesk-e2e-webhost-');
    const server = await startWebhost({ home });
    const browser = await launchBrowser();
    try {
      const first = await browser.newPage();
      const second = await browser.newPage();
      for (const page of [first, second]) {
        await page.goto(server.url);
        await waitForLive(page);
      }
      await first.evaluate((p) => window.vesk.drop(p), [fixture('card')]);
      await waitForReady(first, 1);
      await waitForReady(second, 1);
      assert.deepEqual((await jobCards(second)).map((c) => c.title), ['card']);
    } finally {
      await browser.close();
      await stopWebhost(server);
      rmSync(home, { recursive: true, force: true, maxRetries: 3 });
    }
  });
});
