// Headless Chromium on a test site: the web player's files, the test videos and an element page.
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { chromium } from 'playwright-core';

import { listen, serveFolder } from '../serve.mjs';
import { site } from './fixtures.mjs';

const elementPage = `<!doctype html><meta charset="utf-8"><title>element</title><link rel="icon" href="data:,">
<script type="module" src="vexoplay.js"></script>
<vexo-player id="player" src="pcm.vxo" controls></vexo-player>`;

// Serves the player with the videos beside it; answers {url, browser, close}.
export async function startSite(dir, videos) {
  const root = join(dir, 'site');
  mkdirSync(root, { recursive: true });
  for (const f of ['index.html', 'vexoplay.js', 'vexoplay.wasm']) copyFileSync(join(site, f), join(root, f));
  for (const [name, path] of Object.entries(videos)) copyFileSync(path, join(root, `${name}.vxo`));
  writeFileSync(join(root, 'element.html'), elementPage);
  const server = serveFolder(root);
  const url = await listen(server, 0);
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.VEXO_CHROMIUM || '/usr/bin/chromium', args });
  return {
    url,
    root,
    browser,
    close: async () => {
      await browser.close();
      server.close();
    },
  };
}

// A new page with its errors collected (a test fails on any).
export async function newPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  return page;
}

// Waits until the page's state says the list ended.
export const waitForEnd = (page, timeout = 40000) =>
  page.waitForFunction(() => window.vexoplay?.state?.ended === true, null, { timeout, polling: 100 });

// SHA-256 of each recorded picture's RGB pixels, and the pictures' frames and times.
export const recordedPictures = (page) =>
  page.evaluate(async () => {
    const out = [];
    for (const p of window.vexoplay.recording.pictures) {
      const bitmap = await createImageBitmap(await (await fetch(p.png)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const c = canvas.getContext('2d');
      c.drawImage(bitmap, 0, 0);
      const rgba = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const rgb = new Uint8Array((rgba.length / 4) * 3);
      for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgb.set(rgba.subarray(i, i + 3), j);
      const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', rgb));
      out.push({
        frame: p.frame,
        t: p.t,
        width: bitmap.width,
        height: bitmap.height,
        hash: [...hash].map((b) => b.toString(16).padStart(2, '0')).join(''),
      });
    }
    return out;
  });

// The recorded sound: {rate, channels, samples: Float32Array}.
export async function recordedSound(page) {
  const { rate, channels, base64 } = await page.evaluate(() => {
    const s = window.vexoplay.recording.sound;
    const bytes = new Uint8Array(s.samples.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { rate: s.rate, channels: s.channels, base64: btoa(text) };
  });
  const bytes = Buffer.from(base64, 'base64');
  return { rate, channels, samples: new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4) };
}
