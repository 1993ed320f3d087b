// Short synthesised alert tones: the goal whistle, the radar blip and the bell. They are built
// from oscillators rather than sound files so nothing has to be shipped or decoded, and they
// share one audio context per page because engines cap how many a page may open. A context
// may only start after a user gesture, hence `unlockAudio`. Without the audio API (or when it
// throws) nothing plays and the caller learns it from `false`; an alert must never break a view.

interface Note {
  frequency: number;
  /** Seconds after the tone starts. */
  start: number;
  length: number;
}

interface Tone {
  wave: OscillatorType;
  peak: number;
  /** How long each oscillator runs on after its note has faded, in seconds. */
  stopAfter: number;
  notes: readonly Note[];
}

// Quiet enough to be inaudible, but above zero: an exponential ramp cannot start or end at 0.
const FLOOR = 0.0001;
const ATTACK = 0.02;

const GOAL_TONE: Tone = {
  wave: 'sine',
  peak: 0.3,
  stopAfter: 0.03,
  notes: [
    { frequency: 2093, start: 0, length: 0.11 },
    { frequency: 2637, start: 0.14, length: 0.16 },
  ],
};

const RADAR_TONE: Tone = {
  wave: 'triangle',
  peak: 0.25,
  stopAfter: 0.02,
  notes: [
    { frequency: 1568, start: 0, length: 0.09 },
    { frequency: 2093, start: 0.12, length: 0.14 },
  ],
};

const BELL_TONE: Tone = {
  wave: 'sine',
  peak: 0.3,
  stopAfter: 0.02,
  notes: [{ frequency: 880, start: 0, length: 0.6 }],
};

let context: AudioContext | null = null;
let unlockRegistered = false;

export function playGoalTone(): boolean {
  return play(GOAL_TONE);
}

export function playRadarTone(): boolean {
  return play(RADAR_TONE);
}

export function playBellTone(): boolean {
  return play(BELL_TONE);
}

/**
 * Resumes the audio context on the first pointer press and the first key press of the page,
 * so that tones scheduled later are heard. Registers once per page; later calls do nothing.
 */
export function unlockAudio(): void {
  if (unlockRegistered || typeof window === 'undefined' || typeof window.addEventListener !== 'function') return;
  unlockRegistered = true;
  // Capture phase, so a handler that stops the event on its way down cannot keep audio locked.
  const options: AddEventListenerOptions = { once: true, capture: true, passive: true };
  window.addEventListener('pointerdown', resumeContext, options);
  window.addEventListener('keydown', resumeContext, options);
}

function resumeContext(): void {
  try {
    const audio = audioContext();
    if (audio?.state === 'suspended') void audio.resume().catch(() => {});
  } catch {
    // Audio stays locked; tones report that they did not play.
  }
}

function play(tone: Tone): boolean {
  try {
    const audio = audioContext();
    if (!audio) return false;
    if (audio.state === 'suspended') void audio.resume().catch(() => {});
    const origin = audio.currentTime;
    for (const note of tone.notes) scheduleNote(audio, tone, note, origin + note.start);
    return true;
  } catch {
    return false;
  }
}

function scheduleNote(audio: AudioContext, tone: Tone, note: Note, at: number): void {
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = tone.wave;
  oscillator.frequency.setValueAtTime(note.frequency, at);
  gain.gain.setValueAtTime(FLOOR, at);
  gain.gain.exponentialRampToValueAtTime(tone.peak, at + ATTACK);
  gain.gain.exponentialRampToValueAtTime(FLOOR, at + note.length);
  oscillator.connect(gain);
  gain.connect(audio.destination);
  // A board open all day plays many tones; finished nodes are let go of at once.
  oscillator.onended = () => {
    oscillator.disconnect();
    gain.disconnect();
  };
  oscillator.start(at);
  oscillator.stop(at + note.length + tone.stopAfter);
}

type AudioContextClass = new () => AudioContext;

// Created on first use; a closed context cannot play again, so it is replaced.
function audioContext(): AudioContext | null {
  if (context && context.state !== 'closed') return context;
  const scope = globalThis as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  const Constructor = scope.AudioContext ?? scope.webkitAudioContext;
  if (typeof Constructor !== 'function') return null;
  context = new Constructor();
  return context;
}
