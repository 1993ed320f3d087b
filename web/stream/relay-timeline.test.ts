import { describe, expect, it } from 'vitest';
import { audioBlockAt, createAudioTimeline, createVideoTimeline, keyFrameSent, silenceDue, videoFrameAt } from './relay-timeline';

describe('relay timeline', () => {
  it('opens with a key frame and asks for one again once two seconds have passed', () => {
    const timeline = createVideoTimeline(1000);
    const frames = [1000, 1066.7, 2933, 3000, 3066.7, 5100].map((now) => {
      const frame = videoFrameAt(timeline, now)!;
      if (frame.keyFrame) keyFrameSent(timeline, frame.timestamp);
      return [frame.timestamp, frame.keyFrame];
    });
    expect(frames).toEqual([
      [0, true],
      [66_667, false],
      [1_933_333, false],
      [2_000_000, true],
      [2_066_667, false],
      [4_066_667, true],
    ]);
  });

  it('keeps asking for a key frame until one is really encoded', () => {
    const timeline = createVideoTimeline(0);
    expect(videoFrameAt(timeline, 0)!.keyFrame).toBe(true); // skipped: the encoder was busy
    const next = videoFrameAt(timeline, 66.7)!;
    expect(next.keyFrame).toBe(true);
  });

  it('gives each frame its own slot of the 15 fps grid and leaves out a second frame in a slot', () => {
    const timeline = createVideoTimeline(0);
    // A repeated clock, a late tick (40 ms) followed by an on-time one (70 ms), a tick half a slot late.
    const stamps = [0, 0, 40, 70, 100, 140].map((now) => videoFrameAt(timeline, now)?.timestamp ?? null);
    expect(stamps).toEqual([0, null, 66_667, null, 133_333, null]);
  });

  it.each([
    // start, arrival of the first 4096-sample block (85.33 ms long), expected first timestamps
    ['sound that wakes late starts where it was heard', 1000, 1300, [214_667, 300_000, 385_334]],
    ['a first block older than the recording starts at zero', 1000, 1050, [0, 85_333, 170_667]],
  ])('%s', (_name, start, arrival, expected) => {
    const timeline = createAudioTimeline(start, 48_000);
    // Later blocks are timed by their samples, not by when they arrive.
    const stamps = [arrival, arrival + 200, arrival + 210].map((at) => audioBlockAt(timeline, 4096, at));
    expect(stamps).toEqual(expected);
  });

  it('bridges a sound engine that never starts with silence up to the clock, and only past a second', () => {
    const timeline = createAudioTimeline(1000, 48_000);
    expect(silenceDue(timeline, 1900)).toBeNull();
    expect(silenceDue(timeline, 2000)).toEqual({ timestamp: 0, frames: 48_000 });
    expect(silenceDue(timeline, 2500)).toBeNull();
    expect(silenceDue(timeline, 3100)).toEqual({ timestamp: 1_000_000, frames: 52_800 });
  });

  it('fills a stall in running sound, then drops the late blocks silence stood in for', () => {
    const timeline = createAudioTimeline(0, 48_000);
    // One second of sound arrives on time (blocks of 4800 samples, 100 ms), then it stalls.
    for (let i = 1; i <= 10; i += 1) expect(audioBlockAt(timeline, 4800, i * 100)).toBe((i - 1) * 100_000);
    expect(silenceDue(timeline, 1500)).toBeNull();
    expect(silenceDue(timeline, 2200)).toEqual({ timestamp: 1_000_000, frames: 57_600 });
    // The held-back blocks arrive in a burst: those beyond 300 ms ahead of the clock are
    // dropped, silence already stood in for them...
    const burst = [0, 1, 2, 3, 4].map(() => audioBlockAt(timeline, 4800, 2210));
    expect(burst).toEqual([2_200_000, 2_300_000, 2_400_000, null, null]);
    // ...and sound that keeps pace with the clock again carries on from there.
    expect(audioBlockAt(timeline, 4800, 2600)).toBe(2_500_000);
  });
});
