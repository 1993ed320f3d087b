import { beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingAudioContext, type ScheduledNote } from './audio-doubles';

// The module keeps one context per page, so every test loads a fresh copy of it.
async function loadTones() {
  vi.resetModules();
  return import('./tones');
}

beforeEach(() => {
  RecordingAudioContext.reset();
  vi.stubGlobal('AudioContext', RecordingAudioContext);
});

// A note starting at `at`: gain from 0.0001 up to the peak in 0.02 s and back down at its end.
function note(wave: string, frequency: number, at: number, length: number, peak: number, stop: number): ScheduledNote {
  const t = (value: number) => Math.round(value * 1e6) / 1e6;
  return {
    wave,
    frequency: [['set', frequency, t(at)]],
    gain: [['set', 0.0001, t(at)], ['exp', peak, t(at + 0.02)], ['exp', 0.0001, t(at + length)]],
    start: t(at),
    stop: t(at + stop),
    audible: true,
  };
}

describe('alert tones', () => {
  const now = 7.5;
  it.each([
    ['goal tone', 'playGoalTone', [
      note('sine', 2093, now, 0.11, 0.3, 0.14),
      note('sine', 2637, now + 0.14, 0.16, 0.3, 0.19),
    ]],
    ['radar tone', 'playRadarTone', [
      note('triangle', 1568, now, 0.09, 0.25, 0.11),
      note('triangle', 2093, now + 0.12, 0.14, 0.25, 0.16),
    ]],
    ['bell', 'playBellTone', [note('sine', 880, now, 0.6, 0.3, 0.62)]],
  ] as const)('%s: notes, wave, envelope and stop times', async (_name, play, expected) => {
    const tones = await loadTones();
    tones.playBellTone(); // creates the context; the clock then moves on
    const [context] = RecordingAudioContext.created;
    const before = context!.scheduled().length;
    context!.currentTime = now;
    expect(tones[play]()).toBe(true);
    expect(context!.scheduled().slice(before)).toEqual(expected);
  });

  it('all tones share one context and release their nodes once they have ended', async () => {
    const tones = await loadTones();
    expect([tones.playGoalTone(), tones.playRadarTone(), tones.playBellTone()]).toEqual([true, true, true]);
    expect(RecordingAudioContext.created).toHaveLength(1);
    const [context] = RecordingAudioContext.created;
    expect(context!.connectedNodes()).toBe(10);
    context!.endAll();
    expect(context!.connectedNodes()).toBe(0);
  });

  it('a suspended context is resumed and the tone still scheduled; a closed one is replaced', async () => {
    RecordingAudioContext.initialState = 'suspended';
    const tones = await loadTones();
    expect(tones.playGoalTone()).toBe(true);
    const [first] = RecordingAudioContext.created;
    expect(first!.resumeCalls).toBe(1);
    first!.state = 'closed';
    expect(tones.playGoalTone()).toBe(true);
    expect(RecordingAudioContext.created).toHaveLength(2);
    expect(RecordingAudioContext.created[1]!.scheduled()).toHaveLength(2);
  });

  it.each([
    ['no audio API', undefined],
    ['a context that cannot be created', class {
      constructor() {
        throw new Error('too many contexts');
      }
    }],
    ['a context that fails while scheduling', class extends RecordingAudioContext {
      override createOscillator(): never {
        throw new Error('gone');
      }
    }],
  ])('%s plays nothing and says so', async (_name, api) => {
    vi.stubGlobal('AudioContext', api);
    const tones = await loadTones();
    expect([tones.playGoalTone(), tones.playRadarTone(), tones.playBellTone()]).toEqual([false, false, false]);
  });

  it('unlockAudio resumes the context on the first pointer press and the first key press, registered once', async () => {
    RecordingAudioContext.initialState = 'suspended';
    const tones = await loadTones();
    tones.unlockAudio();
    tones.unlockAudio();
    expect(RecordingAudioContext.created).toHaveLength(0);
    window.dispatchEvent(new Event('pointerdown'));
    const [context] = RecordingAudioContext.created;
    expect(context!.resumeCalls).toBe(1);
    window.dispatchEvent(new Event('pointerdown'));
    expect(context!.resumeCalls).toBe(1);
    window.dispatchEvent(new Event('keydown'));
    expect(context!.resumeCalls).toBe(2);
    window.dispatchEvent(new Event('keydown'));
    expect(context!.resumeCalls).toBe(2);
  });
});
