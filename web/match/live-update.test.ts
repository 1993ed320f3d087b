import { describe, expect, it } from 'vitest';
import { classifyPayload, type LiveUpdate } from './live-payload';
import { applyLiveUpdate } from './live-update';
import type { Match } from './match';
import { liveScoreText, numericFullTime } from './score';

const before: Match = {
  id: '9',
  homeTeamName: 'Home FC',
  status: 'IN_PLAY',
  statusShort: '2H',
  elapsed: 60,
  score: '{"fulltime":{"home":0,"away":0},"halftime":{"home":0,"away":0}}',
};

function liveUpdate(payload: Record<string, unknown>): LiveUpdate {
  const classified = classifyPayload({ matchId: '9', ...payload });
  if (classified.kind !== 'live') throw new Error(`not a live update: ${JSON.stringify(payload)}`);
  return classified.data;
}

describe('applyLiveUpdate', () => {
  it('puts a goal into the score document', () => {
    const goal = liveUpdate({ status: 'IN_PLAY', statusShort: '2H', elapsed: 61, score: { fulltime: { home: 1, away: 0 }, halftime: { home: 0, away: 0 } } });
    const after = applyLiveUpdate(before, goal);
    expect(liveScoreText(after.score)).toBe('1 : 0');
    expect(numericFullTime(after.score)).toEqual({ home: 1, away: 0 });
    expect(after).toMatchObject({ id: '9', homeTeamName: 'Home FC', elapsed: 61 });
    expect(liveScoreText(before.score)).toBe('0 : 0');
  });

  it.each([
    ['keeps score and minutes the update lacks', { status: 'HT', score: null }, { status: 'PAUSED', statusShort: 'HT', elapsed: 60, score: before.score }],
    ['replaces a phase code by none', { status: 'IN_PLAY', score: null, elapsed: 62 }, { status: 'IN_PLAY', statusShort: null, elapsed: 62, score: before.score }],
  ])('%s', (_what, payload, expected) => {
    expect(applyLiveUpdate(before, liveUpdate(payload))).toMatchObject(expected);
  });
});
