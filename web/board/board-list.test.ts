import { describe, expect, it } from 'vitest';
import type { Match } from '../match/match';
import { mergeNowList, orderMatches } from './board-list';

const m = (id: string, status: string, kickoffTime: string, extra: Partial<Match> = {}): Match => ({ id, status, kickoffTime, ...extra });

describe('list order', () => {
  it('puts live first, then not started, then the rest, by kick-off (the rest newest first)', () => {
    const list = [
      m('f-old', 'FINISHED', '2025-05-09 10:00:00'),
      m('ns-late', 'NS', '2025-05-10 20:00:00'),
      m('live-late', 'PAUSED', '2025-05-10 12:30:00'),
      m('f-new', 'FINISHED', '2025-05-10 09:00:00'),
      m('ns-early', 'NS', '2025-05-10 18:00:00'),
      m('live-early', 'IN_PLAY', '2025-05-10 12:00:00'),
      m('unknown', 'UNKNOWN', '2025-05-10 08:00:00'),
    ];
    expect(orderMatches(list).map((x) => x.id)).toEqual(['live-early', 'live-late', 'ns-early', 'ns-late', 'f-new', 'unknown', 'f-old']);
  });
});

describe('now-list merge', () => {
  it('keeps each shown object, copies the new fields, and keeps score and phase code when the new ones are null', () => {
    const shown = m('1', 'IN_PLAY', '2025-05-10 12:00:00', { score: '{"fulltime":{"home":1,"away":0}}', statusShort: '2H', elapsed: 70 });
    const selectedElsewhere = shown;
    const merged = mergeNowList(
      [shown],
      [
        m('2', 'NS', '2025-05-10 18:00:00'),
        m('1', 'PAUSED', '2025-05-10 12:00:00', { score: null, statusShort: null, elapsed: null, homeTeamName: 'New' }),
      ],
    );
    expect(merged.map((x) => x.id)).toEqual(['1', '2']);
    expect(merged[0]).toBe(selectedElsewhere);
    expect(merged[0]).toMatchObject({ status: 'PAUSED', homeTeamName: 'New', score: '{"fulltime":{"home":1,"away":0}}', statusShort: '2H', elapsed: 70 });
  });

  it('takes the new score, phase and minute when they are given, and drops matches no longer listed', () => {
    const shown = [m('1', 'IN_PLAY', '2025-05-10 12:00:00', { score: 'old', statusShort: '1H', elapsed: 30 }), m('9', 'NS', '2025-05-10 19:00:00')];
    const merged = mergeNowList(shown, [m('1', 'IN_PLAY', '2025-05-10 12:00:00', { score: 'new', statusShort: '2H', elapsed: 50 })]);
    expect(merged).toEqual([expect.objectContaining({ id: '1', score: 'new', statusShort: '2H', elapsed: 50 })]);
    expect(merged[0]).toBe(shown[0]);
  });
});
