import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { oddsText } from '../match/odds-fixtures';
import { setZone } from '../time';
import { createBoard, type Board } from './board-controller';
import { createBoardState, type BoardState } from './board-state';
import { emittedOf, hostEvent, match, resetBoardHost, settle, sockets, type BoardPlatform } from './board-test-host';

vi.mock('../platform/bridge', async () => (await import('./board-test-host')).bridgeModule());

// Each test runs an hour after the previous one, so the client's read cache never carries over.
let hour = 0;
let platform: BoardPlatform;
let state: BoardState;
let board: Board;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.parse('2025-05-10T12:00:00Z') + ++hour * 3_600_000);
  vi.spyOn(console, 'info').mockImplementation(() => {});
  platform = resetBoardHost();
  state = createBoardState('2025-05-10');
  state.preset = '';
});

afterEach(() => {
  board?.stop();
  vi.useRealTimers();
});

function kickoff(minutesAgo: number): string {
  return new Date(Date.now() - minutesAgo * 60_000).toISOString();
}

async function startBoard(): Promise<void> {
  board = createBoard(state);
  const started = board.start();
  await settle(1_000);
  await started;
}

describe('odds batch', () => {
  it('lands a burst of 50 messages for one match as one headline change, one history entry and one radar evaluation', async () => {
    platform.live = [match('7', 'IN_PLAY', kickoff(60))];
    await startBoard();
    sockets()[0]!.hostAccepts();
    await settle(3_000);
    const evaluate = vi.fn();
    board.setRadarEvaluator({ evaluate, sound: () => 'off', reload: () => {} });
    const before = state.headline['7'];
    expect(before?.ah?.homeOdd).toBe('1.90');
    let headlineWrites = 0;
    const headline = state.headline;
    state.headline = new Proxy(headline, {
      set(target, key, value) {
        if (key === '7') headlineWrites++;
        return Reflect.set(target, key, value);
      },
    });

    // Align with the batch timer so that the whole burst falls into one 400 ms window.
    await settle(400 - (Date.now() % 400));
    await settle(5);
    for (let k = 0; k < 50; k++) {
      sockets()[0]!.hostSends({
        matchId: '7',
        channel: 'odds',
        data: {
          market: 'Asian Handicap',
          bookmaker: 'Bet365',
          odds: oddsText(['Home -0.5', (1.8 + k / 1000).toFixed(3)], ['Away -0.5', '2.00']),
          capturedAt: new Date().toISOString(),
        },
      });
    }
    expect(state.headline['7']).toBe(before);
    await settle(400);

    expect(headlineWrites).toBe(1);
    expect(state.headline['7']!.ah!.homeOdd).toBe('1.849');
    expect(state.lineHistory['7']).toEqual([{ at: expect.any(Number), ahLine: -0.5, homeOdd: 1.9, ouLine: 2.5 }]);
    expect(state.lastLineChange['7']).toBe(state.lineHistory['7']![0]!.at);
    expect(evaluate).toHaveBeenCalledTimes(1);

    await settle(2_000);
    expect(evaluate).toHaveBeenCalledTimes(1);
  });
});

describe('selected match', () => {
  it('re-reads its full odds at most once every 3 s under a busy feed, and once more after the last move', async () => {
    platform.live = [match('7', 'IN_PLAY', kickoff(60))];
    await startBoard();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    board.select(state.matches[0]!);
    await settle(1_000);
    const reads = () => platform.calls('/matches/7/odds').length;
    const before = reads();
    for (let k = 0; k < 50; k++) {
      feed.hostSends({
        matchId: '7',
        channel: 'odds',
        data: { market: 'Asian Handicap', bookmaker: 'Bet365', odds: oddsText(['Home -0.5', (1.8 + k / 1000).toFixed(3)], ['Away -0.5', '2.00']), capturedAt: new Date().toISOString() },
      });
      await settle(200);
    }
    // 10 s of moves in 25 batches.
    expect(reads() - before).toBeGreaterThanOrEqual(3);
    expect(reads() - before).toBeLessThanOrEqual(5);
    const atEnd = reads();
    await settle(3_000);
    expect(reads()).toBeLessThanOrEqual(atEnd + 1);
  });
});

