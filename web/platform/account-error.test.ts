import { describe, expect, it } from 'vitest';
import { describeAccountError } from './account-error';
import { ApiError } from './api-error';

describe('describeAccountError', () => {
  it.each([
    [new ApiError(101062, 'email required', 400), '注册必须绑定邮箱，请填写邮箱'],
    [new ApiError(101063, 'too often', 429), '验证码发送过频，请 60s 后再试'],
    [new ApiError(101064, 'x', 400), '验证码无效或已过期，请重填/重发'],
    [new ApiError(101065, 'x', 400), '验证码错误次数过多，请重新发码'],
    [new ApiError(101066, 'x', 400), '邮件通道不可用，请稍后再试'],
    [new ApiError(101067, 'x', 400), '验证码邮件发送失败，请稍后再试'],
    [new ApiError(101068, 'x', 400), '邮箱已被他人绑定，请换邮箱'],
    [new ApiError(101069, 'x', 400), '邮箱格式不正确'],
    [new ApiError(101001, '账号或密码错误', 400), '账号或密码错误'],
    [new ApiError(0, '网络连接失败，请稍后重试', 0), '网络连接失败，请稍后重试'],
    [new Error('请先登录'), '请先登录'],
    ['plain text', 'plain text'],
  ])('%s reads %s', (error, text) => {
    expect(describeAccountError(error)).toBe(text);
  });
});
