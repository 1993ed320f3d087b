// Where a row's hover card opens: just below and right of the pointer, pulled back so that
// the card (440 px wide, about 300 px high) stays inside the window.

export const CARD_OFFSET = 12;
const ROOM_X = 460;
const ROOM_Y = 320;

export interface CardPlacement {
  x: number;
  y: number;
}

export function hoverPlacement(pointerX: number, pointerY: number, windowWidth: number, windowHeight: number): CardPlacement {
  // A window narrower than the card would push it off the left or top edge.
  return {
    x: Math.max(0, Math.min(pointerX + CARD_OFFSET, windowWidth - ROOM_X)),
    y: Math.max(0, Math.min(pointerY + CARD_OFFSET, windowHeight - ROOM_Y)),
  };
}