describe('idle pause', () => {
  beforeEach(() => {
    platform.live = [match('1', 'IN_PLAY', kickoff(30))];
  });

  it('goes idle after 300 s without input, drops every subscription and asks the platform nothing until a key press', async () => {
    await startBoard();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    await settle(284_000);
    expect(state.idle).toBe(false);
    await settle(16_000);
    expect(state.idle).toBe(true);
    expect(board.wantedIds()).toEqual([]);
    expect(feed.messages().at(-1)).toEqual({ op: 'unsub', ids: ['1'] });

    const calls = platform.host.apiCalls.length;
    await settle(120_000);
    expect(platform.host.apiCalls.length).toBe(calls);

    window.dispatchEvent(new KeyboardEvent('keydown'));
    expect(state.idle).toBe(false);
    await settle(100);
    expect(platform.host.apiCalls.slice(calls).some((c) => c.path.startsWith('/matches?status=IN_PLAY'))).toBe(true);
    expect(board.wantedIds()).toEqual(['1']);
    expect(feed.messages().at(-1)).toEqual({ op: 'sub', ids: ['1'] });
  });

  it('never idles with a pin, and a pin wakes an idle board', async () => {
    await startBoard();
    await settle(320_000);
    expect(state.idle).toBe(true);
    board.togglePin('1');
    expect(state.idle).toBe(false);
    await settle(600_000);
    expect(state.idle).toBe(false);
    expect(emittedOf('live://pins')).toEqual([['1']]);
    expect(JSON.parse(localStorage.getItem('aa-pinned-matches')!)).toEqual(['1']);
  });
});

describe('pins', () => {
  it('drop those of listed matches finished more than a day ago and keep the rest', async () => {
    localStorage.setItem('aa-pinned-matches', JSON.stringify(['old', 'recent', 'gone']));
    platform.finished = [match('old', 'FINISHED', kickoff(27 * 60)), match('recent', 'FINISHED', kickoff(3 * 60))];
    board = createBoard(state);
    const started = board.start();
    await settle(1_000);
    await started;
    board.forceFinished();
    await settle(1_000);
    expect(state.pins).toEqual(['recent', 'gone']);
    expect(JSON.parse(localStorage.getItem('aa-pinned-matches')!)).toEqual(['recent', 'gone']);
  });
});

describe('fallback poll', () => {
  it('covers 20 of 25 live matches with a dead feed, and the next poll starts at the 21st and wraps', async () => {
    platform.live = Array.from({ length: 25 }, (_, k) => match(String(k + 1), 'IN_PLAY', kickoff(90 - k)));
    await startBoard();
    await settle(5_000);
    expect(state.pollFallbackActive).toBe(true);
    const oddsIds = (from: number): string[] =>
      platform.host.apiCalls
        .slice(from)
        .map((c) => /^\/matches\/(\d+)\/odds/.exec(c.path)?.[1])
        .filter((id): id is string => id !== undefined);

    const mark = platform.host.apiCalls.length;
    await settle(30_000);
    const second = oddsIds(mark);
    expect(second.map(Number).sort((a, b) => a - b)).toEqual([...Array.from({ length: 15 }, (_, k) => k + 1), 21, 22, 23, 24, 25]);
    expect(second.slice(0, 3)).toEqual(['21', '22', '23']);
    expect(Object.keys(state.coverage)).toHaveLength(25);
  });
});

