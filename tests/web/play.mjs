// Plays the web build in Debian's Chromium, headless, as a phone: touch only, a landscape screen.
// The page loads and shows the main menu, a tap on Play opens level selection, a tap on the first day
// starts it, a drag moves the father, and after a reload the game finds its save.
//
//   node tests/web/play.mjs BUILD_DIR      (prints one line per step; exits non-zero on the first failure)
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const buildDir = path.resolve(process.argv[2] ?? 'build-web');
const W = 844, H = 390;  // a phone on its side, in CSS pixels
// Where the buttons are at that size (game pixels, top-left origin, as the page has them).
const PLAY = [422, 195];
const FIRST_DAY = [97, 108];
const STEP_SECONDS = 60;

const fail = (why) => {
  console.error(`web test: FAILED: ${why}`);
  process.exitCode = 1;
  throw new Error(why);
};

async function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Lines the game printed, in order; waitFor resolves once one matches.
class GameLog {
  constructor() { this.lines = []; this.waiters = []; }
  add(line) {
    this.lines.push(line);
    for (const w of [...this.waiters]) if (w.re.test(line)) { w.resolve(line); this.waiters.splice(this.waiters.indexOf(w), 1); }
  }
  waitFor(re, what, from = 0) {
    const seen = this.lines.slice(from).find((l) => re.test(l));
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const w = { re, resolve };
      this.waiters.push(w);
      setTimeout(() => reject(new Error(`no "${what}" within ${STEP_SECONDS} s; last lines:\n  ${this.lines.slice(-20).join('\n  ')}`)),
        STEP_SECONDS * 1000);
    });
  }
}

// How much of the picture is not the page's background, and how many colours it has.
async function pictureStats(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    let differ = 0;
    for (let i = 0; i < d.length; i += 4 * 7) {
      colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      if (Math.abs(d[i] - d[0]) + Math.abs(d[i + 1] - d[1]) + Math.abs(d[i + 2] - d[2]) > 30) differ++;
    }
    return { colours: colours.size, varied: differ / (d.length / (4 * 7)) };
  }, png);
}

// The share of sampled pixels that changed between two screenshots.
async function pictureChange(page, a, b) {
  return page.evaluate(async (a64, b64) => {
    const read = async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height).data;
    };
    const x = await read(a64), y = await read(b64);
    let changed = 0, n = 0;
    for (let i = 0; i < x.length; i += 4 * 5, n++)
      if (Math.abs(x[i] - y[i]) + Math.abs(x[i + 1] - y[i + 1]) + Math.abs(x[i + 2] - y[i + 2]) > 40) changed++;
    return changed / n;
  }, a, b);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', buildDir],
    { stdio: 'ignore' });
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    const log = new GameLog();
    page.on('console', (m) => log.add(m.text()));
    page.on('pageerror', (e) => log.add(`page error: ${e.message}`));
    await page.setViewport({ width: W, height: H, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    const url = `http://127.0.0.1:${port}/kinhold.html`;
    for (let i = 0; i < 60; i++) {  // the server takes a moment to listen
      try { await page.goto(url, { waitUntil: 'load' }); break; } catch (e) { if (i === 59) throw e; await sleep(250); }
    }
    const t0 = Date.now();
    await page.waitForFunction(() => (window.Module?.kinholdFrames ?? 0) > 0, { timeout: STEP_SECONDS * 1000, polling: 20 });
    console.log(`web test: first frame after ${((Date.now() - t0) / 1000).toFixed(1)} s`);

    await log.waitFor(/Scene 'MainMenu' loaded/, 'main menu');
    console.log(`web test: main menu after ${((Date.now() - t0) / 1000).toFixed(1)} s`);
    // The menu fades in: the buttons and title cover about 7% of the screen once it has.
    let stats;
    for (let i = 0; i < 20; i++) {
      await sleep(500);
      stats = await pictureStats(page, await page.screenshot({ encoding: 'base64' }));
      if (stats.colours >= 12 && stats.varied >= 0.04) break;
    }
    if (stats.colours < 12 || stats.varied < 0.04)
      fail(`the menu screenshot is nearly blank (${stats.colours} colours, ${(100 * stats.varied).toFixed(1)}% not background)`);
    console.log(`web test: menu drawn (${stats.colours} colours, ${(100 * stats.varied).toFixed(1)}% not background)`);

    let mark = log.lines.length;
    await page.touchscreen.tap(...PLAY);
    await log.waitFor(/Scene 'LevelSelection' loaded/, 'level selection after tapping Play', mark);
    console.log('web test: a tap on Play opened level selection');
    await sleep(1000);

    mark = log.lines.length;
    await page.touchscreen.tap(...FIRST_DAY);
    await log.waitFor(/Scene 'Home' loaded/, 'the first day after tapping it', mark);
    console.log('web test: a tap on the first day started it');
    await sleep(4000);  // the day's opening settles
    const f0 = await page.evaluate(() => Module.kinholdFrames);
    await sleep(3000);
    const f1 = await page.evaluate(() => Module.kinholdFrames);
    console.log(`web test: the first day draws ${((f1 - f0) / 3).toFixed(0)} frames a second here`);

    // The father walks while a finger holds the stick forward; standing still, the view barely moves.
    // The day opens with camera moves and fades: wait for the view to hold still first.
    let still1 = await page.screenshot({ encoding: 'base64' }), idle = 1;
    for (let i = 0; i < 20 && idle > 0.1; i++) {
      await sleep(750);
      const next = await page.screenshot({ encoding: 'base64' });
      idle = await pictureChange(page, still1, next);
      still1 = next;
    }
    const stick = [Math.round(W * 0.15), Math.round(H * 0.75)];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: stick[0], y: stick[1], id: 1 }] });
    for (let i = 1; i <= 10; i++) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: stick[0], y: stick[1] - 6 * i, id: 1 }] });
      await sleep(30);
    }
    await sleep(1500);
    const walked = await page.screenshot({ encoding: 'base64' });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const moved = await pictureChange(page, still1, walked);
    console.log(`web test: the view changed ${(100 * idle).toFixed(1)}% standing, ${(100 * moved).toFixed(1)}% walking`);
    if (!(moved > 0.05 && moved > 2 * idle)) fail('a drag on the stick did not move the father');

    // Starting the day saved; the reload must find that save in IndexedDB.
    await page.waitForFunction(() => (window.Module?.kinholdSyncs ?? 0) > 0, { timeout: STEP_SECONDS * 1000 });
    mark = log.lines.length;
    await page.reload({ waitUntil: 'load' });
    await log.waitFor(/Load From file/, 'the save after a reload', mark);
    console.log('web test: the save was there after a reload');
    console.log('1 passed, 0 failed');
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  if (!process.exitCode) console.error(`web test: FAILED: ${e.message}`);
  process.exitCode = 1;
});
