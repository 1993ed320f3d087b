import type { WindowLabel } from '../platform/window-label';

export const PRODUCT_NAME = 'GOALSCOPE足球助手';

const ROLE_SUFFIX: Record<WindowLabel, string> = {
  main: '',
  widget: ' · 实时比分',
  radar: ' · 异动雷达',
};

export function windowTitle(label: WindowLabel): string {
  return PRODUCT_NAME + ROLE_SUFFIX[label];
}
