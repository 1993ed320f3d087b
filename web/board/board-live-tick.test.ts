import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Match } from '../match/match';
import { buildLivePicture, DebouncedTick } from './board-live-tick';

describe('live picture', () => {
  it('holds pinned and live matches, pinned first, then live, not started, the rest, each by kick-off', () => {
    const matches: Match[] = [
      { id: 'live-b', status: 'IN_PLAY', kickoffTime: '2025-05-10 12:30:00', homeTeamName: 'B', awayTeamName: 'b', homeTeamNameI18n: '乙', statusShort: '1H', elapsed: 20, score: '{"fulltime":{"home":0,"away":1}}', leagueName: 'x' },
      { id: 'ns-pin', status: 'NS', kickoffTime: '2025-05-10 18:00:00', homeTeamName: 'N', awayTeamName: 'n' },
      { id: 'live-a', status: 'PAUSED', kickoffTime: '2025-05-10 12:00:00', homeTeamName: 'A', awayTeamName: 'a' },
      { id: 'ns-free', status: 'NS', kickoffTime: '2025-05-10 13:00:00' },
      { id: 'ft-pin', status: 'FINISHED', kickoffTime: '2025-05-10 08:00:00' },
    ];
    const headline = { 'live-b': { ah: null, ou: null, fetchedAt: 5 }, 'ns-free': { ah: null, ou: null } };
    const picture = buildLivePicture(matches, ['ns-pin', 'ft-pin'], headline, 1234);
    expect(picture.ts).toBe(1234);
    expect(picture.matches.map((x) => x.id)).toEqual(['ft-pin', 'ns-pin', 'live-a', 'live-b']);
    expect(picture.matches[3]).toEqual({
      id: 'live-b',
      homeTeamName: 'B',
      awayTeamName: 'b',
      homeTeamNameI18n: '乙',
      awayTeamNameI18n: null,
      status: 'IN_PLAY',
      statusShort: '1H',
      elapsed: 20,
      score: '{"fulltime":{"home":0,"away":1}}',
      kickoffTime: '2025-05-10 12:30:00',
    });
    expect(picture.odds).toEqual({ 'live-b': { ah: null, ou: null, fetchedAt: 5 } });
  });
});

describe('debounced tick', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('sends one second after the first change; later changes in that second do not delay it', () => {
    vi.useFakeTimers();
    const send = vi.fn();
    const tick = new DebouncedTick(send);
    tick.schedule();
    vi.advanceTimersByTime(600);
    tick.schedule();
    vi.advanceTimersByTime(399);
    expect(send).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(send).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(5_000);
    expect(send).toHaveBeenCalledTimes(1);
    tick.schedule();
    tick.cancel();
    vi.advanceTimersByTime(5_000);
    expect(send).toHaveBeenCalledTimes(1);
  });
});
