// The writing templates: the built-in voice and the analyst's own styles ("我的模版"), kept
// in local storage in creation order. The store is read on every call, so every window and
// every studio opening sees the same list.

import { readStoredJson, writeStoredJson } from './stored-json';
import type { WritingTemplate } from './types';

export const CUSTOM_TEMPLATES_KEY = 'aa-custom-templates';

export const BUILTIN_TEMPLATE: Readonly<WritingTemplate> = Object.freeze({
  id: 'veteran',
  name: '默认（老手口语）',
  style: '',
  builtin: true,
});

/** The built-in template followed by the custom ones. */
export function listTemplates(): WritingTemplate[] {
  return [{ ...BUILTIN_TEMPLATE }, ...storedArray().filter(isTemplate).map(copyOf)];
}

/** The style of the template with that id, or "" when there is none. */
export function templateStyle(id: string): string {
  return listTemplates().find((template) => template.id === id)?.style ?? '';
}

/**
 * Stores a new custom template after the existing ones and returns it. Its id is its creation
 * time; should that id be taken (two in one millisecond), the next free millisecond is used,
 * so that deleting one never deletes the other.
 */
export function addCustomTemplate(name: string, style: string, now: number = Date.now()): WritingTemplate {
  const stored = storedArray();
  const taken = new Set(stored.filter(isTemplate).map((template) => template.id));
  let at = Math.max(0, Math.floor(now));
  while (taken.has(`custom-${at.toString(36)}`)) at += 1;
  const template: WritingTemplate = { id: `custom-${at.toString(36)}`, name, style };
  writeStoredJson(CUSTOM_TEMPLATES_KEY, [...stored, template]);
  return template;
}

/** Removes every custom template with that id; the built-in one is never stored. */
export function removeCustomTemplate(id: string): void {
  const stored = storedArray();
  const kept = stored.filter((item) => !(isTemplate(item) && item.id === id));
  if (kept.length !== stored.length) writeStoredJson(CUSTOM_TEMPLATES_KEY, kept);
}

// Entries that are not templates stay in the stored array (written by a later version,
// perhaps) but are never offered.
function storedArray(): unknown[] {
  const value = readStoredJson(CUSTOM_TEMPLATES_KEY);
  return Array.isArray(value) ? value : [];
}

function isTemplate(value: unknown): value is WritingTemplate {
  if (typeof value !== 'object' || value === null) return false;
  const { id, name, style } = value as Record<string, unknown>;
  return typeof id === 'string' && typeof name === 'string' && typeof style === 'string';
}

function copyOf(template: WritingTemplate): WritingTemplate {
  return { id: template.id, name: template.name, style: template.style };
}
