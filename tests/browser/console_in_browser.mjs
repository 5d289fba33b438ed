// scripts/run without a display, as a user meets it: started on free ports, its VNC port greets like
// a VNC server, its web page is served, headless Chromium opens the printed address, the viewer
// connects and shows the maximised console; then Ctrl+C (SIGINT) stops everything it started.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const root = process.env.KORVA_ROOT;
const build = process.env.KORVA_BUILD_DIR;
const browserDir = process.env.KORVA_BROWSER_DIR;
const chromiumPath = '/usr/bin/chromium';
const [width, height] = [1280, 800];
const WindowColour = 0xefefef; // Qt's standard window background
const startSeconds = 180; // the window pictures come first
const deadline = setTimeout(() => fail('the test took more than 270 s'), 270_000);

let run = null;
let browser = null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korva-browser-'));

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/// Stops scripts/run the way it stops what it started (SIGTERM), killing it only when it does not end.
function stopAll() {
  if (run && alive(run.pid)) {
    try {
      process.kill(-run.pid, 'SIGTERM');
    } catch {}
    const pause = new Int32Array(new SharedArrayBuffer(4));
    for (let i = 0; i < 50 && alive(run.pid); ++i) Atomics.wait(pause, 0, 0, 100);
    try {
      process.kill(-run.pid, 'SIGKILL');
    } catch {}
  }
  fs.rmSync(work, { recursive: true, force: true });
}

function fail(message) {
  console.error(`FAIL: ${message}`);
  stopAll();
  process.exit(1);
}

function check(condition, message) {
  if (!condition) fail(message);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function within(ms, promise, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/// The first 12 bytes a VNC server sends: its protocol version.
function rfbGreeting(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    let data = Buffer.alloc(0);
    socket.on('data', (chunk) => {
      data = Buffer.concat([data, chunk]);
      if (data.length >= 12) {
        socket.destroy();
        resolve(data.subarray(0, 12).toString('latin1'));
      }
    });
    socket.on('error', reject);
    socket.on('close', () => reject(new Error(`VNC port ${port} closed after ${data.length} bytes`)));
  });
}

function fetchText(url) {
  return new Promise((resolve, reject) => {
    http
      .get(url, (response) => {
        let body = '';
        response.setEncoding('utf8');
        response.on('data', (chunk) => (body += chunk));
        response.on('end', () => resolve({ status: response.statusCode, body }));
      })
      .on('error', reject);
  });
}

function answers(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// Starts scripts/run and resolves with the address it prints once everything answers.
function startRun(webPort, vncPort) {
  run = spawn(
    path.join(root, 'scripts/run'),
    ['--no-build', '--port', String(webPort), '--vnc-port', String(vncPort), '--size', `${width}x${height}`],
    {
      env: {
        ...process.env,
        DISPLAY: '',
        WAYLAND_DISPLAY: '',
        KORVA_BUILD_DIR: build,
        KORVA_DEMO_DB: path.join(work, 'db'),
        KORVA_TOUR_DIR: path.join(work, 'tour'),
      },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true, // its own process group, as a terminal's foreground job
    },
  );
  run.output = '';
  run.stdout.setEncoding('utf8');
  run.stderr.setEncoding('utf8');
  run.stderr.on('data', (text) => process.stderr.write(text));
  run.exited = new Promise((resolve) => run.on('exit', (code, signal) => resolve({ code, signal })));
  return within(
    startSeconds * 1000,
    new Promise((resolve, reject) => {
      run.stdout.on('data', (text) => {
        process.stdout.write(text);
        run.output += text;
        const address = run.output.match(/Open (http:\/\/\S+) in a browser; Ctrl\+C to stop\./);
        if (address) resolve(address[1]);
      });
      run.exited.then(({ code, signal }) =>
        reject(new Error(`scripts/run ended before printing the address (${signal ?? 'exit ' + code})`)),
      );
    }),
    'scripts/run',
  );
}

/// What the viewer's canvas shows: its size, how many colours and how much of it is the console.
function readScreen(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('#noVNC_container canvas');
    if (!canvas || canvas.width === 0) return null;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    let black = 0;
    let samples = 0;
    for (let i = 0; i < data.length; i += 4 * 13) {
      const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      colours.add(rgb);
      if (rgb === 0) ++black;
      ++samples;
    }
    const at = (x, y) => {
      const i = 4 * (y * canvas.width + x);
      return (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    };
    return {
      width: canvas.width,
      height: canvas.height,
      colours: colours.size,
      blackShare: black / samples,
      corners: [at(2, 2), at(canvas.width - 3, 2), at(2, canvas.height - 3), at(canvas.width - 3, canvas.height - 3)],
    };
  });
}

