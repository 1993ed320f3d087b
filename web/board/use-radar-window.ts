// The radar window's store and machinery: the hits from storage and from the main window's
// events, a check every second for a stored list that changed, and the locate and clear
// requests it sends back. It owns its timer and listeners until the view unmounts. A row
// taken away with "×" stays away: the stored list and the board's replays still hold it.

import { onBeforeUnmount, onMounted, reactive } from 'vue';
import { readStored, writeStored } from '../app/page-storage';
import { emitTo, listen } from '../platform/client';
import {
  RADAR_CLEAR_EVENT,
  RADAR_CLEAR_KEY,
  RADAR_HELLO_EVENT,
  RADAR_HIT_EVENT,
  RADAR_HITS_KEY,
  RADAR_LOCATE_EVENT,
  RADAR_LOCATE_KEY,
  readHits,
  recentHits,
} from './board-radar-host';
import type { RadarHit } from './board-state';
import { isHit, mergeHit, WINDOW_CHECK_MS } from './radar-window';

function send(event: string, payload?: unknown): void {
  emitTo(null, event, payload).catch(() => {});
}

export function useRadarWindow() {
  const state = reactive({ hits: [] as RadarHit[], now: Date.now(), showRules: false });
  let lastText: string | null = null;
  let timer: ReturnType<typeof setInterval> | null = null;
  const removers: Array<() => void> = [];
  const dismissed = new Set<string>();

  function reload(): void {
    lastText = readStored(RADAR_HITS_KEY);
    const stored = readHits();
    // Only stored hits can come back; the rest of the memory can go.
    const storedIds = new Set(stored.map((hit) => hit.id));
    for (const id of dismissed) if (!storedIds.has(id)) dismissed.delete(id);
    state.hits = recentHits(stored, Date.now()).filter((hit) => !dismissed.has(hit.id));
  }

  function onStorage(event: StorageEvent): void {
    if (event.key === RADAR_HITS_KEY) reload();
  }

  function check(): void {
    state.now = Date.now();
    if (readStored(RADAR_HITS_KEY) !== lastText) reload();
    else if (state.hits.length) {
      const kept = recentHits(state.hits, state.now);
      if (kept.length !== state.hits.length) state.hits = kept;
    }
  }

  onMounted(() => {
    reload();
    window.addEventListener('storage', onStorage);
    removers.push(() => window.removeEventListener('storage', onStorage));
    removers.push(
      listen<unknown>(RADAR_HIT_EVENT, (hit) => {
        if (isHit(hit) && !dismissed.has(hit.id)) state.hits = mergeHit(state.hits, hit);
      }),
    );
    send(RADAR_HELLO_EVENT);
    timer = setInterval(check, WINDOW_CHECK_MS);
  });

  onBeforeUnmount(() => {
    if (timer !== null) clearInterval(timer);
    for (const remove of removers.splice(0)) remove();
  });

  function locate(hit: RadarHit): void {
    writeStored(RADAR_LOCATE_KEY, JSON.stringify({ matchId: hit.matchId, at: Date.now() }));
    send(RADAR_LOCATE_EVENT, hit.matchId);
  }

  function dismiss(hit: RadarHit): void {
    dismissed.add(hit.id);
    state.hits = state.hits.filter((h) => h.id !== hit.id);
  }

  function clear(): void {
    state.hits = [];
    dismissed.clear();
    writeStored(RADAR_HITS_KEY, '[]');
    writeStored(RADAR_CLEAR_KEY, JSON.stringify({ at: Date.now() }));
    lastText = '[]';
    send(RADAR_CLEAR_EVENT);
  }

  return { state, locate, dismiss, clear };
}
