import { beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordingAudioContext, RecordingSpeech, RecordingUtterance } from './audio-doubles';
import { GOAL_ALERT_KEY, type GoalAlertSettings } from './goal-alert-settings';
import type { GoalEvent } from './score-events';

const event: GoalEvent = { type: 'goal', matchId: 'm7', side: 'home', home: 2, away: 1, elapsed: 63 };

let speech: RecordingSpeech;

// The tones keep one context per page, so each test loads the modules afresh.
async function loadAnnouncement() {
  vi.resetModules();
  return import('./goal-announcement');
}

beforeEach(() => {
  localStorage.clear();
  RecordingAudioContext.reset();
  speech = new RecordingSpeech();
  vi.stubGlobal('AudioContext', RecordingAudioContext);
  vi.stubGlobal('speechSynthesis', speech);
  vi.stubGlobal('SpeechSynthesisUtterance', RecordingUtterance);
});

const both: GoalAlertSettings = { sound: true, voice: true, scope: 'pinned' };

describe('announceGoal', () => {
  it.each([
    ['main, pinned match', 'main', false, ['m7'], both, { played: true, spoke: true }],
    ['main announces even while it is alive', 'main', true, ['m7'], both, { played: true, spoke: true }],
    ['widget while the main window is alive', 'widget', true, ['m7'], both, { played: false, spoke: false }],
    ['widget once the main window is gone', 'widget', false, ['m7'], both, { played: true, spoke: true }],
    ['scope pinned, match not pinned', 'main', false, ['m1', 'm8'], both, { played: false, spoke: false }],
    ['scope all, match not pinned', 'main', false, [], { ...both, scope: 'all' }, { played: true, spoke: true }],
    ['sound only', 'main', false, new Set(['m7']), { ...both, voice: false }, { played: true, spoke: false }],
    ['voice only', 'widget', false, ['m7'], { ...both, sound: false }, { played: false, spoke: true }],
    ['both off', 'main', false, ['m7'], { ...both, sound: false, voice: false }, { played: false, spoke: false }],
  ] as const)('%s', async (_name, role, mainAlive, pinnedIds, settings, expected) => {
    const { announceGoal } = await loadAnnouncement();
    expect(announceGoal(event, { role, mainAlive, pinnedIds, teamName: '曼城', settings })).toEqual(expected);
    const notes = RecordingAudioContext.created.flatMap((context) => context.scheduled());
    expect(notes.map((note) => note.frequency[0]?.[1])).toEqual(expected.played ? [2093, 2637] : []);
    expect(speech.spoken.map((utterance) => utterance.text)).toEqual(expected.spoke ? ['进球！主队 曼城，比分 2 比 1'] : []);
  });

  it('reads the stored settings when the caller passes none', async () => {
    localStorage.setItem(GOAL_ALERT_KEY, JSON.stringify({ sound: false, voice: true, scope: 'all' }));
    const { announceGoal } = await loadAnnouncement();
    expect(announceGoal({ ...event, side: 'away' }, { role: 'main', mainAlive: false, pinnedIds: [], teamName: '' }))
      .toEqual({ played: false, spoke: true });
    expect(speech.spoken.map((utterance) => utterance.text)).toEqual(['进球！客队得分，比分 2 比 1']);
  });

  it('with the default settings only the tone of a pinned match plays', async () => {
    const { announceGoal } = await loadAnnouncement();
    const context = { role: 'main' as const, mainAlive: false, teamName: '' };
    expect(announceGoal(event, { ...context, pinnedIds: [] })).toEqual({ played: false, spoke: false });
    expect(announceGoal(event, { ...context, pinnedIds: ['m7'] })).toEqual({ played: true, spoke: false });
  });

  it('without audio and speech APIs nothing happens and nothing throws', async () => {
    vi.stubGlobal('AudioContext', undefined);
    vi.stubGlobal('speechSynthesis', undefined);
    const { announceGoal } = await loadAnnouncement();
    expect(announceGoal(event, { role: 'main', mainAlive: false, pinnedIds: ['m7'], settings: both }))
      .toEqual({ played: false, spoke: false });
  });
});

describe('goal sentence', () => {
  it.each([
    ['home with a name', 'home', 1, 0, '曼城', '进球！主队 曼城，比分 1 比 0'],
    ['away with a name', 'away', 1, 2, '利物浦', '进球！客队 利物浦，比分 1 比 2'],
    ['home without a name', 'home', 3, 3, '', '进球！主队得分，比分 3 比 3'],
    ['away, name missing', 'away', 0, 1, null, '进球！客队得分，比分 0 比 1'],
    ['a blank name counts as none', 'home', 1, 0, '  ', '进球！主队得分，比分 1 比 0'],
  ] as const)('%s', async (_name, side, home, away, teamName, expected) => {
    const { goalSentence } = await import('./goal-announcement');
    expect(goalSentence({ side, home, away }, teamName)).toBe(expected);
  });
});

describe('isMainAlive', () => {
  const now = 1_700_000_000_000;
  it.each([
    ['no tick yet', null, undefined, false],
    ['a tick just now', now, undefined, true],
    ['24,999 ms ago', now - 24_999, undefined, true],
    ['exactly 25,000 ms ago', now - 25_000, undefined, false],
    ['25,001 ms ago', now - 25_001, undefined, false],
    ['a shorter limit', now - 5_000, 5_000, false],
    ['not a number', Number.NaN, undefined, false],
    ['a tick a moment ahead of this clock', now + 50, undefined, true],
    ['a tick an hour ahead: the clock was set back', now + 3_600_000, undefined, false],
  ] as const)('%s', async (_name, lastTick, limit, expected) => {
    const { isMainAlive } = await import('./goal-announcement');
    expect(isMainAlive(lastTick, now, limit)).toBe(expected);
  });
});
