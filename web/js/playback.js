// One video played on a canvas: the wasm player's frame cycle run from the page's timer,
// pictures drawn (and recorded), events sent as a <video> element sends them.

const STEP_DREW = 1;
const STEP_ENDED = 2;
const STEP_STOPPED = 4;
const STEP_DUE = 8;
// Between polls: the frame's wait, less a millisecond for the timer's lateness, and never
// so long that the sound driver misses a refill.
const LONGEST_WAIT_MS = 20;
const KEY_ENTER = 13;
const KEY_SPACE = 32;

let corePromise = null;
let fileCount = 0;

// The one wasm module of the page, with its sound output and captured stdout lines.
export function loadCore(options = {}) {
  if (!corePromise) {
    const sound = new SoundOutput();
    const captured = { lines: null, errors: null };
    corePromise = createVexoCore({
      ...options,
      print: (line) => (captured.lines ? captured.lines.push(line) : console.log(line)),
      printErr: (line) => (captured.errors ? captured.errors.push(line) : console.warn(line)),
      vexoAudio: sound,
    }).then((core) => {
      core.sound = sound;
      core.captured = captured;
      sound.onPlayed = (id, block, generation) => core._vexo_block_played(id, block, generation);
      setTimeout(() => core._vexo_warm_up(), 0);
      return core;
    });
  }
  return corePromise;
}

function withCString(core, text, use) {
  const bytes = new TextEncoder().encode(text);
  const p = core._vexo_alloc(bytes.length + 1);
  core.HEAPU8.set(bytes, p);
  core.HEAPU8[p + bytes.length] = 0;
  try {
    return use(p);
  } finally {
    core._vexo_free(p);
  }
}

const readCString = (core, p) => {
  let end = p;
  while (core.HEAPU8[end]) ++end;
  return new TextDecoder().decode(core.HEAPU8.subarray(p, end));
};

// A file's bytes handed to the module under a name of its own.
export class VexoFile {
  constructor(core, name, bytes) {
    this.core = core;
    this.name = name;
    this.key = `/file${++fileCount}`;
    const p = core._vexo_alloc(bytes.length);
    core.HEAPU8.set(bytes, p);
    withCString(core, this.key, (k) => core._vexo_add_file(k, p, bytes.length));
  }
  release() {
    withCString(this.core, this.key, (k) => this.core._vexo_remove_file(k));
  }
}

// An open video: null and the reason when it cannot be opened.
export function openVideo(core, file, withSound) {
  core.captured.errors = [];
  const p = withCString(core, file.key, (k) => core._vexo_open(k, withSound ? 1 : 0));
  const errors = core.captured.errors;
  core.captured.errors = null;
  if (p) return { video: p, problem: null };
  // vexotool's checks give their reason in their own line.
  const prefix = `vexotool info: ${file.key}: `;
  const line = errors.find((l) => l.startsWith(prefix));
  return { video: null, problem: line ? line.slice(prefix.length) : readCString(core, core._vexo_open_problem()) };
}

// What `vexotool info --json` says of an open video.
export function videoFacts(core, video, name) {
  core.captured.lines = [];
  withCString(core, name, (n) => core._vexo_print_facts(video, n));
  const line = core.captured.lines.join('');
  core.captured.lines = null;
  return JSON.parse(line);
}

// The sound format of the file's lowest usable track, or null (read from its header).
export function clockTrackFormat(bytes) {
  const signature = String.fromCharCode(...bytes.subarray(0, 4));
  if (bytes.length < 104 || (signature !== 'VXO2' && signature !== 'VXO4')) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let t = 0; t < 7; ++t) {
    const w = view.getUint32(72 + 4 * t, true);
    const rate = w & 0xffffff;
    if (rate && (w & ((1 << 30) | (1 << 26)))) return { rate };
  }
  return null;
}

export class Playback extends EventTarget {
  // canvas: where pictures go; recorder(canvas, frame) is called after each picture.
  constructor(core, canvas, recorder = null) {
    super();
    this.core = core;
    this.canvas = canvas;
    this.context2d = canvas.getContext('2d', { willReadFrequently: !!recorder });
    this.recorder = recorder;
    this.video = 0;
    this.timer = 0;
    this.frame = 0;
    this.frameCount = 0;
    this.frameTime = 0;
    this.ended = false;
    this.error = null;
    this.facts = null;
    this.started = false;
    this.seekingTo = null; // the frame a jump goes to, until its picture is drawn
  }

