// The page's sound output: one AudioWorklet node a device, playing the blocks the web sound
// driver writes, at the track's own rate, and reporting each block once it was played.

// The worklet's code; it runs in the audio thread, from this function's text.
function vexoWorkletMain() {
  class VexoBlockPlayer extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = []; // {block, generation, samples: interleaved stereo Float32Array}
      this.offset = 0; // frames of queue[0] already put out
      this.volume = [1, 1]; // the track's volume and pan
      this.master = 1; // the page's volume
      this.gain = [1, 1]; // both together
      // The gains over queue[0] from where each began: [frame, left, right], ...
      this.gains = null;
      this.port.onmessage = (e) => {
        const m = e.data;
        if (m.write) this.queue.push(m.write);
        else if (m.reset) this.reset();
        else if (m.volume) this.setGain(m.volume, this.master);
        else if ('master' in m) this.setGain(this.volume, m.master);
      };
    }
    setGain(volume, master) {
      this.volume = volume;
      this.master = master;
      this.gain = [volume[0] * master, volume[1] * master];
      if (this.gains) this.gains.push([this.offset, ...this.gain]);
    }
    // Reports what was put out of the block at the head of the queue, at which gains, and
    // drops it.
    finish(frames, complete) {
      const b = this.queue.shift();
      this.port.postMessage({ played: b.block, generation: b.generation, frames, complete, gains: this.gains });
      this.offset = 0;
      this.gains = null;
    }
    reset() {
      if (this.queue.length && this.offset) this.finish(this.offset, false);
      this.queue = [];
      this.offset = 0;
      this.gains = null;
    }
    process(inputs, outputs) {
      const [left, right] = outputs[0];
      const n = left.length;
      let i = 0;
      while (i < n && this.queue.length) {
        const s = this.queue[0].samples;
        const frames = s.length / 2;
        if (!this.gains) this.gains = [[0, ...this.gain]];
        const take = Math.min(n - i, frames - this.offset);
        for (let k = 0; k < take; ++k) {
          left[i + k] = s[2 * (this.offset + k)] * this.gain[0];
          right[i + k] = s[2 * (this.offset + k) + 1] * this.gain[1];
        }
        i += take;
        this.offset += take;
        if (this.offset >= frames) this.finish(frames, true);
      }
      for (; i < n; ++i) left[i] = right[i] = 0;
      return true;
    }
  }
  registerProcessor('vexo-block-player', VexoBlockPlayer);
}

const workletUrl = () =>
  URL.createObjectURL(new Blob([`(${vexoWorkletMain.toString()})();`], { type: 'text/javascript' }));

// Interleaved stereo floats from 8-bit unsigned or 16-bit signed little-endian PCM.
export function pcmToStereo(bytes, channels, bits) {
  const count = bits === 16 ? bytes.length >> 1 : bytes.length;
  const frames = Math.floor(count / channels);
  const out = new Float32Array(frames * 2);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const sample = bits === 16 ? (i) => view.getInt16(2 * i, true) / 32768 : (i) => (bytes[i] - 128) / 128;
  for (let f = 0; f < frames; ++f) {
    const l = sample(f * channels);
    out[2 * f] = l;
    out[2 * f + 1] = channels === 2 ? sample(f * channels + 1) : l;
  }
  return out;
}

// Interleaved stereo samples as the worklet put them out at the gains of its report
// ([frame, left, right] from each frame on; none: as they are).
function withGains(samples, gains) {
  if (!gains || gains.every(([, l, r]) => l === 1 && r === 1)) return samples;
  const out = new Float32Array(samples.length);
  for (const [i, [from, left, right]] of gains.entries()) {
    const end = Math.min(i + 1 < gains.length ? gains[i + 1][0] : Infinity, samples.length / 2);
    for (let f = from; f < end; ++f) {
      out[2 * f] = samples[2 * f] * left;
      out[2 * f + 1] = samples[2 * f + 1] * right;
    }
  }
  return out;
}

// The record of what the worklets put out: {rate, channels: 2, samples}.
export class SoundRecording {
  constructor() {
    this.rate = 0;
    this.channels = 2;
    this.parts = [];
    this.joined = new Float32Array(0);
    Object.defineProperty(this, 'samples', { enumerable: true, get: () => this.join() });
    Object.defineProperty(this, 'parts', { enumerable: false });
    Object.defineProperty(this, 'joined', { enumerable: false, writable: true });
  }
  add(rate, samples) {
    if (!this.rate) this.rate = rate;
    if (samples.length) this.parts.push(samples);
  }
  join() {
    if (!this.parts.length) return this.joined;
    const total = this.joined.length + this.parts.reduce((n, p) => n + p.length, 0);
    const all = new Float32Array(total);
    all.set(this.joined);
    let at = this.joined.length;
    for (const p of this.parts) {
      all.set(p, at);
      at += p.length;
    }
    this.parts.length = 0;
    this.joined = all;
    return all;
  }
}

