// Test doubles of the page's audio and speech APIs, which happy-dom does not have. They only
// record what the alert modules schedule and say, so tests can check notes, envelopes and
// the spoken sentence; install them with vi.stubGlobal.

type ParamEvent = [kind: 'set' | 'exp', value: number, time: number];

class RecordingParam {
  readonly events: ParamEvent[] = [];
  setValueAtTime(value: number, time: number): void {
    this.events.push(['set', value, time]);
  }
  exponentialRampToValueAtTime(value: number, time: number): void {
    this.events.push(['exp', value, time]);
  }
}

class RecordingNode {
  readonly targets: object[] = [];
  connect<T extends object>(target: T): T {
    this.targets.push(target);
    return target;
  }
  disconnect(): void {
    this.targets.length = 0;
  }
}

class RecordingGain extends RecordingNode {
  readonly gain = new RecordingParam();
}

class RecordingOscillator extends RecordingNode {
  type = 'sine';
  readonly frequency = new RecordingParam();
  startAt: number | null = null;
  stopAt: number | null = null;
  onended: (() => void) | null = null;
  start(time: number): void {
    this.startAt = time;
  }
  stop(time: number): void {
    this.stopAt = time;
  }
}

/** One oscillator as scheduled, times rounded to 1 µs. */
export interface ScheduledNote {
  wave: string;
  frequency: ParamEvent[];
  gain: ParamEvent[];
  start: number | null;
  stop: number | null;
  audible: boolean;
}

export class RecordingAudioContext {
  static created: RecordingAudioContext[] = [];
  /** State each new context starts in. */
  static initialState: AudioContextState = 'running';

  state: AudioContextState = RecordingAudioContext.initialState;
  currentTime = 0;
  resumeCalls = 0;
  readonly destination = {};
  private readonly oscillators: RecordingOscillator[] = [];
  private readonly gains: RecordingGain[] = [];

  constructor() {
    RecordingAudioContext.created.push(this);
  }

  static reset(): void {
    RecordingAudioContext.created = [];
    RecordingAudioContext.initialState = 'running';
  }

  createOscillator(): RecordingOscillator {
    const oscillator = new RecordingOscillator();
    this.oscillators.push(oscillator);
    return oscillator;
  }

  createGain(): RecordingGain {
    const gain = new RecordingGain();
    this.gains.push(gain);
    return gain;
  }

  // Like the engines, resuming is asynchronous; the double leaves the state alone so a test
  // can count how often the page asked.
  resume(): Promise<void> {
    this.resumeCalls++;
    return Promise.resolve();
  }

  /** What was scheduled, in the order the oscillators were created. */
  scheduled(): ScheduledNote[] {
    return this.oscillators.map((oscillator) => {
      const gain = oscillator.targets.find((target): target is RecordingGain => target instanceof RecordingGain);
      return {
        wave: oscillator.type,
        frequency: oscillator.frequency.events.map(round),
        gain: gain ? gain.gain.events.map(round) : [],
        start: oscillator.startAt === null ? null : roundTime(oscillator.startAt),
        stop: oscillator.stopAt === null ? null : roundTime(oscillator.stopAt),
        audible: gain !== undefined && gain.targets.includes(this.destination),
      };
    });
  }

  /** Ends every oscillator, as the clock passing their stop times would. */
  endAll(): void {
    for (const oscillator of this.oscillators) oscillator.onended?.();
  }

  connectedNodes(): number {
    return this.oscillators.filter((oscillator) => oscillator.targets.length > 0).length
      + this.gains.filter((gain) => gain.targets.length > 0).length;
  }
}

function roundTime(time: number): number {
  return Math.round(time * 1e6) / 1e6;
}

function round([kind, value, time]: ParamEvent): ParamEvent {
  return [kind, value, roundTime(time)];
}

export interface SpokenUtterance {
  text: string;
  lang: string;
  rate: number;
  voice: string | null;
}

export class RecordingUtterance {
  lang = '';
  rate = 1;
  voice: { lang: string; name: string } | null = null;
  constructor(readonly text: string) {}
}

export class RecordingSpeech {
  readonly spoken: SpokenUtterance[] = [];
  constructor(private readonly voices: Array<{ lang: string; name: string }> = []) {}
  getVoices(): Array<{ lang: string; name: string }> {
    return this.voices;
  }
  speak(utterance: RecordingUtterance): void {
    this.spoken.push({ text: utterance.text, lang: utterance.lang, rate: utterance.rate, voice: utterance.voice?.name ?? null });
  }
}
