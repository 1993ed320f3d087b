// How long a throttled reply asks the page to wait. The platform may say it in the
// Retry-After header (which the host hands over as `retryAfter`) or in the body.

import { parseHttpDate } from './http-date';

/** The host's answer to `api_request` and `upload_avatar`, whatever the HTTP status. */
export interface HostReply {
  status: number;
  body: string;
  retryAfter: number | null;
}

type HeaderSource = { get(name: string): string | null } | Record<string, unknown>;

/** A reply as far as the wait is concerned; replies from elsewhere may carry their headers. */
export interface ThrottledReply {
  retryAfter?: unknown;
  body?: unknown;
  headers?: HeaderSource | null;
}

/** A wait in seconds (number or digit text) or an HTTP date, as milliseconds from `now`. */
export function parseRetryAfterMs(value: unknown, now: number = Date.now()): number | null {
  if (value === null || value === undefined) return null;
  if (typeof value === 'number') {
    return Number.isFinite(value) && value >= 0 ? Math.round(value * 1000) : null;
  }
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (text === '') return null;
  if (/^\d+$/.test(text)) return Number(text) * 1000;
  // Only an HTTP date, read by our own reader: the engines' Date parsers would each make
  // something different of texts like "1.5" or "-1".
  const date = parseHttpDate(text, now);
  return date === null ? null : Math.max(0, date - now);
}

export function retryAfterFromReply(reply: ThrottledReply, now: number = Date.now()): number | null {
  return (
    parseRetryAfterMs(headerValue(reply.headers, 'retry-after'), now) ??
    parseRetryAfterMs(reply.retryAfter, now) ??
    waitFromBody(reply.body, now)
  );
}

function headerValue(headers: HeaderSource | null | undefined, name: string): unknown {
  if (!headers) return null;
  if (typeof headers.get === 'function') return (headers.get as (key: string) => unknown)(name);
  const match = Object.keys(headers).find((key) => key.toLowerCase() === name);
  return match === undefined ? null : (headers as Record<string, unknown>)[match];
}

function waitFromBody(body: unknown, now: number): number | null {
  if (typeof body !== 'string') return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return null;
  }
  if (!isRecord(parsed)) return null;
  const data = isRecord(parsed.data) ? parsed.data : {};
  return parseRetryAfterMs(parsed.retryAfter, now) ?? parseRetryAfterMs(data.retryAfter, now);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