async function main() {
  check(root && build && browserDir, 'run through CTest: KORVA_ROOT, KORVA_BUILD_DIR and KORVA_BROWSER_DIR are unset');
  check(fs.existsSync(chromiumPath), 'chromium is missing: install the Debian package chromium (scripts/setup does)');
  const require = createRequire(path.join(browserDir, 'node_modules', 'index.js'));
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch {
    fail(`playwright-core is missing in ${browserDir}: the browser_setup test installs it from npm`);
  }

  const webPort = await freePort();
  let vncPort = await freePort();
  while (vncPort === webPort) vncPort = await freePort();
  const address = await startRun(webPort, vncPort);
  check(address.startsWith(`http://127.0.0.1:${webPort}/`), `the address ${address} is not on port ${webPort}`);
  check(run.output.includes(`Pictures of every window: ${path.join(work, 'tour')}/`), 'where the pictures are is not said');
  check(fs.readdirSync(path.join(work, 'tour')).some((f) => f.endsWith('.png')), 'no window picture was written');

  const greeting = await within(10_000, rfbGreeting(vncPort), 'the VNC port');
  check(/^RFB 003\.00\d\n$/.test(greeting), `the VNC port greets with ${JSON.stringify(greeting)}`);
  const pageText = await within(10_000, fetchText(address), 'the web page');
  check(pageText.status === 200 && pageText.body.includes('noVNC'), `the web page answers ${pageText.status}`);

  browser = await within(60_000, chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  }), 'chromium');
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(address, { timeout: 30_000 });
  await page.waitForFunction(() => document.documentElement.classList.contains('noVNC_connected'), null, {
    timeout: 60_000,
  });
  // The first screen arrives after the handshake: wait until the canvas shows more than a background.
  let screen = null;
  for (let tries = 0; tries < 60; ++tries) {
    screen = await readScreen(page);
    if (screen && screen.colours >= 16 && screen.blackShare < 0.05) break;
    await sleep(500);
  }
  await page.screenshot({ path: path.join(browserDir, 'console.png') });
  console.log(`screen: ${JSON.stringify(screen)}; screenshot: ${path.join(browserDir, 'console.png')}`);
  check(screen, 'the viewer shows no canvas');
  check(screen.width === width && screen.height === height, `the screen is ${screen.width}x${screen.height}`);
  check(screen.colours >= 16, `only ${screen.colours} colours on the screen: blank, not the console`);
  // Nothing is drawn where no window is: a maximised console leaves no black, corners included, and
  // its window colour runs along the bottom edge (the status line under the grid).
  check(screen.blackShare < 0.05 && !screen.corners.includes(0), 'the console does not fill the screen');
  check(screen.corners[2] === WindowColour && screen.corners[3] === WindowColour,
    `the bottom corners are #${screen.corners[2].toString(16)} and #${screen.corners[3].toString(16)}, ` +
      `not the console's window colour #${WindowColour.toString(16)}`);
  await browser.close();
  browser = null;

  process.kill(-run.pid, 'SIGINT');
  const end = await within(20_000, run.exited, 'stopping with SIGINT');
  check(end.code === 0, `scripts/run ended with ${end.signal ?? 'exit ' + end.code} after SIGINT`);
  check(run.output.includes('Stopped.'), 'scripts/run did not say it stopped');
  await sleep(500);
  check(!(await answers(vncPort)), 'the console still answers on its VNC port after stopping');
  check(!(await answers(webPort)), 'websockify still answers after stopping');
}

main()
  .then(() => {
    clearTimeout(deadline);
    stopAll();
    console.log('PASS');
  })
  .catch(async (error) => {
    if (browser) await browser.close().catch(() => {});
    fail(error.message);
  });
