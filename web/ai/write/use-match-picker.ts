// The match field and the list under it: typing sets the query and opens the list, the lists
// reload 300 ms after the last change, leaving the field closes the list 120 ms later (so a
// press on a row still lands), and a press on a row selects that match unless the account
// has written it. While the studio is locked (a generation runs on the selected match) the
// selection cannot change. The timers go with the studio.

import { computed, onScopeDispose, reactive, ref, watch, type Ref } from 'vue';
import { getAccessToken } from '../../platform/client';
import type { Match } from '../../match/match';
import {
  listedMatches,
  loadTopLeagueMatches,
  loadUpcomingMatches,
  matchTitle,
  searchUpcoming,
} from './match-search';
import { errorText, WRITTEN_ERROR } from './studio-texts';

export const SEARCH_DEBOUNCE_MS = 300;
export const BLUR_CLOSE_MS = 120;

export interface PickerHooks {
  written: Ref<Set<string>>;
  /** While true, typing and choosing change nothing. */
  locked: Readonly<Ref<boolean>>;
  onError(text: string): void;
}

export function useMatchPicker({ written, locked, onError }: PickerHooks) {
  const state = reactive({
    searchText: '',
    query: '',
    listOpen: false,
    selectedId: null as string | null,
    picked: null as Match | null,
  });
  const upcoming = ref<Match[]>([]);
  const topLeague = ref<Match[]>([]);
  const keyword = ref<Match[]>([]);
  let searchTimer: ReturnType<typeof setTimeout> | null = null;
  let blurTimer: ReturnType<typeof setTimeout> | null = null;
  // Only the newest load may fill the lists.
  let loadSeq = 0;

  const rows = computed(() =>
    listedMatches({
      query: state.query,
      upcoming: upcoming.value,
      topLeague: topLeague.value,
      keyword: keyword.value,
      written: written.value,
    }),
  );

  /** The picked record, else the upcoming list's record of the selected id. */
  const selected = computed<Match | null>(() => {
    if (state.selectedId === null) return null;
    if (state.picked && String(state.picked.id) === state.selectedId) return state.picked;
    return upcoming.value.find((row) => String(row.id) === state.selectedId) ?? null;
  });

  async function load(): Promise<void> {
    const seq = ++loadSeq;
    const query = state.query.trim();
    try {
      const token = await getAccessToken();
      const [up, top] = await Promise.all([loadUpcomingMatches(token), loadTopLeagueMatches(token)]);
      if (seq !== loadSeq) return;
      upcoming.value = up;
      topLeague.value = top;
      const found = query ? await searchUpcoming(query, token).catch(() => []) : [];
      if (seq !== loadSeq) return;
      keyword.value = found;
    } catch (error) {
      if (seq === loadSeq) onError(errorText(error));
    }
  }

  watch(
    () => state.query,
    () => {
      if (searchTimer !== null) clearTimeout(searchTimer);
      searchTimer = setTimeout(() => {
        searchTimer = null;
        void load();
      }, SEARCH_DEBOUNCE_MS);
    },
  );

  watch(locked, (now) => {
    if (now) state.listOpen = false;
  });

  function type(text: string): void {
    if (locked.value) return;
    state.searchText = text;
    state.query = text;
    state.listOpen = true;
  }

  function focus(): void {
    if (blurTimer !== null) clearTimeout(blurTimer);
    blurTimer = null;
    state.listOpen = !locked.value;
  }

  function blur(): void {
    if (blurTimer !== null) clearTimeout(blurTimer);
    blurTimer = setTimeout(() => {
      blurTimer = null;
      state.listOpen = false;
    }, BLUR_CLOSE_MS);
  }

  function close(): void {
    state.listOpen = false;
  }

  /** A press on a row: refused for a written match, else selected. */
  function choose(match: Match): boolean {
    if (locked.value) return false;
    if (written.value.has(String(match.id))) {
      onError(WRITTEN_ERROR);
      return false;
    }
    select(match);
    state.listOpen = false;
    return true;
  }

  function select(match: Match): void {
    state.picked = match;
    state.selectedId = String(match.id);
    state.searchText = matchTitle(match);
  }

  /** The studio lost its match: the field and the picked record go with it. */
  function clearSelection(): void {
    state.searchText = '';
    state.picked = null;
  }

  onScopeDispose(() => {
    loadSeq++;
    if (searchTimer !== null) clearTimeout(searchTimer);
    if (blurTimer !== null) clearTimeout(blurTimer);
  });

  return { state, rows, selected, upcoming, topLeague, load, type, focus, blur, close, choose, select, clearSelection };
}
