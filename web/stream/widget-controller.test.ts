import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GoalAlertContext } from '../match/goal-announcement';
import type { GoalEvent } from '../match/score-events';
import { createWidgetController, newWidgetState, type WidgetDeps, type WidgetState } from './widget-controller';
import type { RefreshOutcome, WidgetPicture } from './widget-refresh';
import type { WidgetMatch } from './widget-rows';

const T0 = Date.parse('2025-05-10T12:00:00Z');

function row(id: string, home: number, away: number): WidgetMatch {
  return {
    id,
    homeTeamName: 'Home',
    awayTeamName: 'Away',
    homeTeamNameI18n: `主${id}`,
    awayTeamNameI18n: `客${id}`,
    status: 'IN_PLAY',
    statusShort: '2H',
    elapsed: 60,
    score: JSON.stringify({ fulltime: { home, away } }),
    kickoffTime: '2025-05-10 11:00:00',
  };
}

function goal(matchId: string, side: 'home' | 'away', home: number, away: number): GoalEvent {
  return { type: 'goal', matchId, side, home, away, elapsed: 61 };
}

/** A refresh that answers with the queued pictures and goals, and counts its passes. */
function scriptedDeps() {
  const announced: Array<{ event: GoalEvent; context: GoalAlertContext }> = [];
  const answers: RefreshOutcome[] = [];
  let passes = 0;
  const deps: WidgetDeps = {
    refresh: vi.fn(async (current: WidgetPicture): Promise<RefreshOutcome> => {
      passes += 1;
      return answers.shift() ?? ({ kind: 'refreshed', picture: current, goals: [] } satisfies RefreshOutcome);
    }),
    announce: (event, context) => announced.push({ event, context }),
  };
  return { deps, announced, answers, passes: () => passes };
}

let state: WidgetState;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
  state = newWidgetState(['7']);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('score widget controller', () => {
  it('announces a goal heard from the main window and found by its own refresh once within 20 s', async () => {
    const { deps, announced, answers } = scriptedDeps();
    const widget = createWidgetController(state, deps);
    widget.start();
    await vi.advanceTimersByTimeAsync(0);
    widget.onLivePicture({ matches: [row('7', 1, 0)], odds: {}, ts: Date.now() });

    widget.onGoal({ ...goal('7', 'home', 1, 0), homeName: '主7', awayName: '客7' });
    // The main window then falls silent; the widget's first pass finds the same goal.
    answers.push({ kind: 'refreshed', picture: { matches: [row('7', 1, 0)], odds: {}, snapshot: new Map() }, goals: [goal('7', 'home', 1, 0)] });
    await vi.advanceTimersByTimeAsync(19_000);
    expect(announced).toHaveLength(1);

    // A goal with the same key more than 20 s later is a new one (a goal taken back and scored again).
    widget.onGoal(goal('7', 'home', 1, 0));
    expect(announced).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1_000);
    widget.onGoal(goal('7', 'home', 1, 0));
    expect(announced).toHaveLength(2);
    widget.stop();
  });

  it('passes the alert the scorer, the pins and whether the main window still feeds it', async () => {
    const { deps, announced } = scriptedDeps();
    const widget = createWidgetController(state, deps);
    widget.start();
    widget.onLivePicture({ matches: [row('7', 0, 1)], odds: {}, ts: Date.now() });
    widget.onGoal(goal('7', 'away', 0, 1));
    await vi.advanceTimersByTimeAsync(26_000);
    widget.onGoal(goal('9', 'home', 1, 1));

    expect(announced.map(({ context }) => [context.role, context.mainAlive, context.teamName, [...context.pinnedIds]])).toEqual([
      ['widget', true, '客7', ['7']],
      ['widget', false, '', ['7']],
    ]);
    widget.stop();
  });

  it('takes over after 25 s of silence, refreshes every 30 s, and hands back on the next picture', async () => {
    const { deps, passes } = scriptedDeps();
    const widget = createWidgetController(state, deps);
    widget.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(passes()).toBe(1); // the opening pass
    expect(state.selfRefreshing).toBe(false);

    await vi.advanceTimersByTimeAsync(20_000);
    expect(state.selfRefreshing).toBe(false);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(state.selfRefreshing).toBe(true);
    expect(passes()).toBe(2);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(passes()).toBe(4);

    widget.onLivePicture({ matches: [row('1', 0, 0)], odds: {}, ts: Date.now() });
    expect(state.selfRefreshing).toBe(false);
    expect(state.matches.map((m) => m.id)).toEqual(['1']);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(passes()).toBe(4);
    widget.stop();
  });

  it('flashes a scoring row for 10 s, and a second goal restarts its flash', async () => {
    const { deps } = scriptedDeps();
    const widget = createWidgetController(state, deps);
    widget.onGoal(goal('7', 'home', 1, 0));
    await vi.advanceTimersByTimeAsync(6_000);
    widget.onGoal(goal('7', 'home', 2, 0));
    await vi.advanceTimersByTimeAsync(6_000);
    expect(state.flashing).toEqual(['7']);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(state.flashing).toEqual([]);
    widget.stop();
  });

  it.each<[string, RefreshOutcome | Error, string]>([
    ['signed out', { kind: 'signed-out' }, '请先在主窗口登录'],
    ['a failed list', new Error('网络异常，请稍后重试'), '网络异常，请稍后重试'],
  ])('shows the error of a pass that is %s, keeping the rows', async (_, answer, text) => {
    const { deps } = scriptedDeps();
    deps.refresh = async () => {
      if (answer instanceof Error) throw answer;
      return answer;
    };
    const widget = createWidgetController(state, deps);
    widget.onLivePicture({ matches: [row('7', 0, 0)], odds: {}, ts: Date.now() });
    widget.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(state.error).toBe(text);
    expect(state.matches).toHaveLength(1);
    widget.onLivePicture({ matches: [row('7', 0, 0)], odds: {}, ts: Date.now() });
    expect(state.error).toBe('');
    widget.stop();
  });

  it('drops a pass that a live picture overtook', async () => {
    const { deps } = scriptedDeps();
    let answer: (outcome: RefreshOutcome) => void = () => {};
    deps.refresh = () => new Promise((resolve) => (answer = resolve));
    const widget = createWidgetController(state, deps);
    widget.start();
    widget.onLivePicture({ matches: [row('1', 2, 2)], odds: {}, ts: Date.now() });
    answer({ kind: 'refreshed', picture: { matches: [row('old', 0, 0)], odds: {}, snapshot: new Map() }, goals: [] });
    await vi.advanceTimersByTimeAsync(0);
    expect(state.matches.map((m) => m.id)).toEqual(['1']);
    widget.stop();
  });

  it('follows the pins the main window sends and ignores malformed events', () => {
    const { deps, announced } = scriptedDeps();
    const widget = createWidgetController(state, deps);
    widget.onPins(['3', 4]);
    widget.onPins('not a list');
    widget.onLivePicture({ matches: 'nope' });
    widget.onGoal({ matchId: '3', side: 'middle', home: 1, away: 0 });
    expect(state.pins).toEqual(['3', '4']);
    expect(announced).toEqual([]);
    widget.stop();
  });
});
