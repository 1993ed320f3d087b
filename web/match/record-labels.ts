// Chinese labels of event types and intelligence kinds; a code outside the tables is shown
// as it comes.

const EVENT_TYPE_LABELS: Readonly<Record<string, string>> = {
  GOAL: '进球',
  CORNER: '角球',
  YELLOW_CARD: '黄牌',
  RED_CARD: '红牌',
  SUBSTITUTION: '换人',
  PENALTY: '点球',
  OWN_GOAL: '乌龙',
  VAR: 'VAR',
};

const INTEL_KIND_LABELS: Readonly<Record<string, string>> = {
  FORM: '近况',
  STANDING: '排名',
  ODDS: '赔率',
  H2H: '交锋',
  INJURY: '伤停',
  LINEUP: '阵容',
  NEWS: '情报',
};

export function eventTypeLabel(type: string | null | undefined): string {
  if (!type) return '';
  return Object.hasOwn(EVENT_TYPE_LABELS, type) ? EVENT_TYPE_LABELS[type]! : type;
}

export function intelKindLabel(kind: string | null | undefined): string {
  if (!kind) return '';
  return Object.hasOwn(INTEL_KIND_LABELS, kind) ? INTEL_KIND_LABELS[kind]! : kind;
}
