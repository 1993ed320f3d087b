// The score widget window's composable: its state made reactive, the three host events, the
// audio unlock and the window controls. Everything it starts ends when the view unmounts.

import { computed, onMounted, onUnmounted, reactive } from 'vue';
import { writeStored } from '../app/page-storage';
import { LIVE_TICK_EVENT } from '../board/board-live-tick';
import { GOAL_EVENT } from '../board/board-goals';
import { PINS_EVENT, readPins } from '../board/board-pins';
import { unlockAudio } from '../match/tones';
import { emitTo, listen } from '../platform/client';
import { closeWindow, setWindowAlwaysOnTop } from '../platform/shell';
import { WIDGET_OPEN_KEY } from '../app/account-reset';
import { createWidgetController, newWidgetState } from './widget-controller';
import { sortWidgetMatches } from './widget-rows';

export const WIDGET_LABEL = 'widget';
export const WIDGET_SELECT_EVENT = 'widget://select';

export function useWidget() {
  const state = reactive(newWidgetState(readPins()));
  const ui = reactive({ onTop: true });
  const controller = createWidgetController(state);
  const stops: Array<() => void> = [];

  const pinSet = computed(() => new Set(state.pins));
  const rows = computed(() => sortWidgetMatches(state.matches, pinSet.value));

  onMounted(() => {
    unlockAudio();
    state.lastPictureAt = Date.now();
    controller.start();
    stops.push(listen<unknown>(LIVE_TICK_EVENT, controller.onLivePicture));
    stops.push(listen<unknown>(PINS_EVENT, controller.onPins));
    stops.push(listen<unknown>(GOAL_EVENT, controller.onGoal));
  });

  onUnmounted(() => {
    controller.stop();
    for (const stop of stops.splice(0)) stop();
  });

  function select(id: string): void {
    emitTo('main', WIDGET_SELECT_EVENT, id).catch(() => {});
  }

  async function toggleOnTop(): Promise<void> {
    const next = !ui.onTop;
    try {
      await setWindowAlwaysOnTop(WIDGET_LABEL, next);
      ui.onTop = next;
    } catch {
      // The window stays as it was; the pin shows that.
    }
  }

  async function close(): Promise<void> {
    writeStored(WIDGET_OPEN_KEY, '0');
    await closeWindow(WIDGET_LABEL).catch(() => {});
  }

  return { state, ui, rows, pinSet, select, toggleOnTop, close };
}
