// <vexo-player src="film.vxo" controls>: a Vexo video on any page, with the events and the
// basic properties and methods of a <video> element.

const elementStyle = `
:host { display: inline-block; position: relative; background: #000; line-height: 0; }
canvas { image-rendering: pixelated; display: block; width: 100%; height: auto; }
.bar { display: none; align-items: center; gap: 6px; padding: 4px 6px; background: #222; color: #eee;
  font: 12px system-ui, sans-serif; line-height: 1.4; }
:host([controls]) .bar { display: flex; }
button { font: inherit; min-width: 4.5em; }
input[type=range] { flex: 1; margin: 0; accent-color: #2f7dea; }
.big { position: absolute; inset: 0; margin: auto; width: 4.5em; height: 2.5em; font-size: 18px; display: none; }
:host([data-waiting]) .big { display: block; }
`;

const formatTime = (s) => `${Math.floor(s / 60)}:${String(Math.floor(s % 60)).padStart(2, '0')}`;

// Node has no HTMLElement: the module still loads there (for its tests).
const ElementBase = typeof HTMLElement === 'undefined' ? class {} : HTMLElement;

export class VexoPlayerElement extends ElementBase {
  static get observedAttributes() {
    return ['src'];
  }

  constructor() {
    super();
    const root = this.attachShadow({ mode: 'open' });
    root.innerHTML = `<style>${elementStyle}</style><canvas part="screen"></canvas>
      <button class="big" part="play-button">Play</button>
      <div class="bar" part="controls"><button class="toggle">Play</button>
      <input type="range" part="position" aria-label="Position" value="0" min="0" max="1" step="1">
      <span class="time">0:00 / 0:00</span></div>`;
    this.canvas = root.querySelector('canvas');
    this.toggle = root.querySelector('.toggle');
    this.position = root.querySelector('input');
    this.time = root.querySelector('.time');
    this.toggle.addEventListener('click', () => (this.paused ? this.play() : this.pause()));
    // A click or a drag on the position bar jumps to its frame; while the bar is held, the
    // pictures do not move it.
    this.position.addEventListener('input', () => this.playback?.seek(Number(this.position.value)));
    this.position.addEventListener('pointerdown', () => (this.holding = true));
    for (const type of ['pointerup', 'pointercancel', 'change'])
      this.position.addEventListener(type, () => (this.holding = false));
    root.querySelector('.big').addEventListener('click', () => this.play());
    this.playback = null;
    this.file = null;
    this.format = null;
    this.loading = null;
    this.wanted = 0; // counts loads: a newer src wins
    this.holding = false;
  }

  attributeChangedCallback() {
    if (this.isConnected) this.load();
  }
  connectedCallback() {
    if (!this.loading) this.load();
  }
  disconnectedCallback() {
    this.playback?.close();
  }

  get src() {
    return this.getAttribute('src') || '';
  }
  set src(value) {
    this.setAttribute('src', value);
  }
  get paused() {
    return !this.playback || !this.playback.started || this.playback.paused || this.playback.ended;
  }
  get ended() {
    return !!this.playback?.ended;
  }
  get error() {
    return this.playback?.error ?? this.loadError ?? null;
  }
  get currentTime() {
    return this.playback?.currentTime ?? 0;
  }
  // Shows the frame at that time, with seeking and seeked as a <video> sends them.
  set currentTime(seconds) {
    const p = this.playback;
    if (!p || !Number.isFinite(seconds)) return;
    // The frame whose time span holds the time (a hair's allowance for the division).
    p.seek(Math.floor(seconds * p.framesPerSecond + 1e-6));
  }
  get seeking() {
    return !!this.playback?.seeking;
  }
  get duration() {
    return this.playback ? this.playback.duration : NaN;
  }

  // Fetches src and shows its first picture; plays it when the element has `autoplay`.
  load() {
    const load = ++this.wanted;
    this.playback?.close();
    this.file?.release();
    this.loadError = null;
    this.loading = (async () => {
      const core = await loadCore();
      core.sound.warmUp();
      let bytes;
      try {
        const response = await fetch(new URL(this.src, document.baseURI));
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        bytes = new Uint8Array(await response.arrayBuffer());
      } catch (e) {
        if (load !== this.wanted) return;
        this.loadError = `cannot read the file (${e.message})`;
        this.emit('error');
        return;
      }
      if (load !== this.wanted) return;
      this.file = new VexoFile(core, this.src, bytes);
      this.format = clockTrackFormat(bytes);
      this.playback = new Playback(core, this.canvas);
      for (const type of ['play', 'pause', 'ended', 'error', 'timeupdate', 'seeking', 'seeked'])
        this.playback.addEventListener(type, () => this.update(type));
      if (!this.playback.open(this.file, false)) return this.emit('error');
      this.playback.showFirstPicture();
      this.update();
      if (this.hasAttribute('autoplay')) this.play();
    })();
    return this.loading;
  }

  // Starts (with sound when the browser lets it play) or goes on after a pause.
  async play() {
    await this.loading;
    const p = this.playback;
    if (!p || p.error) return;
    if (p.started && !p.ended) return p.resume();
    let sound = false;
    if (this.format) sound = await p.core.sound.resume(this.format.rate);
    if (this.format && !sound && !this.hasAttribute('data-waiting')) {
      this.setAttribute('data-waiting', '');
      return;
    }
    this.removeAttribute('data-waiting');
    // Opened again with its sound, from the frame shown (a jump's) unless it ended there.
    const from = p.ended ? 0 : p.frame;
    if (!p.open(this.file, sound)) return this.emit('error');
    if (from) p.seek(from, false);
    p.start();
  }
  pause() {
    this.playback?.pause();
  }

  update(type) {
    const p = this.playback;
    if (p) {
      this.position.max = Math.max(1, p.frameCount - 1);
      if (!this.holding) this.position.value = p.frame;
      this.time.textContent = `${formatTime(p.currentTime)} / ${formatTime(p.duration)}`;
      this.style.aspectRatio = `${p.width} / ${p.height}`;
    }
    this.toggle.textContent = this.paused ? 'Play' : 'Pause';
    if (type) this.emit(type);
  }
  emit(type) {
    this.dispatchEvent(new Event(type));
  }
}

if (typeof customElements !== 'undefined' && !customElements.get('vexo-player'))
  customElements.define('vexo-player', VexoPlayerElement);
