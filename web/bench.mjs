// The web player's figures in headless Chromium, one JSON line: decode speed beside the
// native build's, code size, drop-to-first-picture, timing of real-time play, main-thread load.
// `node bench.mjs [VIDEO]`: VIDEO (default the demo) is the one played in real time and decoded.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { newPage, startSite } from './tests/browser.mjs';
import { native, site as built } from './tests/fixtures.mjs';

const video = resolve(process.argv[2] || join(native, 'demo.vxo'));
const dir = mkdtempSync(join(tmpdir(), 'vexo-bench-'));
const site = await startSite(dir, { video, demo: join(native, 'demo.vxo') });
const figures = {};
const repeat = 10;
const rounds = 3; // decode speeds are the best round of each: the machine may be busy

try {
  let nativeSpeed = 0;
  for (let round = 0; round < rounds; ++round) {
    const line = execFileSync(join(native, 'vexotool'), ['bench', video, '--repeat', String(repeat)]).toString();
    nativeSpeed = Math.max(nativeSpeed, JSON.parse(line).videoFramesPerSecond);
  }
  let page = await newPage(site.browser, `${site.url}element.html`);
  let web = 0;
  for (let round = 0; round < rounds; ++round)
    web = Math.max(web, await page.evaluate(async (repeat) => {
    const m = await import('./vexoplay.js');
    const core = await m.loadCore();
    const bytes = new Uint8Array(await (await fetch('video.vxo')).arrayBuffer());
    let seconds = 0;
    let frames = 0;
    for (let pass = 0; pass < repeat; ++pass) {
      const file = new m.VexoFile(core, 'video.vxo', bytes);
      const { video } = m.openVideo(core, file, false);
      const count = core._vexo_frame_count(video);
      const start = performance.now();
      for (let k = 0; k < count; ++k) {
        if (!core._vexo_decode_frame(video)) break;
        if (k + 1 < count) core._vexo_advance_frame(video);
      }
      seconds += (performance.now() - start) / 1000;
      frames += count;
      core._vexo_close(video);
      file.release();
    }
    return frames / seconds;
  }, repeat));
  figures.decodeFramesPerSecond = { chromium: Math.round(web), native: nativeSpeed };
  figures.decodeShareOfNative = +(web / nativeSpeed).toFixed(3);
  await page.close();

  const js = readFileSync(join(built, 'vexoplay.js'));
  const wasm = readFileSync(join(built, 'vexoplay.wasm'));
  figures.codeBytes = { js: js.length, wasm: wasm.length, gzipTotal: gzipSync(js, { level: 9 }).length + gzipSync(wasm, { level: 9 }).length };

  // A drop of the demo on a loaded page, to the first picture drawn.
  page = await newPage(site.browser, `${site.url}index.html?record=1`);
  await page.waitForFunction(() => window.vexoplay?.recording);
  await page.waitForTimeout(500);
  figures.dropToFirstPictureMs = await page.evaluate(async () => {
    const bytes = await (await fetch('demo.vxo')).arrayBuffer();
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], 'demo.vxo'));
    const t0 = performance.now();
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    while (!window.vexoplay.recording.pictures.length) await new Promise((done) => setTimeout(done, 1));
    return +(window.vexoplay.recording.pictures[0].t - t0).toFixed(1);
  });
  await page.close();

  // Real-time play, recorded: frames missing and each picture against the sound clock.
  page = await newPage(site.browser, `${site.url}index.html?src=video.vxo&record=1`);
  await page.waitForFunction(() => window.vexoplay?.state?.ended, null, { timeout: 120000 });
  const timing = await page.evaluate(() => {
    const pictures = window.vexoplay.recording.pictures;
    const frameMs = 1000 / 14.999;
    // Each picture's time against its frame's time on the clock, the clock's start taken as
    // the one that fits the pictures best (their median).
    const raw = pictures.map((p) => p.t - pictures[0].t - p.frame * frameMs);
    const median = [...raw].sort((a, b) => a - b)[raw.length >> 1];
    const off = raw.map((o) => Math.abs(o - median)).sort((a, b) => a - b);
    const frames = new Set(pictures.map((p) => p.frame));
    return {
      frames: window.vexoplay.state.frameCount,
      skipped: window.vexoplay.state.frameCount - frames.size,
      worstOffClockMs: +off.at(-1).toFixed(1),
      p95OffClockMs: +off[Math.floor(off.length * 0.95)].toFixed(1),
      within20Ms: off.filter((o) => o <= 20).length,
    };
  });
  figures.realTime = timing;
  await page.close();

  // The main thread's busy share while the video plays (tasks of any kind, from the browser's own count).
  page = await newPage(site.browser, `${site.url}index.html?src=video.vxo`);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.waitForFunction(() => window.vexoplay?.state?.frame >= 15);
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const a = await metric();
  await page.waitForTimeout(5000);
  const b = await metric();
  figures.mainThreadBusyShare = +((b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp)).toFixed(3);
  await page.close();
} finally {
  await site.close();
  rmSync(dir, { recursive: true, force: true });
}
console.log(JSON.stringify(figures));
