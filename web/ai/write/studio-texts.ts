// The texts the studio derives from its state: the preview in its fixed layout, the body a
// generated article becomes, the message after a generation, and the consent line.

import type { CloudArticleReply } from '../prompt';
import { leagueDisplayName, type Match } from '../../match/match';
import { formatInZone } from '../../time';
import { matchTitle } from './match-search';
import { marketLabel, previewLinePart, selectionLabelOf } from './write-markets';

export const EMPTY_BODY_TEXT = '（分析正文待写 / 点「一键生成文章」）';
export const WRITTEN_ERROR = '本场已写过（每账号每场一次）';

export interface PreviewInput {
  match: Match | null;
  market: string;
  selection: string;
  line: number | null;
  body: string;
}

/** The preview's text; "" without a match. */
export function previewText({ match, market, selection, line, body }: PreviewInput): string {
  if (!match) return '';
  const pick = `${marketLabel(market)} · ${selectionLabelOf(market, selection, line)}`;
  return [
    `【比赛】${matchTitle(match)}（${leagueDisplayName(match)}）`,
    `【时间】${formatInZone(match.kickoffTime)}`,
    `【推荐】${pick}${previewLinePart(market, selection, line)}`,
    '',
    body || EMPTY_BODY_TEXT,
  ].join('\n');
}

/** The article with the opening line and a blank before it, when there is an opening line. */
export function bodyOfArticle(article: string, openingLine: string): string {
  const opening = openingLine.trim();
  return opening ? `${openingLine} ${article}` : article;
}

/** Text appended after an empty line, or alone in an empty body. */
export function appendParagraph(body: string, text: string): string {
  return body ? `${body}\n\n${text}` : text;
}

export interface StudioMessage {
  kind: 'ok' | 'error';
  text: string;
}

export function generationMessage(reply: Pick<CloudArticleReply, 'mode' | 'published' | 'publishError'>): StudioMessage {
  const word = reply.mode === 'base' ? '首篇生成' : '改写';
  if (reply.published) return { kind: 'ok', text: `云端${word}完成并已上架（${reply.mode}）` };
  return { kind: 'error', text: `云端${word}完成；上架未成功：${reply.publishError || '未知'}（稿件可复制）` };
}

export function consentText(consent: boolean, written: boolean): string {
  const base = consent ? '已同意同步：用平台模型写稿并自动上架' : '未同意同步：仅生成不上架';
  return written ? `${base} · 本场已写过（每账号每场一次）` : base;
}

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

export interface GenerateInput {
  hasMatch: boolean;
  market: string;
  selection: string;
  written: boolean;
  generating: boolean;
}

/** The generate button: allowed with a match, market and selection on an unwritten match. */
export function generateButton({ hasMatch, market, selection, written, generating }: GenerateInput): { label: string; enabled: boolean } {
  const label = generating ? '生成中…' : written ? '本场已写' : '一键生成文章';
  return { label, enabled: hasMatch && market !== '' && selection !== '' && !written && !generating };
}
