// Where things go on the 1280 × 720 studio picture. The geometry is kept apart from the
// painting so that it can be checked exactly; what the canvas does with fonts varies by
// engine, the boxes do not.

export const CANVAS_W = 1280;
export const CANVAS_H = 720;
export const HEADER_H = 84;
export const FOOTER_H = 36;
export const FOOTER_Y = CANVAS_H - FOOTER_H;
export const ROW_AREA_H = CANVAS_H - HEADER_H - FOOTER_H;
export const ROW_MIN_H = 48;
export const ROW_MAX_H = 120;
/** Rows shorter than this leave no room for an odds line. */
export const ODDS_MIN_ROW_H = 72;

export const PIP_MARGIN = 24;
export const PIP_W = 320;
export const PIP_H = 180;
export const PIP_RADIUS = 12;

export const LOGO_MASK = { x: CANVAS_W - 16 - 168, y: 16, w: 168, h: 64, radius: 10 } as const;

/** The caption bar: its text is at most this wide, and the bar sits above the footer. */
export const CAPTION_MAX_TEXT_W = CANVAS_W - 420;
export const CAPTION_PAD_W = 28;
export const CAPTION_H = 40;
export const CAPTION_RIGHT = CANVAS_W - 16;
export const CAPTION_TOP = CANVAS_H - FOOTER_H - CAPTION_H - 12;
export const CAPTION_RADIUS = 8;
export const CAPTION_TEXT_RIGHT = 1250;

export interface SourceRect {
  sx: number;
  sy: number;
  sw: number;
  sh: number;
}

export interface BoxRect {
  x: number;
  y: number;
  w: number;
  h: number;
  radius: number;
}

export interface RowLayout {
  top: number;
  rowH: number;
  maxRows: number;
}

function positive(n: number): boolean {
  return Number.isFinite(n) && n > 0;
}

/**
 * The part of a source that fills a target of another shape, cut evenly from both sides.
 * A size that is not a positive number gives (0, 0, 1, 1), which draws nothing visible
 * instead of throwing on a frame that has not arrived yet.
 */
export function coverCrop(srcW: number, srcH: number, dstW: number, dstH: number): SourceRect {
  if (![srcW, srcH, dstW, dstH].every(positive)) return { sx: 0, sy: 0, sw: 1, sh: 1 };
  const source = srcW / srcH;
  const target = dstW / dstH;
  let sw = srcW;
  let sh = srcH;
  if (source > target) sw = srcH * target;
  else if (source < target) sh = srcW / target;
  return { sx: (srcW - sw) / 2, sy: (srcH - sh) / 2, sw, sh };
}

/** The camera box in the bottom-left corner of a canvas (only its height places the box). */
export function pipRect(
  _canvasW = CANVAS_W,
  canvasH = CANVAS_H,
  margin = PIP_MARGIN,
  boxW = PIP_W,
  boxH = PIP_H,
): BoxRect {
  return { x: margin, y: canvasH - margin - boxH, w: boxW, h: boxH, radius: PIP_RADIUS };
}

/** Board rows share the band between header and footer, each between 48 and 120 high. */
export function rowLayout(n: number): RowLayout {
  if (!positive(n)) return { top: HEADER_H, rowH: 0, maxRows: 0 };
  const rowH = Math.min(ROW_MAX_H, Math.max(ROW_MIN_H, Math.floor(ROW_AREA_H / Math.floor(n))));
  return { top: HEADER_H, rowH, maxRows: Math.floor(ROW_AREA_H / rowH) };
}

/** Anything that measures text as the canvas does with its current font. */
export interface TextMeasure {
  measureText(text: string): { width: number };
}

const ELLIPSIS = '…';

/** The text, or as much of its start as fits with "…" after it. */
export function fitText(measure: TextMeasure, text: string, maxWidth: number): string {
  if (measure.measureText(text).width <= maxWidth) return text;
  // Whole code points, so a cut never splits a surrogate pair.
  const chars = Array.from(text);
  while (chars.length > 1) {
    chars.pop();
    const shortened = chars.join('') + ELLIPSIS;
    if (measure.measureText(shortened).width <= maxWidth) return shortened;
  }
  return chars.join('') + ELLIPSIS;
}

/** The rounded-box outline, drawn with arcs so it works where `roundRect` is missing. */
export function roundedRectPath(
  ctx: Pick<CanvasPath, 'moveTo' | 'arcTo' | 'closePath'> & { beginPath(): void },
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
): void {
  const r = Math.max(0, Math.min(radius, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}
