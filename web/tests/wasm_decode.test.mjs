// The wasm build in node: every frame and every sample of the test videos as the native build decodes them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { makeVideos, nativeAudio, nativeError, nativeFacts, nativeFrames, site } from './fixtures.mjs';

let fixture;
let web;
let core;

before(async () => {
  fixture = makeVideos();
  web = await import(join(site, 'vexoplay.js'));
  core = await web.loadCore({ wasmBinary: readFileSync(join(site, 'vexoplay.wasm')) });
});
after(() => fixture?.remove());

function open(name) {
  const file = new web.VexoFile(core, name, readFileSync(fixture.videos[name]));
  const { video, problem } = web.openVideo(core, file, false);
  return { file, video, problem };
}

// Decodes every regular frame; per frame the RGB picture and each track's chunk PCM.
function decodeAll(video, tracks) {
  const width = core._vexo_width(video);
  const height = core._vexo_height(video);
  const count = core._vexo_frame_count(video);
  const audio = tracks.map((t) => ({ t, handle: core._vexo_track_open(video, t), parts: [] }));
  const out = core._vexo_alloc(4);
  const pictures = [];
  for (let k = 0; k < count; ++k) {
    assert.equal(core._vexo_decode_frame(video), 1, `frame ${k} decodes`);
    const indices = core.HEAPU8.subarray(core._vexo_indices(video), core._vexo_indices(video) + width * height);
    const palette = core.HEAPU8.subarray(core._vexo_palette(video), core._vexo_palette(video) + 768);
    const rgb = new Uint8Array(width * height * 3);
    for (let i = 0; i < indices.length; ++i) rgb.set(palette.subarray(3 * indices[i], 3 * indices[i] + 3), 3 * i);
    pictures.push(rgb);
    for (const a of audio) {
      const n = core._vexo_track_chunk(a.handle, video, a.t, out);
      const p = core.HEAPU32[out >> 2];
      a.parts.push(core.HEAPU8.slice(p, p + n));
    }
    if (k + 1 < count) core._vexo_advance_frame(video);
  }
  core._vexo_free(out);
  for (const a of audio) core._vexo_track_close(a.handle);
  return { width, height, pictures, audio: audio.map((a) => Buffer.concat(a.parts)) };
}

const decoded = ['demo', 'dpcm_doubled', 'rdft_interlaced', 'pcm', 'silent'];

for (const name of decoded) {
  test(`${name}: every frame and sample as the native build decodes them`, () => {
    const path = fixture.videos[name];
    const facts = nativeFacts(path);
    const { file, video, problem } = open(name);
    assert.equal(problem, null);
    try {
      assert.deepEqual(web.videoFacts(core, video, path), facts);
      const tracks = facts.tracks.map((t) => t.index);
      const wasm = decodeAll(video, tracks);
      const frames = nativeFrames(path, fixture.dir);
      assert.equal(wasm.pictures.length, frames.length);
      for (const [k, frame] of frames.entries()) {
        assert.equal(wasm.width, frame.width);
        assert.equal(wasm.height, frame.height);
        assert.ok(Buffer.from(wasm.pictures[k]).equals(frame.rgb), `frame ${k} of ${name} differs`);
      }
      for (const [i, t] of tracks.entries()) {
        const pcm = nativeAudio(path, t, fixture.dir).data;
        // vexotool writes whole sample frames: a partial one at the end stays out.
        assert.ok(pcm.length > 0 && wasm.audio[i].length - pcm.length < 4, `track ${t} length`);
        assert.ok(wasm.audio[i].subarray(0, pcm.length).equals(pcm), `track ${t} of ${name} differs`);
      }
    } finally {
      core._vexo_close(video);
      file.release();
    }
  });
}

// The picture a step drew (RGBA on the canvas) as RGB.
function drawnPicture(video) {
  const size = core._vexo_width(video) * core._vexo_height(video);
  const rgba = core.HEAPU8.subarray(core._vexo_rgba(video), core._vexo_rgba(video) + 4 * size);
  const rgb = Buffer.alloc(3 * size);
  for (let i = 0; i < size; ++i) rgb.set(rgba.subarray(4 * i, 4 * i + 3), 3 * i);
  return rgb;
}

test('a jump draws its target as the native build decodes it, forward, back and past the end', () => {
  const STEP_DREW = 1;
  const STEP_ENDED = 2;
  for (const name of ['demo', 'dpcm_doubled', 'rdft_interlaced']) {
    const frames = nativeFrames(fixture.videos[name], fixture.dir);
    const last = frames.length - 1;
    const { file, video } = open(name);
    try {
      // Played up to frame 3 first, so that the first jump starts from a decoded picture.
      for (let k = 0; k <= 3; ++k) core._vexo_step(video);
      const jumps = [
        [last - 2, last - 2],
        [7, 7],
        [0, 0],
        [Math.floor(last / 2), Math.floor(last / 2)],
        [last + 50, last],
      ];
      for (const [to, shown] of jumps) {
        assert.equal(core._vexo_seek(video, to), 1);
        const result = core._vexo_step(video);
        assert.ok(result & STEP_DREW, `${name}: the jump to ${to} draws`);
        assert.equal(core._vexo_shown_frame(video), shown);
        assert.ok(drawnPicture(video).equals(frames[shown].rgb), `${name}: picture after the jump to ${to}`);
        // The last frame ends the file as it does in playing.
        assert.equal(!!(result & STEP_ENDED), shown === last, `${name}: the jump to ${to} ends the file`);
      }
      // After the end, a jump shows its frame, paused.
      assert.equal(core._vexo_seek(video, 5), 1);
      core._vexo_step(video);
      assert.ok(drawnPicture(video).equals(frames[5].rgb));
      assert.equal(core._vexo_paused(video), 1);
    } finally {
      core._vexo_close(video);
      file.release();
    }
  }
});

test('damaged files: the reason vexotool gives', () => {
  for (const name of ['truncated', 'garbage']) {
    const path = fixture.videos[name];
    const expected = nativeError(path);
    assert.match(expected, /^vexotool info: /);
    const { file, video, problem } = open(name);
    let reason = problem;
    if (video) {
      while (core._vexo_decode_frame(video) && core._vexo_frame(video) + 1 < core._vexo_frame_count(video))
        core._vexo_advance_frame(video);
      const stop = core._vexo_stop_reason(video);
      reason = new TextDecoder().decode(core.HEAPU8.subarray(stop, core.HEAPU8.indexOf(0, stop)));
      core._vexo_close(video);
    }
    file.release();
    assert.equal(`vexotool info: ${path}: ${reason}`, expected);
  }
});
