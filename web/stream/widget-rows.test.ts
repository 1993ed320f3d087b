import { afterEach, describe, expect, it } from 'vitest';
import { setZone } from '../time';
import {
  mergeRefreshed,
  sortWidgetMatches,
  widgetOddsText,
  widgetScoreText,
  widgetStateText,
  type WidgetMatch,
} from './widget-rows';

function match(id: string, fields: Partial<WidgetMatch> = {}): WidgetMatch {
  return {
    id,
    homeTeamName: `H${id}`,
    awayTeamName: `A${id}`,
    homeTeamNameI18n: null,
    awayTeamNameI18n: null,
    status: 'IN_PLAY',
    statusShort: '1H',
    elapsed: 10,
    score: null,
    kickoffTime: '2025-05-10 12:00:00',
    ...fields,
  };
}

afterEach(() => setZone(null));

describe('widget rows', () => {
  it.each<[string, Partial<WidgetMatch>, string]>([
    ['half-time by status', { status: 'PAUSED', statusShort: '2H' }, '中场'],
    ['half-time by phase', { status: 'IN_PLAY', statusShort: 'HT' }, '中场'],
    ['minute in play', { status: 'IN_PLAY', elapsed: 67 }, "67'"],
    ['phase without a minute', { status: 'IN_PLAY', elapsed: null, statusShort: 'ET' }, 'ET'],
    ['in play with nothing known', { status: 'IN_PLAY', elapsed: null, statusShort: null }, '进行中'],
    ['kick-off time of day in the display zone', { status: 'NS', kickoffTime: '2025-03-01 16:30:00' }, '00:30'],
    ['not started without a kick-off', { status: 'NS', kickoffTime: null }, '未开赛'],
    ['finished', { status: 'FINISHED', statusShort: 'FT' }, '完'],
    ['other status by its phase', { status: 'UNKNOWN', statusShort: 'PST' }, 'PST'],
    ['other status by itself', { status: 'UNKNOWN', statusShort: null }, 'UNKNOWN'],
  ])('state text: %s', (_, fields, text) => {
    setZone('Asia/Shanghai');
    expect(widgetStateText(match('1', fields))).toBe(text);
  });

  it.each<[string | null, string]>([
    ['{"fulltime":{"home":2,"away":1}}', '2 : 1'],
    ['{"fulltime":{"home":null,"away":null}}', '-'],
    ['{"home":1,"away":0}', '-'],
    ['not json', '-'],
    [null, '-'],
  ])('score %s reads %s', (score, text) => {
    expect(widgetScoreText({ score })).toBe(text);
  });

  it('puts pinned matches first, even not started, then live, not started, the rest by kick-off', () => {
    const rows = [
      match('fin', { status: 'FINISHED', kickoffTime: '2025-05-10 08:00:00' }),
      match('ns', { status: 'NS', kickoffTime: '2025-05-10 13:00:00' }),
      match('live-late', { kickoffTime: '2025-05-10 11:30:00' }),
      match('live-early', { status: 'PAUSED', kickoffTime: '2025-05-10 11:00:00' }),
      match('pinned-ns', { status: 'NS', kickoffTime: '2025-05-10 20:00:00' }),
    ];
    expect(sortWidgetMatches(rows, new Set(['pinned-ns'])).map((m) => m.id)).toEqual([
      'pinned-ns',
      'live-early',
      'live-late',
      'ns',
      'fin',
    ]);
  });

  it.each([
    ['both lines', { ah: { label: '-0.5', homeOdd: '1.92', awayOdd: '1.96', line: -0.5, homeLets: true }, ou: { label: '2.5', overOdd: '1.88', underOdd: '2.00', line: 2.5 } }, '亚 -0.5 1.92/1.96 · 大 2.5 1.88/2.00'],
    ['handicap only', { ah: { label: '0', homeOdd: '1.90', awayOdd: '1.98', line: 0, homeLets: false }, ou: null }, '亚 0 1.90/1.98'],
    ['no lines', undefined, ''],
  ])('odds text with %s', (_, odds, text) => {
    expect(widgetOddsText(odds)).toBe(text);
  });

  it('keeps the shown minute, score and phase where a refreshed record lacks them', () => {
    const shown = [match('1', { elapsed: 55, score: '{"fulltime":{"home":1,"away":0}}', statusShort: '2H' })];
    const fresh = [match('1', { elapsed: null, score: null, statusShort: null, status: 'IN_PLAY' }), match('2', { elapsed: null })];
    const [kept, added] = mergeRefreshed(shown, fresh);
    expect(kept).toMatchObject({ elapsed: 55, score: '{"fulltime":{"home":1,"away":0}}', statusShort: '2H' });
    expect(added!.elapsed).toBeNull();
  });
});
