// Which rows of the match table are in the DOM. Rendering 600 full rows costs more than a
// frame budget allows, so the table renders the rows in view plus a margin above and
// below, all of one fixed height, inside one scrolling list as tall as the whole table.

export const ROW_HEIGHT = 36;
export const OVERSCAN_ROWS = 8;
// Before the list has been laid out (or where nothing is laid out) its height is unknown:
// the window's height is the most it can be, and a tall default where even that is unknown.
export const UNKNOWN_VIEW_HEIGHT = 1_200;

export function assumedViewHeight(): number {
  return typeof window !== 'undefined' && window.innerHeight > 0 ? window.innerHeight : UNKNOWN_VIEW_HEIGHT;
}

export interface RowWindow {
  /** The first row rendered. */
  start: number;
  /** One past the last row rendered. */
  end: number;
  /** Space above the first rendered row, px. */
  before: number;
  /** Height of all rows, px. */
  total: number;
}

export function rowWindow(firstVisible: number, viewHeight: number, count: number, rowHeight = ROW_HEIGHT, overscan = OVERSCAN_ROWS): RowWindow {
  const height = viewHeight > 0 ? viewHeight : assumedViewHeight();
  const inView = Math.ceil(height / rowHeight) + 1;
  const first = Math.min(Math.max(0, Math.floor(firstVisible)), Math.max(0, count - 1));
  const start = Math.max(0, first - overscan);
  const end = Math.min(count, first + inView + overscan);
  return { start, end, before: start * rowHeight, total: count * rowHeight };
}

/** The row at the top of the view for a scroll offset. */
export function firstVisibleRow(scrollTop: number, rowHeight = ROW_HEIGHT): number {
  return Math.max(0, Math.floor(scrollTop / rowHeight));
}
