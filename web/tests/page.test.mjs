// The page and the element in headless Chromium, through window.vexoplay and the element's events.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { newPage, recordedPictures, recordedSound, startSite, waitForEnd } from './browser.mjs';
import { makeVideos, nativeAudio, nativeError, nativeFacts, nativeFrames } from './fixtures.mjs';

let fixture;
let site;

before(async () => {
  fixture = makeVideos();
  site = await startSite(fixture.dir, fixture.videos);
});
after(async () => {
  await site?.close();
  fixture?.remove();
});

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The native decode of a track as the worklet's interleaved stereo floats.
function nativeStereo(name) {
  const { channels, bits, data } = nativeAudio(fixture.videos[name], 0, fixture.dir);
  const count = bits === 16 ? data.length / 2 : data.length;
  const sample = (i) => (bits === 16 ? data.readInt16LE(2 * i) / 32768 : (data[i] - 128) / 128);
  const frames = Math.floor(count / channels);
  const out = new Float32Array(frames * 2);
  for (let f = 0; f < frames; ++f) {
    out[2 * f] = sample(f * channels);
    out[2 * f + 1] = sample(f * channels + channels - 1);
  }
  return out;
}

// Every picture drawn is the native picture of its frame; answers the pictures.
async function checkPictures(page, name) {
  const pictures = await recordedPictures(page);
  const frames = nativeFrames(fixture.videos[name], fixture.dir);
  for (const p of pictures) {
    assert.equal(p.width, frames[p.frame].width);
    assert.equal(p.height, frames[p.frame].height);
    assert.equal(p.hash, sha(frames[p.frame].rgb), `${name}: picture of frame ${p.frame}`);
  }
  return pictures;
}

// The sound put out is the native decode from its first sample on, without gaps.
async function checkSound(page, name, least) {
  const sound = await recordedSound(page);
  const facts = nativeFacts(fixture.videos[name]);
  assert.equal(sound.rate, facts.tracks[0].rate);
  assert.equal(sound.channels, 2);
  const expected = nativeStereo(name);
  assert.ok(sound.samples.length >= least * 2 * sound.rate, `${name}: ${sound.samples.length / 2} sample frames put out`);
  assert.ok(sound.samples.length <= expected.length);
  const firstDifference = sound.samples.findIndex((v, i) => v !== expected[i]);
  assert.equal(firstDifference, -1, `${name}: sound differs from sample ${firstDifference >> 1} on`);
}