describe('now-list load and goals', () => {
  it('keeps the shown objects, announces nothing for the first list, and one goal once with banner, flash and event', async () => {
    platform.live = [match('5', 'IN_PLAY', kickoff(50), { homeTeamNameI18n: '主五' })];
    platform.upcoming = [match('6', 'NS', kickoff(-60))];
    await startBoard();
    expect(state.matches.map((m) => m.id)).toEqual(['5', '6']);
    expect(state.goalBanners).toEqual([]);
    const shown = state.matches[0];
    board.select(shown!);

    platform.live = [match('5', 'IN_PLAY', kickoff(50), { homeTeamNameI18n: '主五', elapsed: 63, score: '{"fulltime":{"home":1,"away":0}}' })];
    // The next poll of the live list (past the client's read cache) finds the goal.
    await settle(11_000);

    expect(state.matches[0]).toBe(shown);
    expect(state.selected).toBe(shown);
    expect(state.goalBanners).toEqual([
      expect.objectContaining({ matchId: '5', side: 'home', home: 1, away: 0, homeName: '主五', awayName: 'A5', elapsed: 63 }),
    ]);
    expect(state.goalFlash).toEqual(['5']);
    expect(emittedOf('goal://scored')).toEqual([
      { type: 'goal', matchId: '5', side: 'home', home: 1, away: 0, elapsed: 63, homeName: '主五', awayName: 'A5' },
    ]);

    board.refresh();
    await settle(8_000);
    expect(state.goalFlash).toEqual([]);
    expect(state.matches[0]).toBe(shown);
    expect(emittedOf('goal://scored')).toHaveLength(1);
    await settle(22_000);
    expect(state.goalBanners).toEqual([]);
  });

  it('sends a live tick after the first load and restores a young cache without announcing its scores', async () => {
    const cached = match('5', 'IN_PLAY', kickoff(50), { score: '{"fulltime":{"home":2,"away":0}}' });
    localStorage.setItem('aa-board-cache', JSON.stringify({ ts: Date.now() - 300_000, matches: [cached] }));
    platform.live = [match('5', 'IN_PLAY', kickoff(50), { score: '{"fulltime":{"home":3,"away":0}}' })];
    await startBoard();
    expect(emittedOf('goal://scored')).toEqual([expect.objectContaining({ matchId: '5', home: 3 })]);
    const tick = emittedOf('live://tick')[0] as { matches: Array<{ id: string; score: string }>; ts: number };
    expect(tick.matches.map((m) => [m.id, m.score])).toEqual([['5', '{"fulltime":{"home":3,"away":0}}']]);
  });

  it('changes nothing once stopped, even when a load started before answers afterwards', async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    platform.live = [match('1', 'IN_PLAY', kickoff(10))];
    platform.host.onPlatform(async () => {
      await gate;
      return { status: 200, body: JSON.stringify({ code: 0, data: { records: [match('1', 'IN_PLAY', kickoff(10))], total: 1 } }), retryAfter: null };
    });
    board = createBoard(state);
    void board.start();
    await settle(10);
    board.stop();
    release();
    await settle(60_000);
    expect(state.matches).toEqual([]);
    expect(emittedOf('live://tick')).toEqual([]);
  });
});

describe('live messages', () => {
  it('apply live updates onto the listed object and announce a goal once, unless narrowed away', async () => {
    platform.live = [match('8', 'IN_PLAY', kickoff(40)), match('9', 'IN_PLAY', kickoff(45), { leagueNameI18n: '乙级' })];
    await startBoard();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    expect(state.wsConnected).toBe(true);
    const shown = state.matches.find((m) => m.id === '8')!;

    const goal = { status: 'IN_PLAY', statusShort: '2H', elapsed: 71, score: { fulltime: { home: 1, away: 0 } } };
    feed.hostSends({ matchId: '8', channel: 'live', data: goal });
    await settle(600);
    feed.hostSends({ matchId: '8', channel: 'live', data: { ...goal, elapsed: 72 } });
    await settle(300);
    expect(state.matches.find((m) => m.id === '8')).toBe(shown);
    expect(shown).toMatchObject({ elapsed: 72, statusShort: '2H', score: '{"fulltime":{"home":1,"away":0}}' });
    expect(emittedOf('goal://scored')).toEqual([expect.objectContaining({ matchId: '8', home: 1, away: 0, elapsed: 71 })]);

    // Narrowed to the mainstream league: a goal elsewhere is not handled.
    board.setLeague('英超');
    feed.hostSends({ matchId: '9', channel: 'live', data: { ...goal, score: { fulltime: { home: 0, away: 1 } } } });
    expect(emittedOf('goal://scored')).toHaveLength(1);
    expect(state.matches.find((m) => m.id === '9')?.score).toBe('{"fulltime":{"home":0,"away":1}}');
  });
});

