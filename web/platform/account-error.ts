// What the login and settings views say about a failed account operation.

import { ApiError } from './api-error';

const ACCOUNT_ERROR_TEXTS: ReadonlyMap<number, string> = new Map([
  [101062, '注册必须绑定邮箱，请填写邮箱'],
  [101063, '验证码发送过频，请 60s 后再试'],
  [101064, '验证码无效或已过期，请重填/重发'],
  [101065, '验证码错误次数过多，请重新发码'],
  [101066, '邮件通道不可用，请稍后再试'],
  [101067, '验证码邮件发送失败，请稍后再试'],
  [101068, '邮箱已被他人绑定，请换邮箱'],
  [101069, '邮箱格式不正确'],
]);

export function describeAccountError(error: unknown): string {
  if (error instanceof ApiError) return ACCOUNT_ERROR_TEXTS.get(error.code) ?? error.message;
  if (error instanceof Error) return error.message;
  return String(error);
}
