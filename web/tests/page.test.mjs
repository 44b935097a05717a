// The page and the element in headless Chromium, through window.vexoplay and the element's events.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { newPage, recordedPictures, recordedSound, startSite, waitForEnd } from './browser.mjs';
import { makeVideos, nativeAudio, nativeError, nativeFacts, nativeFrames, nativeStop } from './fixtures.mjs';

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

// Sample frames faded in where the sound starts again after a jump.
const FADE_FRAMES = 64;

// The sound put out across jumps: the native decode from its start, then from each jump's
// target frame on, at that frame's time to within 4 sample frames (after its fade-in);
// answers how many sample frames each part ran.
async function checkJumpSound(page, name, targets) {
  const sound = await recordedSound(page);
  const { frameTime } = nativeFacts(fixture.videos[name]);
  const expected = nativeStereo(name);
  const got = sound.samples;
  // Equal samples of got from i and expected from j on.
  const run = (i, j) => {
    let n = 0;
    while (i + n < got.length && j + n < expected.length && got[i + n] === expected[j + n]) ++n;
    return n;
  };
  const lengths = [run(0, 0) >> 1];
  let at = 2 * lengths[0];
  for (const k of targets) {
    if (at >= got.length) break;
    // Sample frames put out after the fade-in, of which this many must follow the track.
    const rest = (got.length - at) / 2 - FADE_FRAMES;
    if (rest <= 0) {
      // The file ended while the sound was fading in.
      lengths.push((got.length - at) / 2);
      at = got.length;
      break;
    }
    const need = 2 * Math.min(1000, rest);
    const from = (f) => run(at + 2 * FADE_FRAMES, 2 * (f + FADE_FRAMES));
    const time = Math.round((k * frameTime * sound.rate) / 100000);
    const start = [0, -1, 1, -2, 2, -3, 3, -4, 4].map((d) => time + d).find((f) => from(f) >= need);
    if (start === undefined) {
      const near = [...Array(8001).keys()].map((d) => time + d - 4000).find((f) => f >= 0 && from(f) >= Math.min(need, 400));
      assert.fail(`${name}: the sound after the jump to frame ${k} starts at sample frame ${near ?? 'none near'}, not at ${time}`);
    }
    const n = FADE_FRAMES + (from(start) >> 1);
    lengths.push(n);
    at += 2 * n;
  }
  assert.equal(at, got.length, `${name}: sound put out past the last jump's part`);
  return lengths;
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

  test('jumps by the keys: the target frame on, its sound from its time; past the end ends the file', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?src=demo.vxo&record=1`);
    await page.waitForFunction(() => window.vexoplay?.state?.frame >= 8);
    await page.keyboard.press('ArrowRight');
    const shown = await page.evaluate(() => window.vexoplay.state.frame);
    await page.waitForFunction((f) => window.vexoplay.state.frame >= f + 12, shown);
    assert.equal(await page.textContent('#notice'), `0:${String(Math.floor(shown / 15)).padStart(2, '0')} / 0:10`);
    await page.keyboard.press('ArrowUp');
    await waitForEnd(page);
    const frames = (await checkPictures(page, 'demo')).map((p) => p.frame);
    const jump = frames.findIndex((f, i) => i > 0 && f !== frames[i - 1] + 1);
    const target = frames[jump];
    assert.equal(target, frames[jump - 1] + 75, '5 s on from the frame shown');
    assert.deepEqual(frames.slice(0, jump), [...Array(jump).keys()]);
    assert.deepEqual(frames.slice(jump, -1), [...Array(frames.length - 1 - jump).keys()].map((i) => target + i));
    assert.equal(frames.at(-1), 149, 'a minute on is past the end: the last frame');
    const parts = await checkJumpSound(page, 'demo', [target, 149]);
    assert.ok(parts[1] >= 0.6 * 22050, `sound after the jump: ${parts[1]} sample frames`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a jump while paused shows its frame and stays paused; the sound goes on from there', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?src=demo.vxo&record=1`);
    await page.waitForFunction(() => window.vexoplay?.state?.frame >= 5);
    await page.keyboard.press('Space');
    const count = () => page.evaluate(() => window.vexoplay.recording.pictures.length);
    const lastPicture = () => page.evaluate(() => window.vexoplay.recording.pictures.at(-1).frame);
    for (const [key, frame] of [['End', 149], ['ArrowLeft', 149 - 75], ['Home', 0]]) {
      const before = await count();
      await page.keyboard.press(key);
      await page.waitForFunction((n) => window.vexoplay.recording.pictures.length > n, before);
      await page.waitForTimeout(250);
      assert.equal(await count(), before + 1, `${key}: one picture while paused`);
      assert.equal(await lastPicture(), frame, `${key}: its frame`);
      const state = await page.evaluate(() => window.vexoplay.state);
      assert.deepEqual([state.frame, state.paused, state.ended], [frame, true, false], `${key}: paused there`);
    }
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.vexoplay.state.frame >= 12);
    await page.keyboard.press('PageDown');
    await waitForEnd(page);
    const frames = (await checkPictures(page, 'demo')).map((p) => p.frame);
    const resumed = frames.lastIndexOf(0);
    assert.deepEqual(frames.slice(resumed), [...Array(frames.length - resumed).keys()], 'on from the first frame');
    // Paused, the sound stopped. Frame 0 was shown then: playing goes on with frame 1, and
    // the sound with frame 1's.
    const parts = await checkJumpSound(page, 'demo', [1]);
    assert.ok(parts[1] >= 0.5 * 22050, `sound after going on: ${parts[1]} sample frames`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Page Up and Page Down go to the file before and after; on the first file, to its start', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?record=1`);
    await page.setInputFiles('#chooser', ['pcm', 'silent'].map((n) => join(site.root, `${n}.vxo`)));
    const playing = (file, frame) =>
      page.waitForFunction(([f, k]) => window.vexoplay.state.file === f && window.vexoplay.state.frame >= k, [file, frame]);
    await playing('pcm.vxo', 5);
    await page.keyboard.press('PageUp');
    await playing('silent.vxo', 5);
    await page.keyboard.press('PageUp');
    await playing('pcm.vxo', 5);
    await page.keyboard.press('PageDown');
    await page.waitForFunction(() => window.vexoplay.state.file === 'silent.vxo' && window.vexoplay.state.ended);
    const frames = (await recordedPictures(page)).map((p) => p.frame);
    const starts = frames.flatMap((f, i) => (f === 0 ? [i] : []));
    // pcm from its start twice (Page Up on the first file), silent, pcm again, silent to its end.
    assert.equal(starts.length, 5);
    assert.deepEqual(frames.slice(starts[4]), [...Array(24).keys()]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('M turns the sound off and on, 9 and 0 change the volume: the sound put out at those gains', async () => {
    const page = await newPage(site.browser, `${site.url}index.html?src=pcm.vxo&record=1`);
    for (const [key, frame, notice] of [['9', 3, 'Volume: 90%'], ['m', 8, 'Sound off'], ['M', 13, 'Volume: 90%']]) {
      await page.waitForFunction((k) => window.vexoplay?.state?.frame >= k, frame);
      await page.keyboard.press(key);
      assert.equal(await page.textContent('#notice'), notice);
    }
    await waitForEnd(page);
    const expected = nativeStereo('pcm');
    const got = (await recordedSound(page)).samples;
    // The gain of each sample frame, where it tells; then the runs of equal gains.
    const gains = [];
    for (let f = 0; 2 * f < got.length; ++f) {
      const [l, r] = [expected[2 * f], expected[2 * f + 1]];
      if (l === 0 && r === 0) continue;
      const g = [1, 0.9, 0].find((g) => got[2 * f] === Math.fround(l * g) && got[2 * f + 1] === Math.fround(r * g));
      assert.notEqual(g, undefined, `sample frame ${f} at none of the gains`);
      if (gains.at(-1) !== g) gains.push(g);
    }
    assert.deepEqual(gains, [1, 0.9, 0, 0.9]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a jump across a damaged frame stops there with the reason vexotool gives', async () => {
    const stop = nativeStop(fixture.videos.damaged, fixture.dir);
    assert.match(stop, /^malformed frame \d+ /);
    const page = await newPage(site.browser, `${site.url}index.html?src=damaged.vxo&record=1`);
    await page.waitForFunction(() => window.vexoplay?.state?.frame >= 3);
    await page.keyboard.press('End');
    await waitForEnd(page);
    const state = await page.evaluate(() => window.vexoplay.state);
    assert.equal(state.error, stop);
    assert.equal(await page.textContent('#status'), `damaged.vxo: ${stop}`);
    assert.ok(state.frame < 10, 'no picture past the jump');
    assert.deepEqual(page.errors, []);
    await page.close();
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

  test('the element jumps by currentTime and by its position bar, with seeking and seeked', async () => {
    const page = await newPage(site.browser, `${site.url}element.html`);
    const frames = nativeFrames(fixture.videos.pcm, fixture.dir);
    await page.evaluate(async () => {
      const player = document.getElementById('player');
      window.seen = [];
      for (const type of ['play', 'pause', 'ended', 'timeupdate', 'seeking', 'seeked'])
        player.addEventListener(type, () => window.seen.push([type, player.currentTime, player.seeking]));
      await customElements.whenDefined('vexo-player');
      await player.loading;
      window.seen.length = 0;
    });
    // SHA-256 of the element's picture, with its time; the events since the last look.
    const look = () =>
      page.evaluate(async () => {
        const player = document.getElementById('player');
        const canvas = player.shadowRoot.querySelector('canvas');
        const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = new Uint8Array((rgba.length / 4) * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgb.set(rgba.subarray(i, i + 3), j);
        const hash = [...new Uint8Array(await crypto.subtle.digest('SHA-256', rgb))].map((b) => b.toString(16).padStart(2, '0'));
        const seen = window.seen.splice(0);
        return { hash: hash.join(''), time: player.currentTime, paused: player.paused, ended: player.ended, seen };
      });
    const shows = (view, frame, what) => {
      assert.equal(view.hash, sha(frames[frame].rgb), `${what}: the picture of frame ${frame}`);
      assert.ok(Math.abs(view.time - frame / 20) < 1e-9, `${what}: currentTime ${view.time} for frame ${frame}`);
    };

    // Set before playing: the frame whose time span holds the time.
    await page.evaluate(() => (document.getElementById('player').currentTime = 0.63));
    let view = await look();
    shows(view, 12, 'currentTime = 0.63');
    assert.deepEqual(view.seen.map(([type, , seeking]) => [type, seeking]), [['seeking', true], ['timeupdate', true], ['seeked', false]]);
    // A click on the position bar, then a drag along it.
    const bar = page.locator('vexo-player input[type=range]');
    const box = await bar.boundingBox();
    const at = (fraction) => [box.x + box.width * fraction, box.y + box.height / 2];
    await page.mouse.click(...at(0.25));
    view = await look();
    const clicked = Number(await bar.inputValue());
    assert.ok(Math.abs(clicked - 0.25 * 23) <= 1.5, `a click at a quarter: frame ${clicked}`);
    shows(view, clicked, 'the click');
    await page.mouse.move(...at(0.3));
    await page.mouse.down();
    for (const f of [0.4, 0.5, 0.6, 0.7]) await page.mouse.move(...at(f));
    await page.mouse.up();
    view = await look();
    const dragged = Number(await bar.inputValue());
    assert.ok(Math.abs(dragged - 0.7 * 23) <= 1.5, `a drag to 70%: frame ${dragged}`);
    shows(view, dragged, 'the drag');
    assert.ok(view.seen.filter(([type]) => type === 'seeked').length >= 3, 'a jump at each step of the drag');
    // Playing goes on from there to the end; a jump after the end shows its frame, paused.
    await page.evaluate(async () => {
      const player = document.getElementById('player');
      const ended = new Promise((done) => player.addEventListener('ended', done));
      await player.play();
      await ended;
    });
    view = await look();
    assert.deepEqual(view.seen.filter(([type]) => type.startsWith('seek')), [], 'playing is no jump');
    const played = view.seen.filter(([type]) => type === 'timeupdate').map(([, time]) => Math.round(time * 20));
    assert.deepEqual(played, [...Array(24 - dragged).keys()].map((i) => dragged + i), 'on from the frame dragged to');
    await page.evaluate(() => (document.getElementById('player').currentTime = 0.3));
    view = await look();
    shows(view, 6, 'a jump after the end');
    assert.deepEqual([view.paused, view.ended], [true, false]);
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
