// The board background of the studio picture: a header with the title, a live mark and the
// clock, one band per live match (league, teams, score, minute and, where the rows are tall
// enough, the headline odds), and the disclaimer footer.

import { currentZone, formatInstant } from '../time';
import {
  DISCLAIMER_TEXT,
  EMPTY_SCORE_TEXT,
  LIVE_TEXT,
  NO_MATCHES_TEXT,
  PALETTE,
  streamFont,
} from './stream-palette';
import { CANVAS_H, CANVAS_W, FOOTER_H, FOOTER_Y, HEADER_H, ODDS_MIN_ROW_H, fitText, rowLayout } from './stream-layout';
import type { BoardRow, Context2D, StreamBoard } from './stream-scene';

const SIDE_X = 32;
const RIGHT_X = CANVAS_W - 32;
const CENTRE_X = CANVAS_W / 2;
const HEADER_MID_Y = 40;
const SCORE_MAX_W = 152;
const ODDS_SEPARATOR = '    ';

/** HH:MM:SS of an instant on the page's display clock. */
export function boardClock(ts: number): string {
  const text = formatInstant(new Date(ts), currentZone(), 'second');
  return text.length >= 8 ? text.slice(-8) : '--:--:--';
}

/** The row's odds line, or null when odds are off, the row is too short or it has none. */
export function oddsLine(row: Pick<BoardRow, 'ah' | 'ou'>, showOdds: boolean, rowH: number): string | null {
  if (!showOdds || rowH < ODDS_MIN_ROW_H) return null;
  const parts = [row.ah, row.ou].filter((text): text is string => !!text);
  return parts.length ? parts.join(ODDS_SEPARATOR) : null;
}

/** The minute as "67'", else the trimmed phase text, else nothing. */
export function minuteText(row: Pick<BoardRow, 'elapsed' | 'statusShort'>): string {
  const { elapsed } = row;
  if (typeof elapsed === 'number' && Number.isFinite(elapsed) && elapsed > 0) return `${Math.trunc(elapsed)}'`;
  return (row.statusShort ?? '').trim();
}

/** The score's font: 46 px, or 36 px when that would be wider than the score column. */
export function scoreFont(ctx: Pick<Context2D, 'measureText' | 'font'>, score: string): string {
  ctx.font = streamFont(700, 46);
  if (ctx.measureText(score).width > SCORE_MAX_W) ctx.font = streamFont(700, 36);
  return ctx.font;
}

function text(ctx: Context2D, value: string, x: number, y: number, align: CanvasTextAlign, font: string, colour: string) {
  ctx.font = font;
  ctx.fillStyle = colour;
  ctx.textAlign = align;
  ctx.fillText(value, x, y);
}

function drawHeader(ctx: Context2D, board: StreamBoard): void {
  ctx.fillStyle = PALETTE.panel;
  ctx.fillRect(0, 0, CANVAS_W, HEADER_H);
  ctx.fillStyle = PALETTE.brand;
  ctx.fillRect(0, HEADER_H - 3, CANVAS_W, 3);

  ctx.font = streamFont(700, 30);
  text(ctx, fitText(ctx, board.title, 900), SIDE_X, HEADER_MID_Y, 'left', ctx.font, PALETTE.text);

  ctx.fillStyle = PALETTE.dot;
  ctx.beginPath();
  ctx.arc(1058, HEADER_MID_Y, 6, 0, Math.PI * 2);
  ctx.fill();
  text(ctx, LIVE_TEXT, 1072, HEADER_MID_Y, 'left', streamFont(700, 18), PALETTE.dot);
  text(ctx, boardClock(board.ts), RIGHT_X, HEADER_MID_Y, 'right', streamFont(500, 24), PALETTE.muted);
}

function drawRow(ctx: Context2D, row: BoardRow, index: number, top: number, rowH: number, showOdds: boolean) {
  const y = top + index * rowH;
  if (index % 2 === 0) {
    ctx.fillStyle = PALETTE.panel;
    ctx.fillRect(0, y, CANVAS_W, rowH);
  }
  ctx.strokeStyle = PALETTE.border;
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(0, y + rowH - 0.5);
  ctx.lineTo(CANVAS_W, y + rowH - 0.5);
  ctx.stroke();

  const odds = oddsLine(row, showOdds, rowH);
  const mid = y + rowH / 2 - (odds ? 12 : 0);

  ctx.font = streamFont(400, 15);
  text(ctx, fitText(ctx, row.league, 176), SIDE_X, mid, 'left', ctx.font, PALETTE.muted);
  ctx.font = streamFont(600, 26);
  text(ctx, fitText(ctx, row.home, 330), 560, mid, 'right', ctx.font, PALETTE.text);
  const score = row.score || EMPTY_SCORE_TEXT;
  text(ctx, score, CENTRE_X, mid, 'center', scoreFont(ctx, score), PALETTE.brand);
  ctx.font = streamFont(600, 26);
  text(ctx, fitText(ctx, row.away, 330), 720, mid, 'left', ctx.font, PALETTE.text);
  text(ctx, minuteText(row), RIGHT_X, mid, 'right', streamFont(600, 24), PALETTE.live);
  if (odds) {
    ctx.font = streamFont(400, 15);
    text(ctx, fitText(ctx, odds, 1000), 216, y + rowH - 20, 'left', ctx.font, PALETTE.muted);
  }
}

/** The disclaimer line, centred in the footer band (the band itself is the caller's). */
export function drawDisclaimer(ctx: Context2D): void {
  ctx.textBaseline = 'middle';
  text(ctx, DISCLAIMER_TEXT, CENTRE_X, FOOTER_Y + FOOTER_H / 2, 'center', streamFont(400, 14), PALETTE.muted);
}

export function drawBoard(ctx: Context2D, board: StreamBoard): void {
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = PALETTE.background;
  ctx.fillRect(0, 0, CANVAS_W, CANVAS_H);
  drawHeader(ctx, board);

  const { top, rowH, maxRows } = rowLayout(board.rows.length);
  const rows = board.rows.slice(0, maxRows);
  rows.forEach((row, i) => drawRow(ctx, row, i, top, rowH, board.showOdds));
  if (!rows.length) {
    text(ctx, NO_MATCHES_TEXT, CENTRE_X, CANVAS_H / 2, 'center', streamFont(500, 28), PALETTE.muted);
  }

  ctx.fillStyle = PALETTE.panel;
  ctx.fillRect(0, FOOTER_Y, CANVAS_W, FOOTER_H);
  drawDisclaimer(ctx);
  ctx.restore();
}
