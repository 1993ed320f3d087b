// The studio picture's colours, type and fixed texts. One dark palette for the board and
// every overlay, so a captured window with the caption, logo mask and camera reads as the
// same broadcast as the board.

export const PALETTE = {
  background: '#0f172a',
  panel: '#1e293b',
  border: '#334155',
  text: '#e2e8f0',
  muted: '#94a3b8',
  brand: '#38bdf8',
  live: '#fbbf24',
  dot: '#f87171',
} as const;

/** Overlays on a captured window: the background colour, see-through by these amounts. */
export const WINDOW_FOOTER_FILL = 'rgba(15, 23, 42, 0.72)';
export const LOGO_MASK_FILL = 'rgba(15, 23, 42, 0.88)';
export const CAPTION_FILL = 'rgba(15, 23, 42, 0.78)';
export const CAPTION_TEXT = '#f8fafc';

export const FONT_STACK = "-apple-system, BlinkMacSystemFont, 'Segoe UI', 'PingFang SC', 'Microsoft YaHei', sans-serif";

/** A canvas font of the stack at a weight and pixel size. */
export function streamFont(weight: number, px: number): string {
  return `${weight} ${px}px ${FONT_STACK}`;
}

export const DISCLAIMER_TEXT = '数据仅供预测/分析参考 · 请确认有权分发所选数据';
export const NO_MATCHES_TEXT = '当前没有进行中的比赛';
export const EMPTY_SCORE_TEXT = '– : –';
export const LIVE_TEXT = 'LIVE';
