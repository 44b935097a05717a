// The page: files opened by dropping, choosing or ?src=URL, played one after another with
// their facts beside the picture; &record=1 keeps what was shown and played for tests.

const KEY_CODES = { ' ': 32, Enter: 13 };
// The jumps of the player's keys, in seconds; Home and End go to the first and last frame.
const JUMPS = { ArrowRight: 5, ArrowLeft: -5, ArrowUp: 60, ArrowDown: -60 };
const VOLUME_STEP = 10;
const NOTICE_MS = 2000;

// A time as the player's caption gives it: 0:42, or 1:02:03.
function clock(seconds) {
  const s = Math.floor(seconds);
  const two = (n) => String(n).padStart(2, '0');
  if (s >= 3600) return `${Math.floor(s / 3600)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
  return `${Math.floor(s / 60)}:${two(s % 60)}`;
}

function pageState() {
  return { file: null, frame: 0, frameCount: 0, paused: false, ended: false, error: null };
}

// The largest whole scale at which the picture fits the stage.
function fitCanvas(canvas, stage) {
  if (!canvas.width || !canvas.height) return;
  const scale = Math.max(
    1,
    Math.floor(Math.min(stage.clientWidth / canvas.width, (window.innerHeight - 120) / canvas.height)),
  );
  canvas.style.width = `${canvas.width * scale}px`;
  canvas.style.height = `${canvas.height * scale}px`;
}

function showFacts(list, facts) {
  const rows = [
    ['Size', `${String(facts.fileBytes).replace(/\B(?=(\d{3})+$)/g, ',')} bytes`],
    ['Picture', `${facts.width} x ${facts.reportedHeight}${facts.interlaced ? ' (interlaced)' : facts.doubled ? ' (doubled)' : ''}`],
    ['Frames', `${facts.frameCount}`],
    ['Duration', facts.durationSeconds === null ? 'unpaced' : `${facts.durationSeconds.toFixed(2)} s`],
    ['Frame rate', facts.framesPerSecond === null ? 'unpaced' : `${facts.framesPerSecond.toFixed(3)} frames/s`],
  ];
  for (const t of facts.tracks)
    rows.push([`Track ${t.index}`, `${t.rate} Hz, ${t.channels === 2 ? 'stereo' : 'mono'}, ${t.bits}-bit, ${t.codec}`]);
  if (!facts.tracks.length) rows.push(['Sound', 'none']);
  list.replaceChildren(
    ...rows.flatMap(([k, v]) => {
      const dt = document.createElement('dt');
      const dd = document.createElement('dd');
      dt.textContent = k;
      dd.textContent = v;
      return [dt, dd];
    }),
  );
}

// Plays the first frames of the demo unseen and makes its sound ready: the browser compiles
// code at its first use, so a file dropped later shows its first picture at once.
async function warmUp(core) {
  try {
    const bytes = new Uint8Array(await (await fetch('demo.vxo')).arrayBuffer());
    const format = clockTrackFormat(bytes);
    if (format) await core.sound.prepare(format.rate);
    const file = new VexoFile(core, 'demo.vxo', bytes);
    const playback = new Playback(core, document.createElement('canvas'));
    if (playback.open(file, false)) for (let i = 0; i < 3; ++i) playback.finish(core._vexo_step(playback.video));
    playback.close();
    file.release();
  } catch {
    // Without the demo beside the page there is nothing to warm up with.
  }
}

export async function startPage(doc = document) {
  const $ = (id) => doc.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const playButton = $('play');
  const status = $('status');
  const params = new URLSearchParams(location.search);
  const record = params.get('record') === '1';
  const vexoplay = (window.vexoplay = { state: pageState() });
  const core = await loadCore();
  core.sound.warmUp();
  if (params.get('debug') === '1') withCString(core, 'Vexo', (s) => withCString(core, 'Debug', (k) => withCString(core, '1', (v) => core._vexo_set_profile(s, k, v))));
  if (record) {
    vexoplay.recording = { pictures: [], sound: new SoundRecording() };
    core.sound.recording = vexoplay.recording.sound;
  }
  const recorder = record
    ? (c, frame) => vexoplay.recording.pictures.push({ frame, t: performance.now(), png: c.toDataURL('image/png') })
    : null;
  let playback = null; // the file playing
  let run = 0; // counts lists: a newer list stops the one playing
  let finishFile = null; // ends the file playing (".", Esc, Page Down or Up, a new list)
  let quit = false;
  let back = false; // the list goes on with the file before (Page Up)
  const volume = { level: 100, muted: false };

  // What a jump or a volume change did, over the picture for a while.
  const notice = $('notice');
  let noticeTimer = 0;
  const showNotice = (text) => {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => (notice.hidden = true), NOTICE_MS);
  };
  const jumpTo = (frame) => {
    if (!playback?.video || playback.ended) return;
    const target = Math.min(Math.max(frame, 0), playback.frameCount - 1);
    playback.seek(target);
    const fps = playback.framesPerSecond;
    showNotice(`${clock(target / fps)} / ${clock(playback.frameCount / fps)}`);
  };
  const applyVolume = () => {
    core.sound.setMasterVolume(volume.muted ? 0 : volume.level / 100);
    showNotice(volume.muted ? 'Sound off' : `Volume: ${volume.level}%`);
  };

  const state = () => vexoplay.state;
  const update = () => {
    if (!playback) return;
    Object.assign(state(), {
      frame: playback.frame,
      frameCount: playback.frameCount,
      paused: playback.paused,
      ended: playback.ended,
      error: playback.error,
    });
    stage.classList.toggle('paused', state().paused && !state().ended);
  };
  window.addEventListener('resize', () => fitCanvas(canvas, stage));

  const waitForClick = () =>
    new Promise((done) => {
      playButton.hidden = false;
      playButton.focus();
      playButton.onclick = () => {
        playButton.hidden = true;
        done(true);
      };
    });

  // Plays one file to its end; false when the list stops (a file that does not open, Esc).
  let currentIndex = 0; // of the file playing in its list
  async function playFile(item, list, index, myRun) {
    currentIndex = index;
    for (const [i, li] of [...list.children].entries()) li.classList.toggle('current', i === index);
    vexoplay.state = { ...pageState(), file: item.name };
    const file = new VexoFile(core, item.name, item.bytes);
    const format = clockTrackFormat(item.bytes);
    const mine = new Playback(core, canvas, recorder);
    playback = mine;
    let finish;
    const ended = new Promise((done) => (finish = done));
    finishFile = finish;
    for (const type of ['play', 'pause', 'timeupdate']) mine.addEventListener(type, () => playback === mine && update());
    for (const type of ['ended', 'error'])
      mine.addEventListener(type, () => {
        if (playback === mine) update();
        finish();
      });
    try {
      let sound = !!format && (await core.sound.prepare(format.rate));
      if (myRun !== run) return false;
      if (!mine.open(file, sound)) {
        update();
        state().ended = true;
        status.textContent = `${item.name}: ${mine.error}`;
        return false;
      }
      showFacts($('facts'), mine.facts);
      fitCanvas(canvas, stage);
      $('hint').hidden = true;
      status.textContent = '';
      if (format && !sound) {
        mine.showFirstPicture();
        update();
        const clicked = await Promise.race([waitForClick(), ended]);
        if (!clicked || myRun !== run) return false;
        sound = await core.sound.resume(format.rate);
        // Opened again with its sound, at the frame a key may have jumped to meanwhile.
        const from = mine.frame;
        mine.open(file, sound);
        if (from) mine.seek(from, false);
      }
      mine.start();
      update();
      await ended;
      if (mine.error) status.textContent = `${item.name}: ${mine.error}`;
      return !quit && myRun === run;
    } finally {
      if (finishFile === finish) finishFile = null;
      if (playback === mine) playButton.hidden = true;
      mine.close();
      file.release();
    }
  }

  async function playList(items) {
    const myRun = ++run;
    quit = false;
    finishFile?.();
    const list = $('list');
    list.replaceChildren(
      ...items.map((item) => {
        const li = document.createElement('li');
        li.textContent = item.name;
        return li;
      }),
    );
    for (let i = 0; i < items.length && myRun === run; i += back ? -1 : 1) {
      back = false;
      if (!(await playFile(items[i], list, i, myRun))) break;
    }
    if (myRun === run) state().ended = true;
  }

  const readFiles = (files) =>
    Promise.all([...files].map(async (f) => ({ name: f.name, bytes: new Uint8Array(await f.arrayBuffer()) })));

  $('chooser').addEventListener('change', async (e) => playList(await readFiles(e.target.files)));
  doc.addEventListener('dragover', (e) => {
    e.preventDefault();
    doc.body.classList.add('dropping');
  });
  doc.addEventListener('dragleave', () => doc.body.classList.remove('dropping'));
  doc.addEventListener('drop', async (e) => {
    e.preventDefault();
    doc.body.classList.remove('dropping');
    if (e.dataTransfer.files.length) playList(await readFiles(e.dataTransfer.files));
  });
  doc.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key in KEY_CODES) {
      if (e.key === 'Enter' && !playButton.hidden) return;
      e.preventDefault();
      playback?.key(KEY_CODES[e.key]);
      update();
    } else if (e.key in JUMPS && playback) {
      e.preventDefault();
      // From the frame shown, rounded to whole frames as the player rounds them.
      const frames = JUMPS[e.key] * playback.framesPerSecond;
      jumpTo(playback.frame + Math.sign(frames) * Math.round(Math.abs(frames)));
    } else if ((e.key === 'Home' || e.key === 'End') && playback) {
      e.preventDefault();
      jumpTo(e.key === 'Home' ? 0 : Infinity);
    } else if (e.key === '.' || (e.key === 'PageDown' && playback)) {
      e.preventDefault();
      finishFile?.();
    } else if (e.key === 'PageUp' && playback) {
      e.preventDefault();
      // The file before, or the start of the first one.
      if (currentIndex > 0) {
        back = true;
        finishFile?.();
      } else {
        jumpTo(0);
      }
    } else if (e.key === 'm' || e.key === 'M') {
      volume.muted = !volume.muted;
      applyVolume();
    } else if (e.key === '9' || e.key === '0') {
      volume.level = Math.min(Math.max(volume.level + (e.key === '0' ? VOLUME_STEP : -VOLUME_STEP), 0), 100);
      volume.muted = false;
      applyVolume();
    } else if (e.key === 'Escape') {
      quit = true;
      finishFile?.();
    }
  });

  // A hidden page pauses, as the player does when it loses the focus (its timers would be
  // slowed until the sound runs dry); it goes on when shown again.
  let pausedWhileHidden = null;
  doc.addEventListener('visibilitychange', () => {
    if (doc.hidden && playback?.started && !playback.paused && !playback.ended) {
      playback.pause();
      pausedWhileHidden = playback;
    } else if (!doc.hidden && pausedWhileHidden) {
      if (pausedWhileHidden === playback) playback.resume();
      pausedWhileHidden = null;
    }
    update();
  });

  const src = params.get('src');
  if (!src) setTimeout(() => warmUp(core), 0);
  if (src) {
    try {
      const response = await fetch(new URL(src, location.href));
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      await playList([{ name: src, bytes: new Uint8Array(await response.arrayBuffer()) }]);
    } catch (e) {
      Object.assign(state(), { file: src, ended: true, error: `cannot read the file (${e.message})` });
      status.textContent = `${src}: ${state().error}`;
    }
  }
}