describe('the page', { concurrency: true }, () => {
  test('plays a video with sound, each picture on time by the sound clock', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?src=demo.vxo&record=1`);
    await waitForEnd(page);
    const state = await page.evaluate(() => window.vexoplay.state);
    assert.deepEqual(state, { file: 'demo.vxo', frame: 149, frameCount: 150, paused: false, ended: true, error: null });
    const pictures = await checkPictures(page, 'demo');
    assert.deepEqual(pictures.map((p) => p.frame), [...Array(150).keys()], 'every frame drawn once, in order');
    // Frame k is due k frame times after frame 0 on the sound clock: paced, neither hurried
    // nor held back (the precise figure is web/bench.mjs's; this only catches wrong pacing).
    const offsets = pictures.map((p, k) => p.t - pictures[0].t - k * 66.67).sort((a, b) => a - b);
    const median = offsets[offsets.length >> 1];
    assert.ok(offsets[0] - median > -150 && offsets.at(-1) - median < 150, `pictures off their time: ${offsets[0]} to ${offsets.at(-1)} ms`);
    await checkSound(page, 'demo', 9.5);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('pauses and goes on; Enter shows one frame while paused', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?src=pcm.vxo&record=1`);
    await page.waitForFunction(() => window.vexoplay?.state?.frame >= 5);
    await page.keyboard.press('Space');
    const paused = await page.evaluate(() => window.vexoplay.state);
    assert.equal(paused.paused, true);
    await page.waitForTimeout(400);
    const still = await page.evaluate(() => window.vexoplay.state.frame);
    assert.ok(still <= paused.frame + 1, 'no frame plays while paused');
    await page.keyboard.press('Enter');
    await page.waitForFunction((f) => window.vexoplay.state.frame === f + 1, still);
    await page.keyboard.press('Space');
    assert.equal(await page.evaluate(() => window.vexoplay.state.paused), false);
    await waitForEnd(page);
    const pictures = await checkPictures(page, 'pcm');
    assert.deepEqual(pictures.map((p) => p.frame), [...Array(24).keys()]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('plays the files chosen as a list, doubled and interlaced at their reported height', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?record=1`);
    await page.setInputFiles('#chooser', ['dpcm_doubled', 'rdft_interlaced', 'silent'].map((n) => join(site.root, `${n}.vxo`)));
    await page.waitForFunction(() => window.vexoplay.state.file === 'silent.vxo' && window.vexoplay.state.ended);
    const pictures = await recordedPictures(page);
    assert.equal(pictures.length, 3 * 24);
    const [doubled, interlaced] = ['dpcm_doubled', 'rdft_interlaced'].map((n) => nativeFacts(fixture.videos[n]));
    assert.equal(pictures[0].height, doubled.reportedHeight);
    assert.equal(pictures[24].height, interlaced.reportedHeight);
    const names = ['dpcm_doubled', 'rdft_interlaced', 'silent'];
    for (const [i, name] of names.entries()) {
      const frames = nativeFrames(fixture.videos[name], fixture.dir);
      for (const p of pictures.slice(24 * i, 24 * i + 24)) assert.equal(p.hash, sha(frames[p.frame].rgb), `${name} frame ${p.frame}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('reports a damaged file with the reason vexotool gives', async () => {
    for (const name of ['truncated', 'garbage']) {
      const page = await newPage(site.browser, `${site.url}index.html?src=${name}.vxo&record=1`);
      await waitForEnd(page);
      const state = await page.evaluate(() => window.vexoplay.state);
      const native = nativeError(fixture.videos[name]);
      assert.equal(`vexotool info: ${fixture.videos[name]}: ${state.error}`, native);
      assert.equal(await page.textContent('#status'), `${name}.vxo: ${state.error}`);
      if (name === 'truncated') await checkPictures(page, 'demo');
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });

  test('the element plays with its events', async () => {
    const page = await newPage(site.browser, `${site.url}element.html`);
    const events = await page.evaluate(async () => {
      const player = document.getElementById('player');
      const seen = [];
      for (const type of ['play', 'pause', 'ended', 'error', 'timeupdate'])
        player.addEventListener(type, () => seen.at(-1) !== type && seen.push(type));
      await customElements.whenDefined('vexo-player');
      await player.loading;
      const ended = new Promise((done) => player.addEventListener('ended', done));
      await player.play();
      await new Promise((done) => setTimeout(done, 300));
      player.pause();
      const pausedAt = player.currentTime;
      await new Promise((done) => setTimeout(done, 300));
      const still = player.currentTime === pausedAt && player.paused;
      await player.play();
      await ended;
      return { seen, still, ended: player.ended, duration: player.duration };
    });
    assert.equal(events.still, true);
    assert.equal(events.ended, true);
    assert.ok(Math.abs(events.duration - 1.2) < 0.01);
    assert.deepEqual(events.seen.filter((e) => e !== 'timeupdate'), ['play', 'pause', 'play', 'ended']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// Headless Chromium lets sound start without a gesture whatever its autoplay switch says:
// this stands in for a browser that holds sound back until a click.
function holdSoundBack() {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(options) {
      super(options);
      this.held = true;
      super.suspend();
    }
    get state() {
      return this.held ? 'suspended' : super.state;
    }
    resume() {
      if (!navigator.userActivation.isActive) return new Promise(() => {});
      this.held = false;
      return super.resume();
    }
  };
}

test('without leave to play sound: the first picture and a Play button until a click', async () => {
  const page = await site.browser.newPage();
  await page.addInitScript(holdSoundBack);
  await page.goto(`${site.url}index.html?src=demo.vxo&record=1`);
  await page.waitForSelector('#play:not([hidden])');
  await page.waitForTimeout(300);
  assert.deepEqual((await page.evaluate(() => window.vexoplay.recording.pictures)).map((p) => p.frame), [0]);
  await page.click('#play');
  await page.waitForFunction(() => window.vexoplay.state.frame >= 10);
  const sound = await recordedSound(page);
  assert.ok(sound.samples.length > 0, 'the click started the sound');
  await page.close();
});
