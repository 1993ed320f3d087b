import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as shell from '../platform/shell';
import { auxWindowOptions, openAuxWindow } from './aux-windows';
import { platform } from './platform-double';

vi.mock('../platform/shell', async (real) => (await import('./platform-double')).shellDouble(await real()));

beforeEach(() => {
  platform.reset();
  localStorage.clear();
});

describe('auxWindowOptions', () => {
  it.each([
    ['widget', 1600, { url: 'index.html?view=widget', title: 'GOALSCOPE足球助手 · 实时比分', width: 380, height: 480, minWidth: 300, minHeight: 240, x: 1204, y: 96 }],
    ['widget', 300, { x: 8 }],
    ['radar', 1600, { url: 'index.html?view=radar', title: 'GOALSCOPE足球助手 · 异动雷达', width: 460, height: 560, minWidth: 360, minHeight: 320, x: 1120, y: 120 }],
    ['radar', 400, { x: 8 }],
  ] as const)('places the %s window on a screen %i wide', (label, width, expected) => {
    expect(auxWindowOptions(label, width)).toMatchObject({ ...expected, alwaysOnTop: true, resizable: true });
  });

  it('assumes a screen 1440 wide when the width is unknown', () => {
    vi.stubGlobal('screen', { availWidth: 0 });
    expect(auxWindowOptions('widget').x).toBe(1044);
    expect(auxWindowOptions('radar').x).toBe(960);
  });
});

describe('openAuxWindow', () => {
  it('creates the score widget once and remembers it; a second open focuses it', async () => {
    await expect(openAuxWindow('widget')).resolves.toBeNull();
    expect(localStorage.getItem('aa-widget-open')).toBe('1');
    expect(shell.createWindow).toHaveBeenCalledTimes(1);

    localStorage.removeItem('aa-widget-open');
    await expect(openAuxWindow('widget')).resolves.toBeNull();
    expect(shell.createWindow).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem('aa-widget-open')).toBe('1');
  });

  it('leaves the widget flag alone when opening the radar', async () => {
    await openAuxWindow('radar');
    expect(platform.openWindows.has('radar')).toBe(true);
    expect(localStorage.getItem('aa-widget-open')).toBeNull();
  });

  it.each([
    ['widget', new Error('window `widget` already exists'), '小组件创建失败：window `widget` already exists'],
    ['radar', 'no display', '雷达小窗创建失败：no display'],
    ['radar', { reason: 'refused' }, '雷达小窗创建失败：{"reason":"refused"}'],
  ] as const)('reports a %s window the shell could not create as %s', async (label, failure, text) => {
    vi.mocked(shell.createWindow).mockRejectedValueOnce(failure);
    await expect(openAuxWindow(label)).resolves.toBe(text);
  });

  it('reports any other failure with its own message', async () => {
    vi.mocked(shell.getWindow).mockRejectedValueOnce(new Error('与宿主的连接已断开，请刷新页面'));
    await expect(openAuxWindow('widget')).resolves.toBe('与宿主的连接已断开，请刷新页面');
  });
});
