// The login view's form: its fields, the checks each mode makes before anything is sent,
// and the avatar rules.

import { isValidEmail } from '../platform/client';

export type LoginMode = 'login' | 'register' | 'activate';

export type ResidenceRegion = 'HK' | 'MO' | 'TW' | 'OTHER';

export const RESIDENCE_REGIONS: ReadonlyArray<{ value: ResidenceRegion; label: string }> = [
  { value: 'HK', label: '中国香港' },
  { value: 'MO', label: '中国澳门' },
  { value: 'TW', label: '中国台湾' },
  { value: 'OTHER', label: '其他国家或地区' },
];

export interface LoginForm {
  /** Sign-in account; also the user name of the activate mode, so the text carries over. */
  account: string;
  /** Password of every mode. */
  password: string;
  activationCode: string;
  nickname: string;
  username: string;
  email: string;
  emailCode: string;
  inviteCode: string;
  birthDate: string;
  residenceRegion: ResidenceRegion;
  privacyAccepted: boolean;
  termsAccepted: boolean;
}

export type FieldErrors = Partial<Record<keyof LoginForm, string>>;

export const LIMITS = {
  passwordMin: 6,
  activatePasswordMax: 64,
  activationCodeMax: 8,
  nicknameMax: 30,
  usernameMin: 3,
  emailCodeMax: 6,
} as const;

export const AVATAR_TYPES: readonly string[] = ['image/jpeg', 'image/png'];
export const AVATAR_MAX_BYTES = 2 * 1024 * 1024;

export function emptyLoginForm(): LoginForm {
  return {
    account: '',
    password: '',
    activationCode: '',
    nickname: '',
    username: '',
    email: '',
    emailCode: '',
    inviteCode: '',
    birthDate: '',
    residenceRegion: 'OTHER',
    privacyAccepted: false,
    termsAccepted: false,
  };
}

/** The inline messages for the fields of `mode` that are not yet acceptable. */
export function fieldErrors(mode: LoginMode, form: LoginForm): FieldErrors {
  const errors: FieldErrors = {};
  const check = (field: keyof LoginForm, message: string | null) => {
    if (message) errors[field] = message;
  };
  if (mode === 'login') {
    check('account', blank(form.account) ? '请填写账号' : null);
    check('password', passwordError(form.password));
  } else if (mode === 'activate') {
    check('account', blank(form.account) ? '请填写本侧账号' : null);
    check('activationCode', activationCodeError(form.activationCode));
    check('password', activatePasswordError(form.password));
  } else {
    check('nickname', nicknameError(form.nickname));
    check('username', usernameError(form.username));
    check('email', emailError(form.email));
    check('emailCode', emailCodeError(form.emailCode));
    check('password', passwordError(form.password));
    check('birthDate', blank(form.birthDate) ? '请选择出生日期' : null);
  }
  return errors;
}

/** Registration goes out only with both agreements ticked and a code typed. */
export function canSubmitRegister(form: LoginForm): boolean {
  return form.privacyAccepted && form.termsAccepted && !blank(form.emailCode);
}

/** Why the picked file cannot be the avatar, or null. */
export function avatarError(file: Blob): string | null {
  if (!AVATAR_TYPES.includes(file.type)) return '头像仅支持 JPG / PNG';
  if (file.size > AVATAR_MAX_BYTES) return '头像不能超过 2MB';
  return null;
}

function blank(text: string): boolean {
  return text.trim() === '';
}

function passwordError(password: string): string | null {
  if (password === '') return '请填写密码';
  return password.length < LIMITS.passwordMin ? `密码至少 ${LIMITS.passwordMin} 位` : null;
}

function activatePasswordError(password: string): string | null {
  if (password === '') return '请设置本侧密码';
  const fits = password.length >= LIMITS.passwordMin && password.length <= LIMITS.activatePasswordMax;
  return fits ? null : `密码需为 ${LIMITS.passwordMin}–${LIMITS.activatePasswordMax} 位`;
}

function activationCodeError(code: string): string | null {
  if (blank(code)) return '请填写激活码';
  return code.trim().length > LIMITS.activationCodeMax ? `激活码最多 ${LIMITS.activationCodeMax} 位` : null;
}

function nicknameError(nickname: string): string | null {
  // Only an empty box is refused: a nickname of spaces falls back to the user name.
  if (nickname === '') return '请填写昵称';
  return nickname.length > LIMITS.nicknameMax ? `昵称最多 ${LIMITS.nicknameMax} 个字` : null;
}

function usernameError(username: string): string | null {
  if (blank(username)) return '请填写用户名';
  return username.trim().length < LIMITS.usernameMin ? `用户名至少 ${LIMITS.usernameMin} 位` : null;
}

function emailError(email: string): string | null {
  if (blank(email)) return '请填写邮箱';
  return isValidEmail(email) ? null : '邮箱格式不正确';
}

function emailCodeError(code: string): string | null {
  if (blank(code)) return '请填写邮箱验证码';
  return code.trim().length > LIMITS.emailCodeMax ? `验证码最多 ${LIMITS.emailCodeMax} 位` : null;
}
