import { beforeAll, describe, expect, it } from 'vitest';
import { market, oddsText, snapshot } from '../match/odds-fixtures';
import { setZone } from '../time';
import { compareWithBaseline, oddsNote, oddsSections, type Flash } from './odds-panel-rows';

beforeAll(() => setZone('Asia/Shanghai'));

const reply = {
  markets: [
    market(
      'Asian Handicap',
      snapshot('Bet365', '2025-03-01 18:59:00', oddsText(['Home -0.25', '1.90'], ['Away -0.25', '2.00'])),
      snapshot('Crown', '2025-03-01T19:02:00Z', oddsText(['Home -0.25', '1.88'], ['Away -0.25', '2.02'])),
      // An older Bet365 snapshot does not count.
      snapshot('Bet365', '2025-03-01 18:30:00', oddsText(['Home -0.25', '1.70'], ['Away -0.25', '2.20'])),
    ),
    market('Goal Line', snapshot('Pinnacle', '2025-03-01 19:05:00', oddsText(['Over 2.5', '1.95'], ['Under 2.5', '1.91']))),
  ],
};

describe('odds tab rows', () => {
  it('puts prices captured before the kick-off in the pre section and after it in the live one, by market', () => {
    const sections = oddsSections(reply, { kickoffTime: '2025-03-01 19:00:00' });
    const shown = (groups: typeof sections.live) =>
      groups.map((g) => [g.name, g.rows.map((r) => `${r.bookmakerName} ${r.label} ${r.odd}`)]);
    expect(shown(sections.pre)).toEqual([['亚洲让球', ['365 主 -0.25 1.90', '365 客 +0.25 2.00']]]);
    expect(shown(sections.live)).toEqual([
      ['亚洲让球', ['皇冠 主 -0.25 1.88', '皇冠 客 +0.25 2.02']],
      ['大小球', ['平博 大 2.5 1.95', '平博 小 2.5 1.91']],
    ]);
    expect([sections.liveCount, sections.preCount]).toEqual([4, 2]);
    expect(sections.rows[0]!.key).toBe('Asian Handicap|Bet365|Home -0.25');
    expect(sections.rows[0]!.bookmaker).toBe('Bet365');
  });

  it('counts every price as pre-match when the kick-off does not read as a time', () => {
    const sections = oddsSections(reply, { kickoffTime: 'soon' });
    expect([sections.liveCount, sections.preCount]).toEqual([0, 6]);
  });

  it.each([
    ['NS', 4, 2, { lead: '未开赛 · 以下均为', bold: '赛前盘', tail: '' }],
    ['IN_PLAY', 4, 2, { lead: '进行中 · 含', bold: '滚球盘（实时）', tail: '与赛前盘' }],
    ['IN_PLAY', 4, 0, { lead: '进行中 · 含', bold: '滚球盘（实时）', tail: '' }],
    ['IN_PLAY', 0, 6, null],
  ])('note for status %s with %i live and %i pre rows', (status, liveCount, preCount, note) => {
    expect(oddsNote({ status }, { rows: [], live: [], pre: [], liveCount, preCount })).toEqual(note);
  });
});

describe('odds flashes', () => {
  const rows = (...odds: Array<[string, string]>) => odds.map(([key, odd]) => ({ key, odd }));
  const flashesOf = (map: Map<string, Flash>) => Object.fromEntries(map);

  it('keeps the first price seen as the baseline: 1.90 → 1.95 → 1.95 flashes up twice', () => {
    let baseline = new Map<string, string>();
    const steps: Array<Record<string, Flash>> = [];
    for (const odd of ['1.90', '1.95', '1.95', '1.90', '1.85']) {
      const compared = compareWithBaseline(rows(['a', odd]), baseline);
      baseline = compared.baseline;
      steps.push(flashesOf(compared.flashes));
    }
    expect(steps).toEqual([{}, { a: 'up' }, { a: 'up' }, {}, { a: 'down' }]);
  });

  it('drops keys gone from the rows and starts a returning key afresh', () => {
    const first = compareWithBaseline(rows(['a', '1.90'], ['b', '2.00']), new Map());
    const second = compareWithBaseline(rows(['a', '1.80']), first.baseline);
    expect(flashesOf(second.flashes)).toEqual({ a: 'down' });
    expect([...second.baseline]).toEqual([['a', '1.90']]);
    const third = compareWithBaseline(rows(['a', '1.80'], ['b', '2.40']), second.baseline);
    expect(flashesOf(third.flashes)).toEqual({ a: 'down' });
    expect(third.baseline.get('b')).toBe('2.40');
  });

  it('does not flash a price written differently but equal in value', () => {
    const first = compareWithBaseline(rows(['a', '1.9']), new Map());
    expect(compareWithBaseline(rows(['a', '1.90']), first.baseline).flashes.size).toBe(0);
  });
});
