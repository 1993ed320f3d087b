// The board's store and machinery for the view: one reactive state record, the machinery
// working on it from mount to unmount, and what the view derives from it.

import { computed, onBeforeUnmount, onMounted, reactive, ref, watch } from 'vue';
import { currentSession, onSessionChange } from '../platform/client';
import { todayDate } from '../time';
import { createBoard } from './board-controller';
import { connectionMark } from './board-connection';
import { leagueChoices } from './board-filters';
import { createBoardState } from './board-state';

const CLOCK_MS = 10_000;

export function useBoard(selectId: () => string | number | null | undefined, onSelectApplied: () => void) {
  const state = reactive(createBoardState(todayDate()));
  const board = createBoard(state, { onSelectApplied });
  const signedIn = ref(currentSession() !== null);
  // The "move" preset depends on the time as well as on the data.
  const clock = ref(Date.now());
  let clockTimer: ReturnType<typeof setInterval> | null = null;
  let stopSession: (() => void) | null = null;

  const filtered = computed(() => {
    void clock.value;
    return board.filtered(clock.value);
  });
  const leagues = computed(() => leagueChoices(state.matches));
  const today = computed(() => todayDate(clock.value));
  const pinnedIds = computed(() => new Set(state.pins));
  const goalIds = computed(() => new Set(state.goalFlash));
  const mark = computed(() =>
    connectionMark({
      fatalText: state.fatalText,
      wsConnected: state.wsConnected,
      pollFallbackActive: state.pollFallbackActive,
      guest: !signedIn.value,
    }),
  );

  watch(selectId, (id) => {
    if (id !== null && id !== undefined) board.requestSelect(id);
  });

  onMounted(() => {
    clockTimer = setInterval(() => (clock.value = Date.now()), CLOCK_MS);
    let account = currentSession()?.account ?? null;
    stopSession = onSessionChange((session) => {
      signedIn.value = session !== null;
      // A renewed token is taken up by the next sync; only a change of who is signed in
      // reloads the list and replaces the feed at once.
      const next = session?.account ?? null;
      if (next === account) return;
      account = next;
      board.resync();
    });
    // Starting restores the cached list at once, so a requested match may already be there.
    void board.start();
    const pending = selectId();
    if (pending !== null && pending !== undefined) board.requestSelect(pending);
  });

  onBeforeUnmount(() => {
    if (clockTimer !== null) clearInterval(clockTimer);
    stopSession?.();
    board.stop();
  });

  return { state, board, filtered, leagues, pinnedIds, goalIds, mark, signedIn, today };
}
