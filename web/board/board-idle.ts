// The board pauses itself when nobody is looking: after five minutes without input and with
// no pinned match it drops its subscriptions and stops asking the platform for anything,
// until the next input.

import { IDLE_AFTER_MS } from './board-timing';

/** The inputs that count as someone being there. */
export const IDLE_INPUT_EVENTS = ['mousemove', 'mousedown', 'keydown', 'wheel', 'touchstart', 'scroll'] as const;

export type IdleChange = 'enter' | 'leave' | null;

export class IdleWatch {
  private lastInput: number;
  idle = false;

  constructor(now: number) {
    this.lastInput = now;
  }

  /** An input: leaves idle when idle. */
  input(now: number): IdleChange {
    this.lastInput = now;
    if (!this.idle) return null;
    this.idle = false;
    return 'leave';
  }

  /** The periodic check: a pin keeps the board awake (and wakes it). */
  check(now: number, pinned: boolean): IdleChange {
    if (pinned) {
      if (!this.idle) return null;
      this.idle = false;
      this.lastInput = now;
      return 'leave';
    }
    if (this.idle || now - this.lastInput < IDLE_AFTER_MS) return null;
    this.idle = true;
    return 'enter';
  }
}

/** Listens passively to every input kind on the window; returns the remover. */
export function listenForInput(target: Window, onInput: () => void): () => void {
  const options: AddEventListenerOptions = { passive: true, capture: true };
  for (const kind of IDLE_INPUT_EVENTS) target.addEventListener(kind, onInput, options);
  return () => {
    for (const kind of IDLE_INPUT_EVENTS) target.removeEventListener(kind, onInput, options);
  };
}
