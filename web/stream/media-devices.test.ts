import { describe, expect, it } from 'vitest';
import { displayMediaErrorText } from './capture-display';
import { CAMERA_TEXTS, deviceErrorText, MICROPHONE_TEXTS, openCamera, openMicrophone } from './media-devices';

const domError = (name: string, message: string) => new DOMException(message, name);

describe('texts of failed camera and microphone requests', () => {
  it.each([
    [domError('NotAllowedError', 'Permission denied'), CAMERA_TEXTS, '摄像头权限被拒绝：请在系统弹窗允许，或到 系统设置›隐私与安全性›摄像头 授权本应用'],
    [domError('NotFoundError', 'Requested device not found'), CAMERA_TEXTS, '未检测到摄像头设备'],
    // The desktop window's engine, without any camera.
    [Object.assign(new Error('Invalid constraint'), { name: 'OverconstrainedError', constraint: '' }), CAMERA_TEXTS, '未检测到摄像头设备'],
    [domError('NotReadableError', 'Could not start video source'), CAMERA_TEXTS, '摄像头打开失败：Could not start video source'],
    [domError('NotAllowedError', 'Permission denied'), MICROPHONE_TEXTS, '麦克风权限被拒绝：请在系统弹窗允许，或到 系统设置›隐私与安全性›麦克风 授权本应用'],
    [domError('NotFoundError', ''), MICROPHONE_TEXTS, '未检测到麦克风设备'],
    [new TypeError('constraints'), MICROPHONE_TEXTS, '麦克风打开失败：constraints'],
    ['odd', MICROPHONE_TEXTS, '麦克风打开失败：odd'],
  ])('%s', (error, texts, text) => {
    expect(deviceErrorText(error, texts)).toBe(text);
  });

  it.each([
    [domError('NotAllowedError', 'Permission denied by user'), '已取消窗口选择或屏幕录制权限被拒绝'],
    [domError('NotReadableError', 'Could not start video source'), '窗口采集失败：Could not start video source'],
    // Only a refusal means "cancelled"; a missing source is a failure like any other.
    [domError('NotFoundError', 'no source'), '窗口采集失败：no source'],
  ])('screen sharing: %s', (error, text) => {
    expect(displayMediaErrorText(error)).toBe(text);
  });

  it('says so when the engine has no media devices at all', async () => {
    await expect(openCamera(null)).rejects.toThrow('当前环境不支持摄像头采集');
    await expect(openMicrophone(null)).rejects.toThrow('当前环境不支持麦克风采集');
  });
});
