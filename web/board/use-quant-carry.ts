// Carrying the top pick into the writing studio: only certified analysts get the button
// (the role followed through session changes); a click stores the pick for the studio and
// tells the application root, which opens the studio. The "carried" mark lasts 3 s.

import { onScopeDispose, ref } from 'vue';
import { carriedPickOf, QUANT_PICK_STORAGE_KEY, type TopPick } from '../match/quant-pick';
import { currentSession, isCertifiedExpert, onSessionChange } from '../platform/client';
import { writeStored } from '../app/page-storage';

export const QUANT_PICK_EVENT = 'aa-quant-pick';
export const CARRIED_MARK_MS = 3_000;

export function useQuantCarry() {
  const expert = ref(isCertifiedExpert(currentSession()?.clientRole));
  const carried = ref(false);
  let timer: ReturnType<typeof setTimeout> | null = null;
  const stopSession = onSessionChange((session) => {
    expert.value = isCertifiedExpert(session?.clientRole);
  });

  function carry(matchId: string, pick: TopPick): void {
    if (!expert.value) return;
    writeStored(QUANT_PICK_STORAGE_KEY, JSON.stringify(carriedPickOf(matchId, pick, Date.now())));
    window.dispatchEvent(new Event(QUANT_PICK_EVENT));
    carried.value = true;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      carried.value = false;
      timer = null;
    }, CARRIED_MARK_MS);
  }

  onScopeDispose(() => {
    stopSession();
    if (timer !== null) clearTimeout(timer);
  });

  return { expert, carried, carry };
}
