// What one composed studio frame shows. The render loop builds a scene afresh for every
// frame from the studio's settings and the newest inputs, and the painter draws only from
// it, so a frame never mixes the settings of two moments.

/** One match on the board, with texts ready to paint (the studio fills them). */
export interface BoardRow {
  league: string;
  home: string;
  away: string;
  /** "2 : 1" and the like; empty shows "– : –". */
  score: string;
  /** Minutes played, when known. */
  elapsed: number | null;
  /** The phase text ("HT", "FT", …) shown when there is no minute. */
  statusShort: string | null;
  /** Asian handicap text, e.g. "让球 -0.5 · 0.95/0.90". */
  ah: string | null;
  /** Goal line text, e.g. "大小 2.5 · 0.88/0.98". */
  ou: string | null;
}

export interface StreamBoard {
  title: string;
  /** The instant the header clock shows, in epoch milliseconds. */
  ts: number;
  showOdds: boolean;
  rows: readonly BoardRow[];
}

export type StreamBackground = 'board' | 'window';

/**
 * A person mask of the camera picture. For "category" a pixel is the person when its value
 * is above 0; for "confidence" when it is at least 0.5. Values run row by row.
 */
export interface SegmentationMask {
  width: number;
  height: number;
  values: ArrayLike<number>;
  kind: 'category' | 'confidence';
}

/** A part of the window frame, as fractions (0 to 1) of its width and height. */
export interface CropRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface StreamCamera {
  /** The camera is on and its video has a picture. */
  enabled: boolean;
  frame: CanvasImageSource | null;
  frameW: number;
  frameH: number;
  /** Background removal is on and the segmenter is ready. */
  keyed: boolean;
  mask: SegmentationMask | null;
}

export interface StreamScene {
  board: StreamBoard;
  background: StreamBackground;
  windowFrame: CanvasImageSource | null;
  windowW: number;
  windowH: number;
  camera: StreamCamera;
  /** Caption bar text; blank shows no bar. */
  subtitle: string;
  /** Cover the logo corner of a captured window. */
  logoMask: boolean;
}

/** Any 2D context the compositor paints on: the page's canvas or an offscreen one. */
export type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