describe('polls beside the feed', () => {
  const goal = { status: 'IN_PLAY', statusShort: '2H', elapsed: 71, score: { fulltime: { home: 1, away: 0 } } };
  const oneNil = '{"fulltime":{"home":1,"away":0}}';
  const inPlayCalls = () => platform.calls('/matches?status=IN_PLAY').length;
  const shown = (id: string) => state.matches.find((m) => m.id === id);

  beforeEach(() => {
    // A live match outside the mainstream leagues is listed but not wanted, so the light
    // refresh keeps reading the live list beside the feed.
    state.preset = 'main';
    platform.live = [match('8', 'IN_PLAY', kickoff(40)), match('9', 'IN_PLAY', kickoff(45), { leagueName: 'Other', leagueNameI18n: '乙级' })];
  });

  async function untilLiveListAsked(): Promise<void> {
    const before = inPlayCalls();
    for (let waited = 0; inPlayCalls() === before && waited < 10_000; waited += 50) await settle(50);
    expect(inPlayCalls()).toBeGreaterThan(before);
  }

  /** The score of match 8 every second for `seconds`. */
  async function watchScore(seconds: number): Promise<Set<unknown>> {
    const seen = new Set<unknown>();
    for (let s = 0; s < seconds; s++) {
      await settle(1_000);
      seen.add(shown('8')?.score);
    }
    return seen;
  }

  it('announces a goal from the feed once: the live list read just before it neither takes it back nor finds it again', async () => {
    await startBoard();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    await untilLiveListAsked();
    platform.live[0] = match('8', 'IN_PLAY', kickoff(40), { elapsed: 71, score: oneNil });
    feed.hostSends({ matchId: '8', channel: 'live', data: goal });

    expect(await watchScore(20)).toEqual(new Set([oneNil]));
    expect(emittedOf('goal://scored')).toEqual([expect.objectContaining({ matchId: '8', home: 1, away: 0 })]);
  });

  it.each([
    {
      what: 'a goal',
      update: goal,
      moveOn: () => (platform.live[0] = match('8', 'IN_PLAY', kickoff(40), { elapsed: 71, score: oneNil })),
      after: { score: oneNil, status: 'IN_PLAY' },
      goals: 1,
    },
    {
      what: 'the final whistle',
      update: { status: 'FT', elapsed: 90, score: { fulltime: { home: 0, away: 0 } } },
      moveOn: () => {
        platform.finished = [match('8', 'FINISHED', kickoff(40), { statusShort: 'FT', elapsed: 90 })];
        platform.live = platform.live.slice(1);
      },
      after: { status: 'FINISHED', statusShort: 'FT' },
      goals: 0,
    },
  ])('keeps $what from the feed over a live list that was asked for before it', async ({ update, moveOn, after, goals }) => {
    await startBoard();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    const release = platform.hold('/matches?status=IN_PLAY');
    await untilLiveListAsked();
    // The platform moves on after answering; its reply (0:0, in play) is still on its way.
    moveOn();
    feed.hostSends({ matchId: '8', channel: 'live', data: update });
    await settle(100);
    release();
    await settle(100);

    expect(shown('8')).toMatchObject(after);
    await watchScore(15);
    expect(shown('8')).toMatchObject(after);
    expect(emittedOf('goal://scored')).toHaveLength(goals);
  });
});

describe('matches that finish', () => {
  const final = '{"fulltime":{"home":2,"away":1}}';

  it.each([
    { how: 'told by the feed', byFeed: true },
    { how: 'only missing from the live list', byFeed: false },
  ])('stay listed as the same object, finished and selected, when $how', async ({ byFeed }) => {
    platform.live = [match('5', 'IN_PLAY', kickoff(100))];
    await startBoard();
    const feed = sockets()[0]!;
    feed.hostAccepts();
    const listed = state.matches[0]!;
    board.select(listed);

    platform.live = [];
    platform.finished = [match('5', 'FINISHED', kickoff(100), { statusShort: 'FT', elapsed: 90, score: final })];
    if (byFeed) feed.hostSends({ matchId: '5', channel: 'live', data: { status: 'FT', elapsed: 90, score: { fulltime: { home: 2, away: 1 } } } });
    board.refresh();
    await settle(2_000);

    expect(state.matches).toEqual([listed]);
    expect(listed).toMatchObject({ status: 'FINISHED', score: final });
    expect(state.selected).toBe(listed);
    board.refresh();
    await settle(2_000);
    expect(state.matches).toEqual([listed]);
  });
});

describe('headline fill', () => {
  it('fetches lines for 12 matches per load, and retries a failed one only after 60 s', async () => {
    platform.upcoming = Array.from({ length: 15 }, (_, k) => match(`n${k}`, 'NS', kickoff(-60 - k)));
    platform.failing.add('/matches/n0/odds');
    await startBoard();
    await settle(5_000);
    expect(Object.keys(state.headline)).toHaveLength(12);
    expect(state.headline.n0).toEqual({ ah: null, ou: null, failedAt: expect.any(Number) });

    const oddsCalls = () => platform.calls('/matches/n').filter((c) => c.path.endsWith('/odds?scope=all'));
    const before = oddsCalls().length;
    board.refresh();
    await settle(5_000);
    // n12..n14 now; n0 failed less than a minute ago and waits.
    expect(oddsCalls().slice(before).map((c) => c.path.split('/')[2])).toEqual(['n12', 'n13', 'n14']);
    await settle(60_000);
    board.refresh();
    await settle(5_000);
    expect(oddsCalls().at(-1)!.path).toBe('/matches/n0/odds?scope=all');
  });
});

