import { describe, expect, it } from 'vitest';
import { windowTitle } from './window-title';

describe('windowTitle', () => {
  it.each([
    ['widget', undefined, 'GOALSCOPE足球助手 · 实时比分'],
    ['radar', undefined, 'GOALSCOPE足球助手 · 异动雷达'],
    ['main', { restored: false, signedIn: false, tab: 'board' }, 'GOALSCOPE足球助手'],
    ['main', { restored: true, signedIn: false, tab: 'board' }, 'GOALSCOPE足球助手'],
    ['main', { restored: false, signedIn: true, tab: 'write' }, 'GOALSCOPE足球助手'],
    ['main', { restored: true, signedIn: true, tab: 'board' }, 'GOALSCOPE足球助手 · 看盘'],
    ['main', { restored: true, signedIn: true, tab: 'stream' }, 'GOALSCOPE足球助手 · 推流'],
    ['main', { restored: true, signedIn: true, tab: 'ledger' }, 'GOALSCOPE足球助手 · 战绩账本'],
    ['main', { restored: true, signedIn: true, tab: 'orders' }, 'GOALSCOPE足球助手 · 订单退款'],
  ] as const)('%s window %o is titled %s', (label, main, title) => {
    expect(windowTitle(label, main)).toBe(title);
  });
});