// Audio contexts by rate, each with the worklet loaded; devices are nodes in them.
export class SoundOutput {
  constructor() {
    this.contexts = new Map(); // rate -> {context, ready: Promise}
    this.devices = new Map(); // id -> {node, rate, channels, bits, sent: Map}
    this.nextId = 1;
    this.master = 1;
    this.recording = null; // a SoundRecording, when the page records
    this.onPlayed = null; // (id, block, generation): the driver's done mark
  }

  // Starts the audio system early: the first context of a page takes the longest to make.
  warmUp() {
    if (typeof AudioContext === 'undefined' || this.contexts.size) return;
    this.prepare(48000).catch(() => {});
  }

  // A context at rate with the worklet loaded; answers whether it is running (false too
  // when the browser has no sound at that rate).
  async prepare(rate) {
    let entry = this.contexts.get(rate);
    try {
      if (!entry) {
        const context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
        entry = { context, loaded: false };
        entry.ready = context.audioWorklet.addModule(workletUrl()).then(() => (entry.loaded = true));
        this.contexts.set(rate, entry);
      }
      await entry.ready;
    } catch (e) {
      console.warn(`no sound at ${rate} Hz: ${e.message}`);
      return false;
    }
    return entry.context.state === 'running';
  }

  // Resumes the context at rate: from a click the browser lets sound start; otherwise it may
  // hold it back, and after a short wait the answer is false.
  async resume(rate) {
    await this.prepare(rate);
    const context = this.contexts.get(rate)?.context;
    if (!context) return false;
    await Promise.race([context.resume(), new Promise((done) => setTimeout(done, 300))]);
    return context.state === 'running';
  }

  running(rate) {
    const entry = this.contexts.get(rate);
    // A context that failed to load its worklet has no nodes to make.
    if (entry && !entry.loaded) return false;
    return !!entry && entry.context.state === 'running';
  }

  // The device interface of the web sound driver (Module.vexoAudio).
  open(rate, channels, bits) {
    if (!this.running(rate)) return 0;
    const context = this.contexts.get(rate).context;
    const node = new AudioWorkletNode(context, 'vexo-block-player', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [2],
    });
    node.connect(context.destination);
    const id = this.nextId++;
    // sent: 'generation:block' -> {generation, samples}; unsent: blocks not posted yet.
    const device = { node, rate, channels, bits, sent: new Map(), unsent: [] };
    node.port.onmessage = (e) => this.played(id, e.data);
    if (this.master !== 1) node.port.postMessage({ master: this.master });
    this.devices.set(id, device);
    return id;
  }
  // Blocks reach the worklet when the task that wrote them is done: a reset in the same
  // task drops them unsent. (Sound turned on after a jump made while it was off is first
  // given the silence it had queued, then restarted at the target; the worklet would
  // otherwise start on that silence before the reset came.)
  write(id, block, generation, bytes) {
    const d = this.devices.get(id);
    if (!d) return;
    const samples = pcmToStereo(bytes, d.channels, d.bits);
    if (!d.unsent.length) queueMicrotask(() => this.post(d));
    d.unsent.push({ block, generation, samples });
  }
  post(d) {
    for (const w of d.unsent.splice(0)) {
      d.sent.set(`${w.generation}:${w.block}`, w);
      d.node.port.postMessage({ write: w });
    }
  }
  reset(id) {
    const d = this.devices.get(id);
    if (!d) return;
    d.unsent.length = 0;
    d.node.port.postMessage({ reset: true });
  }
  close(id) {
    const d = this.devices.get(id);
    if (!d) return;
    this.devices.delete(id);
    d.unsent.length = 0;
    d.node.port.postMessage({ reset: true });
    // The node's last report (the part of a block it played before the reset) still counts.
    d.node.port.onmessage = (e) => this.recordPlayed(d, e.data);
    setTimeout(() => d.node.disconnect(), 100);
  }
  volume(id, left, right) {
    const d = this.devices.get(id);
    if (d) d.node.port.postMessage({ volume: [left, right] });
  }
  // The page's volume, 0 to 1, over every device's own.
  setMasterVolume(level) {
    this.master = level;
    for (const d of this.devices.values()) d.node.port.postMessage({ master: level });
  }

  recordPlayed(d, m) {
    const key = `${m.generation}:${m.played}`;
    const sent = d.sent.get(key);
    // The worklet reports in order: blocks sent before this one's reset will not be.
    for (const [k, w] of d.sent) if (w.generation < m.generation) d.sent.delete(k);
    if (!sent) return;
    d.sent.delete(key);
    if (this.recording) this.recording.add(d.rate, withGains(sent.samples.subarray(0, 2 * m.frames), m.gains));
  }
  played(id, m) {
    const d = this.devices.get(id);
    if (!d) return;
    this.recordPlayed(d, m);
    if (m.complete && this.onPlayed) this.onPlayed(id, m.played, m.generation);
  }
}
