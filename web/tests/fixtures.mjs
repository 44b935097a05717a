// Test videos made with the native vexotool, and what the native build decodes them to.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.VEXO_WEB_SITE || join(repo, 'build/web');
export const native = process.env.VEXO_NATIVE_BUILD || join(repo, 'build/release');
const vexotool = join(native, 'vexotool');

const run = (args) => execFileSync(vexotool, args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString();

// The first n pictures of the demo, as frame sources for smaller videos.
function demoFrames(dir, n) {
  const frames = join(dir, `frames_${n}`);
  mkdirSync(frames);
  const source = join(native, 'demo_frames');
  for (const name of readdirSync(source).filter((f) => f.endsWith('.png')).sort().slice(0, n))
    writeFileSync(join(frames, name), readFileSync(join(source, name)));
  return frames;
}

// name -> path of each test video: the demo (DCT track), shorter ones with a DPCM, a
// transform (rdft) and a PCM track, doubled and interlaced pictures, one without sound.
export function makeVideos() {
  const dir = mkdtempSync(join(tmpdir(), 'vexo-web-'));
  const frames = demoFrames(dir, 24);
  const tune = join(native, 'demo_frames/tune.wav');
  const videos = { demo: join(native, 'demo.vxo') };
  const encode = (name, options) => {
    videos[name] = join(dir, `${name}.vxo`);
    run(['encode', '--quiet', '--out', videos[name], ...options, frames]);
  };
  encode('dpcm_doubled', ['--double', '--track', `0:${tune}:dpcm`]);
  encode('rdft_interlaced', ['--interlace', '--fps', '12', '--track', `0:${tune}:rdft`]);
  encode('pcm', ['--fps', '20', '--track', `0:${tune}:pcm`]);
  encode('silent', ['--fps', '24']);
  const demo = readFileSync(videos.demo);
  videos.truncated = join(dir, 'truncated.vxo');
  writeFileSync(videos.truncated, demo.subarray(0, Math.floor(demo.length * 0.3)));
  // Sound tables intact, a run of 0xFF bytes in the video data of a late frame.
  const damaged = Buffer.from(demo);
  damaged.fill(0xff, Math.floor(demo.length * 0.8), Math.floor(demo.length * 0.8) + 3000);
  videos.damaged = join(dir, 'damaged.vxo');
  writeFileSync(videos.damaged, damaged);
  videos.garbage = join(dir, 'garbage.vxo');
  writeFileSync(videos.garbage, Buffer.from('this is not a video file, only some words in a row'.repeat(4)));
  return { dir, videos, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// `vexotool info --json` of a video.
export const nativeFacts = (path) => JSON.parse(run(['info', path, '--json']));

// The native error line of vexotool info for a damaged file ("" when it has none).
export function nativeError(path) {
  try {
    run(['info', path]);
    return '';
  } catch (e) {
    return e.stderr.toString().trim();
  }
}

// Where and why the native build stops decoding a file, as `vexotool frames` says it
// ("malformed frame N (reason)"; "" when it decodes every frame).
export function nativeStop(path, dir) {
  try {
    run(['frames', path, '--out', mkdtempSync(join(dir, 'frames-')), '--format', 'ppm']);
    return '';
  } catch (e) {
    return e.stderr.toString().trim().replace(`vexotool frames: ${path}: `, '');
  }
}

// Every frame's picture as the native build decodes it: [{width, height, rgb}].
export function nativeFrames(path, dir) {
  const out = mkdtempSync(join(dir, 'frames-'));
  run(['frames', path, '--out', out, '--format', 'ppm']);
  return readdirSync(out)
    .filter((f) => f.endsWith('.ppm'))
    .sort()
    .map((f) => readPpm(readFileSync(join(out, f))));
}

function readPpm(bytes) {
  let at = 0;
  const word = () => {
    while (/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    const start = at;
    while (!/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    return bytes.subarray(start, at).toString();
  };
  if (word() !== 'P6') throw new Error('not a binary PPM');
  const width = Number(word());
  const height = Number(word());
  word();
  return { width, height, rgb: bytes.subarray(at + 1, at + 1 + width * height * 3) };
}

// Track t's PCM as `vexotool audio` writes it: {rate, channels, bits, data}.
export function nativeAudio(path, track, dir) {
  const out = join(dir, `audio-${Date.now()}-${Math.random().toString(36).slice(2)}.wav`);
  run(['audio', path, '--track', String(track), '--out', out]);
  return readWav(readFileSync(out));
}

function readWav(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let format = null;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = bytes.subarray(at, at + 4).toString();
    const size = view.getUint32(at + 4, true);
    if (id === 'fmt ')
      format = { channels: view.getUint16(at + 10, true), rate: view.getUint32(at + 12, true), bits: view.getUint16(at + 22, true) };
    if (id === 'data') return { ...format, data: bytes.subarray(at + 8, at + 8 + size) };
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

export const haveNativeBuild = () => existsSync(vexotool) && existsSync(join(native, 'demo_frames/tune.wav'));