  // Opens the file; false (with error set) when it cannot be opened.
  open(file, withSound) {
    this.close();
    const { video, problem } = openVideo(this.core, file, withSound);
    this.ended = false;
    this.error = problem;
    if (!video) return false;
    const c = this.core;
    this.video = video;
    this.file = file;
    this.width = c._vexo_width(video);
    this.height = c._vexo_height(video);
    this.frameCount = c._vexo_frame_count(video);
    this.frameTime = c._vexo_frame_time(video);
    this.canvas.width = this.width;
    this.canvas.height = this.height;
    this.facts = videoFacts(c, video, file.name);
    return true;
  }

  get hasSound() {
    return !!this.video && this.core._vexo_has_sound(this.video) !== 0;
  }
  get paused() {
    return !!this.video && this.core._vexo_paused(this.video) !== 0;
  }
  get currentTime() {
    return (this.frame * this.frameTime) / 100000;
  }
  get duration() {
    return (this.frameCount * this.frameTime) / 100000;
  }
  // For turning seconds into frames, as the player does (15 when the video is unpaced).
  get framesPerSecond() {
    return this.frameTime ? 100000 / this.frameTime : 15;
  }
  get seeking() {
    return this.seekingTo !== null;
  }

  // Runs the cycle from the current frame.
  start() {
    if (!this.video || this.timer) return;
    this.started = true;
    this.emit('play');
    this.tick();
  }

  // Plays the first frame only: its picture stays while the page waits for a click.
  showFirstPicture() {
    if (!this.video) return;
    this.finish(this.core._vexo_step(this.video));
  }

  tick() {
    this.timer = 0;
    if (!this.video) return;
    let result = 0;
    for (let i = 0; i < 4; ++i) {
      result = this.core._vexo_step(this.video);
      if (!this.finish(result) || !(result & STEP_DUE)) break;
    }
    if (!this.video || this.ended || this.error) return;
    const wait = result & STEP_DUE ? 0 : this.core._vexo_wait_ms(this.video);
    this.timer = setTimeout(() => this.tick(), Math.min(Math.max(wait - 1, 1), LONGEST_WAIT_MS));
  }

  // Draws and reports what a step did; false when playing is over.
  finish(result) {
    if (result & STEP_DREW) this.draw();
    if (result & STEP_STOPPED) {
      this.error = readCString(this.core, this.core._vexo_error(this.video));
      this.seekingTo = null;
      this.ended = true;
      this.emit('error');
      return false;
    }
    if (result & STEP_ENDED) {
      this.ended = true;
      this.emit('ended');
      return false;
    }
    return true;
  }

  draw() {
    const c = this.core;
    const pixels = new Uint8ClampedArray(c.HEAPU8.buffer, c._vexo_rgba(this.video), this.width * this.height * 4);
    const [x, y, w, h] = c.HEAP32.subarray(c._vexo_changed(this.video) >> 2, (c._vexo_changed(this.video) >> 2) + 4);
    if (w > 0 && h > 0) this.context2d.putImageData(new ImageData(pixels, this.width, this.height), 0, 0, x, y, w, h);
    this.frame = c._vexo_shown_frame(this.video);
    if (this.recorder) this.recorder(this.canvas, this.frame);
    this.emit('timeupdate');
    if (this.seekingTo !== null) {
      this.seekingTo = null;
      this.emit('seeked');
    }
  }

  // Jumps to a frame (clamped to the video's): its picture is drawn at once and the video
  // goes on, or stays paused; after the end it shows paused. Past the last frame the file
  // ends as it does there. Announced with seeking and seeked, unless it only takes up a
  // position again.
  seek(frame, announced = true) {
    if (!this.video || this.error || !this.frameCount) return;
    const target = Math.min(Math.max(Math.floor(frame), 0), this.frameCount - 1);
    if (announced) {
      this.seekingTo = target;
      this.emit('seeking');
    }
    clearTimeout(this.timer);
    this.timer = 0;
    this.core._vexo_seek(this.video, target);
    this.ended = false;
    if (this.started) this.tick();
    else this.finish(this.core._vexo_step(this.video));
  }

  // The player's keys: Space pauses and goes on, Enter shows one frame while paused.
  key(code) {
    if (!this.video || this.ended) return;
    const wasPaused = this.paused;
    this.core._vexo_key(this.video, code);
    if (code === KEY_SPACE) this.emit(wasPaused ? 'play' : 'pause');
  }
  pause() {
    if (!this.paused) this.key(KEY_SPACE);
  }
  resume() {
    if (this.paused) this.key(KEY_SPACE);
  }
  stepFrame() {
    this.key(KEY_ENTER);
  }

  close() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (this.video) this.core._vexo_close(this.video);
    this.video = 0;
    this.started = false;
  }

  emit(type) {
    this.dispatchEvent(new Event(type));
  }
}
