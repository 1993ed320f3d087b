import { describe, expect, it } from 'vitest';
import { startAudioSource, startWindowCapture } from './capture-client';

describe('capture without a way to capture', () => {
  it('fails at once where neither a host nor screen sharing is there', async () => {
    await expect(startWindowCapture(null, {}, 'unsupported')).rejects.toThrow(
      '当前环境不支持窗口采集（macOS 请在桌面应用内使用；其他平台需浏览器支持屏幕共享）',
    );
  });

  it.each([['display-media'], ['unsupported']] as const)('refuses a sound source with backend %s', async (backend) => {
    await expect(startAudioSource(5, {}, backend)).rejects.toThrow('独立音频源仅 macOS 桌面应用支持');
  });
});
