import { describe, expect, it } from 'vitest';
import { audioBlockAt, createAudioTimeline, createVideoTimeline, keyFrameSent, videoFrameAt } from './relay-timeline';

describe('relay timeline', () => {
  it('opens with a key frame and asks for one again once two seconds have passed', () => {
    const timeline = createVideoTimeline(1000);
    const frames = [1000, 1066.7, 2999, 3000, 3066.7, 5100].map((now) => {
      const frame = videoFrameAt(timeline, now);
      if (frame.keyFrame) keyFrameSent(timeline, frame.timestamp);
      return [frame.timestamp, frame.keyFrame];
    });
    expect(frames).toEqual([
      [0, true],
      [66_700, false],
      [1_999_000, false],
      [2_000_000, true],
      [2_066_700, false],
      [4_100_000, true],
    ]);
  });

  it('keeps asking for a key frame until one is really encoded', () => {
    const timeline = createVideoTimeline(0);
    expect(videoFrameAt(timeline, 0).keyFrame).toBe(true); // skipped: the encoder was busy
    const next = videoFrameAt(timeline, 66.7);
    expect(next.keyFrame).toBe(true);
  });

  it('never repeats a timestamp when the clock does', () => {
    const timeline = createVideoTimeline(0);
    const stamps = [10, 10, 10].map((now) => videoFrameAt(timeline, now).timestamp);
    expect(stamps).toEqual([10_000, 10_001, 10_002]);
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
});