describe('bookmaker filter', () => {
  it('hides every match until its coverage is known, and a failed request ends the pass after its batch of 6', async () => {
    platform.upcoming = Array.from({ length: 10 }, (_, k) => match(`n${k}`, 'NS', kickoff(-60 - k)));
    platform.failing.add('/matches/n2/odds');
    await startBoard();
    board.setBookmaker('Crown');
    expect(board.filtered()).toEqual([]);
    await settle(5_000);
    expect(Object.keys(state.coverage).sort()).toEqual(['n0', 'n1', 'n3', 'n4', 'n5']);
    expect(board.filtered().map((m) => m.id)).toEqual(['n0', 'n1', 'n3', 'n4', 'n5']);
  });

  it('covers the matches listed after it was chosen', async () => {
    platform.upcoming = [match('n0', 'NS', kickoff(-60))];
    await startBoard();
    board.setBookmaker('Crown');
    // Past the client's read cache, so that the next load sees the new match.
    await settle(11_000);
    expect(board.filtered().map((m) => m.id)).toEqual(['n0']);
    platform.upcoming = [...platform.upcoming, match('n1', 'NS', kickoff(-90))];
    board.refresh();
    await settle(5_000);
    expect(board.filtered().map((m) => m.id)).toEqual(['n0', 'n1']);
  });
});

describe('date ranges', () => {
  it('loads the dates of the range, and the periodic refresh reloads that range, not the now-list', async () => {
    setZone('UTC');
    platform.live = [match('1', 'IN_PLAY', kickoff(30))];
    const yesterday = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);
    platform.byDate[yesterday] = [match('y1', 'FINISHED', `${yesterday} 10:00:00`), match('y2', 'FINISHED', `${yesterday} 18:00:00`)];
    await startBoard();
    board.setRange('yesterday');
    await settle(100);
    expect(state.matches.map((m) => m.id)).toEqual(['y2', 'y1']);
    expect(board.filtered().map((m) => m.id)).toEqual(['y2', 'y1']);

    const mark = platform.host.apiCalls.length;
    await settle(30_000);
    const paths = platform.host.apiCalls.slice(mark).map((c) => c.path);
    expect(paths.some((p) => p.startsWith(`/matches?date=${yesterday}`))).toBe(true);
    expect(paths.some((p) => p.startsWith('/matches?status=NS'))).toBe(false);
    expect(state.matches.map((m) => m.id)).toEqual(['y2', 'y1']);
  });

  it('changes nothing when a range answers after the board stopped', async () => {
    setZone('UTC');
    platform.live = [match('1', 'IN_PLAY', kickoff(30))];
    const yesterday = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);
    platform.byDate[yesterday] = [match('y1', 'FINISHED', `${yesterday} 10:00:00`)];
    await startBoard();
    const release = platform.hold('/matches?date=');
    board.setRange('yesterday');
    await settle(100);
    board.stop();
    release();
    await settle(1_000);
    expect(state.matches.map((m) => m.id)).toEqual(['1']);
  });
});

describe('radar host', () => {
  it('gives two fires on one match in the same millisecond distinct hit ids, stores and sends both', async () => {
    platform.live = [match('3', 'IN_PLAY', kickoff(70))];
    const stored = (id: string, minutesAgo: number) => ({ id, matchId: '1', ruleName: '异动', reason: '', at: Date.now() - minutesAgo * 60_000, teams: '', league: '', scoreText: '', atText: '' });
    localStorage.setItem('gscope.radar.hits.v1', JSON.stringify([stored('recent', 30), stored('old', 180)]));
    await startBoard();
    expect(state.radarHits.map((h) => h.id)).toEqual(['recent']);
    board.onRadarFire({ text: '绝杀 · 68\' · 平局', matchId: '3', teams: 'H3 vs A3' });
    board.onRadarFire({ text: '大小球 · 大小降0.50', matchId: '3', teams: 'H3 vs A3' });
    const ids = state.radarHits.slice(0, 2).map((h) => h.id);
    expect(ids[0]!.startsWith(`3-${Date.now()}-`)).toBe(true);
    expect(new Set(ids).size).toBe(2);
    expect(state.radarHits[1]).toMatchObject({ ruleName: '绝杀', reason: "68' · 平局", league: '英超', scoreText: '0 : 0' });
    expect(JSON.parse(localStorage.getItem('gscope.radar.hits.v1')!)).toHaveLength(3);
    expect(emittedOf('radar://hit')).toHaveLength(2);

    hostEvent('radar://hello');
    expect(emittedOf('radar://hit')).toHaveLength(5);
    hostEvent('radar://locate', '3');
    expect(state.selected?.id).toBe('3');
    hostEvent('radar://clear');
    expect(state.radarHits).toEqual([]);
    expect(localStorage.getItem('gscope.radar.hits.v1')).toBe('[]');
  });
});
