// The zones offered in the settings list, and how a zone and the origin of the zone in
// force are named to the user.

export interface ZoneChoice {
  /** IANA zone name; empty for the automatic choice. */
  value: string;
  label: string;
}

export const ZONE_CHOICES: readonly ZoneChoice[] = [
  { value: '', label: '自动（跟随系统）' },
  { value: 'Asia/Shanghai', label: '中国 (UTC+8)' },
  { value: 'Asia/Tokyo', label: '日本 (UTC+9)' },
  { value: 'Asia/Bangkok', label: '泰国 (UTC+7)' },
  { value: 'Asia/Ho_Chi_Minh', label: '越南 (UTC+7)' },
  { value: 'Asia/Jakarta', label: '印尼西部 (UTC+7)' },
  { value: 'Europe/London', label: '英国 (UTC+0/+1)' },
  { value: 'America/New_York', label: '美国东部 (UTC-5/-4)' },
  { value: 'America/Los_Angeles', label: '美国西部 (UTC-8/-7)' },
  { value: 'America/Sao_Paulo', label: '巴西 (UTC-3)' },
  { value: 'America/Mexico_City', label: '墨西哥 (UTC-6)' },
  { value: 'UTC', label: 'UTC' },
];

/** Used when neither a choice, the system nor the interface language names a zone. */
export const FALLBACK_ZONE = 'Asia/Shanghai';

export type ZoneSource = 'manual' | 'system' | 'language' | 'fallback';

export const ZONE_SOURCE_LABELS: Readonly<Record<ZoneSource, string>> = {
  manual: '手动选择',
  system: '跟随系统',
  language: '按界面语言',
  fallback: '兜底',
};

const labels = new Map(ZONE_CHOICES.map((choice) => [choice.value, choice.label]));

/** The list's label, or the zone name itself for a zone the list does not offer. */
export function zoneLabel(zone: string): string {
  return labels.get(zone) ?? zone;
}
