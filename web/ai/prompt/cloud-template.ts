// The system text the cloud agent serves: fetched straight from the page when the studio
// opens, kept in local storage, and preferred over the built-in text while it is there. A
// failed fetch never costs the stored one.

import { withoutTrailingSlash } from './text-limits';
import { readStoredJson, writeStoredJson } from './stored-json';
import type { CloudTemplate } from './types';

export const CLOUD_TEMPLATE_KEY = 'aa-cloud-template';
export const CLOUD_TEMPLATE_TIMEOUT_MS = 8_000;

/** The stored cloud template, or null unless its version is text and its system text non-empty. */
export function readCloudTemplate(): CloudTemplate | null {
  const value = readStoredJson(CLOUD_TEMPLATE_KEY);
  if (typeof value !== 'object' || value === null) return null;
  const { version, system, ts } = value as Record<string, unknown>;
  if (typeof version !== 'string' || typeof system !== 'string' || system === '') return null;
  return { version, system, ts: typeof ts === 'number' ? ts : 0 };
}

/** The cloud template's system text when one is stored, else `fallback`. */
export function effectiveSystemText(fallback: string): string {
  return readCloudTemplate()?.system ?? fallback;
}

/**
 * Asks {base}/templates for the current template, giving up after 8 s; stores and returns it
 * when the agent answers with a version and a system text, else null (the stored one stays).
 */
export async function fetchCloudTemplate(base: string): Promise<CloudTemplate | null> {
  const root = withoutTrailingSlash(base);
  if (root === '') return null;
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), CLOUD_TEMPLATE_TIMEOUT_MS);
  try {
    const response = await fetch(`${root}/templates`, { signal: abort.signal });
    if (!response.ok) return null;
    const template = templateOf(await response.json(), Date.now());
    if (template) writeStoredJson(CLOUD_TEMPLATE_KEY, template);
    return template;
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

/** The template in an agent envelope, or null. */
export function templateOf(reply: unknown, now: number): CloudTemplate | null {
  if (typeof reply !== 'object' || reply === null) return null;
  const { code, data } = reply as Record<string, unknown>;
  if (code !== 0 || typeof data !== 'object' || data === null) return null;
  const { version, system } = data as Record<string, unknown>;
  if (typeof version !== 'string' || version === '' || typeof system !== 'string' || system === '') return null;
  return { version, system, ts: now };
}
