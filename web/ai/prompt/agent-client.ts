// The cloud agent's article request: the host posts it (the agent may take minutes to write
// and publish, longer than the page should hold a request of its own), and the page reads the
// agent's envelope {code, message, data}. The consent to publish travels in every request and is always the
// caller's explicit choice. The request carries the session token: a failure text that quotes
// it shows *** in its place.

import { invokeCommand } from '../../platform/client';
import { withoutTrailingSlash } from './text-limits';
import type { CloudArticleFields, CloudArticleReply, CloudArticleRequest } from './types';

export const AGENT_UNAVAILABLE_TEXT = '云 agent 不可用，请稍后重试';
export const AGENT_FAILED_TEXT = '云 agent 返回异常';
/** The price the studio sends with every request; it has no control for it. */
export const CLOUD_PRICE_CENTS = 900;

/**
 * Asks the agent at `base` to write (and, with `consent`, publish) the article. Fails with
 * the host's texts, the JSON reader's message, or the agent's own message.
 */
export async function requestCloudArticle(
  base: string,
  fields: CloudArticleFields,
  consent: boolean,
): Promise<CloudArticleReply> {
  const root = withoutTrailingSlash(base);
  if (root === '') throw new Error(AGENT_UNAVAILABLE_TEXT);
  try {
    const text = await invokeCommand<unknown>('agent_generate', {
      url: `${root}/generate`,
      body: JSON.stringify(cloudArticleRequest(fields, consent)),
    });
    return readCloudArticle(readAgentEnvelope(String(text)));
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    throw new Error(fields.token === '' ? message : message.split(fields.token).join('***'));
  }
}

/** The request body, fields in the agent's order. */
export function cloudArticleRequest(fields: CloudArticleFields, consent: boolean): CloudArticleRequest {
  return {
    account: fields.account,
    matchId: fields.matchId,
    token: fields.token,
    consent,
    market: fields.market,
    selection: fields.selection,
    marketLabel: fields.marketLabel,
    selectionLabel: fields.selectionLabel,
    handicapLine: fields.handicapLine,
    priceCents: fields.priceCents,
    quantNote: fields.quantNote,
    style: fields.style,
  };
}

/** The `data` of an agent reply text; fails unless it is JSON with `code` 0. */
export function readAgentEnvelope(text: string): unknown {
  let reply: unknown;
  try {
    reply = JSON.parse(text);
  } catch (error) {
    throw new Error(error instanceof Error ? error.message : String(error));
  }
  const record = typeof reply === 'object' && reply !== null ? (reply as Record<string, unknown>) : {};
  if (record.code !== 0) {
    throw new Error(typeof record.message === 'string' && record.message !== '' ? record.message : AGENT_FAILED_TEXT);
  }
  return record.data;
}

/**
 * The article reply. A success without an article text is a broken answer: taking it would
 * empty the body and mark the match as written for nothing.
 */
export function readCloudArticle(data: unknown): CloudArticleReply {
  const record = typeof data === 'object' && data !== null ? (data as Record<string, unknown>) : {};
  if (typeof record.article !== 'string' || record.article.trim() === '') throw new Error(AGENT_FAILED_TEXT);
  return {
    article: record.article,
    mode: typeof record.mode === 'string' ? record.mode : '',
    published: record.published === true,
    publishError: typeof record.publishError === 'string' ? record.publishError : '',
  };
}
