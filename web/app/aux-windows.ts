// The two always-on-top helper windows the main window opens: the score widget and the
// radar. Each is the same page with its own `view`.

import { createWindow, getWindow, type WindowOptions } from '../platform/shell';
import { WIDGET_OPEN_KEY } from './account-reset';
import { writeStored } from './page-storage';
import { windowTitle } from './window-title';

export type AuxLabel = 'widget' | 'radar';

interface AuxWindowSpec {
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
  /** Distance of the left edge from the right end of the screen's available width. */
  rightInset: number;
  y: number;
  /** What a failed creation is reported as, before the shell's reason. */
  errorPrefix: string;
}

const AUX_WINDOWS: Readonly<Record<AuxLabel, AuxWindowSpec>> = {
  widget: { width: 380, height: 480, minWidth: 300, minHeight: 240, rightInset: 396, y: 96, errorPrefix: '小组件创建失败：' },
  radar: { width: 460, height: 560, minWidth: 360, minHeight: 320, rightInset: 480, y: 120, errorPrefix: '雷达小窗创建失败：' },
};

const FALLBACK_AVAILABLE_WIDTH = 1440;
const MIN_LEFT = 8;

/** Where and how the window labelled `label` opens. */
export function auxWindowOptions(label: AuxLabel, availableWidth = screenAvailableWidth()): WindowOptions {
  const spec = AUX_WINDOWS[label];
  return {
    url: `index.html?view=${label}`,
    title: windowTitle(label),
    width: spec.width,
    height: spec.height,
    minWidth: spec.minWidth,
    minHeight: spec.minHeight,
    x: Math.max(MIN_LEFT, availableWidth - spec.rightInset),
    y: spec.y,
    alwaysOnTop: true,
    resizable: true,
  };
}

/**
 * Focuses the window when it exists, else creates it. Resolves with the text to show when
 * that failed, or null. Only the score widget is remembered for the next start.
 */
export async function openAuxWindow(label: AuxLabel): Promise<string | null> {
  const remember = () => {
    if (label === 'widget') writeStored(WIDGET_OPEN_KEY, '1');
  };
  try {
    const existing = await getWindow(label);
    if (existing) {
      await existing.focus();
      remember();
      return null;
    }
    remember();
  } catch (error) {
    return messageOf(error);
  }
  try {
    await createWindow(label, auxWindowOptions(label));
    return null;
  } catch (error) {
    return AUX_WINDOWS[label].errorPrefix + reasonOf(error);
  }
}

/** Closes both helper windows where they are open; failures are of no consequence. */
export async function closeAuxWindows(): Promise<void> {
  await Promise.all(
    (['widget', 'radar'] as const).map(async (label) => {
      try {
        await (await getWindow(label))?.close();
      } catch {
        // A window that is already gone needs no closing.
      }
    }),
  );
}

function screenAvailableWidth(): number {
  const width = globalThis.screen?.availWidth;
  return typeof width === 'number' && Number.isFinite(width) && width > 0 ? width : FALLBACK_AVAILABLE_WIDTH;
}

function reasonOf(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return JSON.stringify(error);
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
