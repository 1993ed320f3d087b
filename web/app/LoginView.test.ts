import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import * as client from '../platform/client';
import { accountNotice, clearAccountNotice } from './account-notice';
import LoginView from './LoginView.vue';
import { platform } from './platform-double';

vi.mock('../platform/client', async (real) => (await import('./platform-double')).clientDouble(await real()));

let view: VueWrapper;

beforeEach(() => {
  platform.reset();
  clearAccountNotice();
  view = mount(LoginView);
});

afterEach(() => {
  view.unmount();
  vi.useRealTimers();
});

async function fill(values: Record<string, string>): Promise<void> {
  for (const [name, value] of Object.entries(values)) await view.get(`[name="${name}"]`).setValue(value);
}

async function openRegister(): Promise<void> {
  await view.get('[data-action="toggle-register"]').trigger('click');
}

function submitButton() {
  return view.get('[data-action="submit"]');
}

function fieldError(name: string): string | undefined {
  return view.get(`[name="${name}"]`).element.closest('label')?.querySelector('[role="alert"]')?.textContent ?? undefined;
}

function pickAvatar(file: File): Promise<void> {
  const input = view.get('[name="avatar"]');
  Object.defineProperty(input.element, 'files', { value: [file], configurable: true });
  return input.trigger('change');
}

function imageOf(type: string, bytes: number): File {
  return new File([new Uint8Array(bytes)], 'me.img', { type });
}

const validRegistration = {
  nickname: '老林',
  username: 'lin88',
  email: 'lin@example.com',
  emailCode: '123456',
  password: 'secret1',
  birthDate: '1990-05-01',
};

async function agree(): Promise<void> {
  await view.get('[name="privacy"]').setValue(true);
  await view.get('[name="terms"]').setValue(true);
}

describe('LoginView, login', () => {
  it('refuses a password under 6 characters inline and sends nothing', async () => {
    await fill({ account: 'lin', password: '12345' });
    await view.get('form').trigger('submit');

    expect(fieldError('password')).toBe('密码至少 6 位');
    expect(client.login).not.toHaveBeenCalled();

    await fill({ password: '123456' });
    expect(fieldError('password')).toBeUndefined();
  });

  it('signs in with the trimmed account and shows the platform message on failure', async () => {
    let fail!: (error: Error) => void;
    vi.mocked(client.login).mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = reject)));
    await fill({ account: '  lin  ', password: 'secret1' });
    await view.get('form').trigger('submit');
    expect(submitButton().text()).toBe('请稍候…');
    fail(new client.ApiError(101001, '账号或密码错误', 200));
    await flushPromises();

    expect(client.login).toHaveBeenCalledWith('lin', 'secret1');
    expect(view.get('.login-view__error').text()).toBe('账号或密码错误');
    expect(submitButton().text()).toBe('登录');
  });
});

describe('LoginView, register', () => {
  beforeEach(openRegister);

  it('enables the register button only with both boxes ticked and a code', async () => {
    await fill({ ...validRegistration, emailCode: '' });
    await view.get('[name="privacy"]').setValue(true);
    await view.get('[name="terms"]').setValue(true);
    expect(submitButton().attributes('disabled')).toBeDefined();

    await fill({ emailCode: '   ' });
    expect(submitButton().attributes('disabled')).toBeDefined();

    await fill({ emailCode: '123456' });
    expect(submitButton().attributes('disabled')).toBeUndefined();

    await view.get('[name="terms"]').setValue(false);
    expect(submitButton().attributes('disabled')).toBeDefined();
  });

  it('checks the e-mail format before asking for a code', async () => {
    await fill({ email: 'lin@example' });
    await view.get('[data-action="email-code"]').trigger('click');

    expect(view.get('.login-view__error').text()).toBe('邮箱格式不正确');
    expect(client.sendRegisterEmailCode).not.toHaveBeenCalled();
  });

  it('counts 60 seconds down after a code was sent and only then lets the button be pressed again', async () => {
    vi.useFakeTimers();
    await fill({ email: 'lin@example.com' });
    const button = view.get('[data-action="email-code"]');
    await button.trigger('click');
    await flushPromises();

    expect(client.sendRegisterEmailCode).toHaveBeenCalledWith('lin@example.com');
    expect(button.text()).toBe('60s');
    expect(button.attributes('disabled')).toBeDefined();

    await vi.advanceTimersByTimeAsync(1000);
    expect(button.text()).toBe('59s');
    await vi.advanceTimersByTimeAsync(58_000);
    expect(button.text()).toBe('1s');
    expect(button.attributes('disabled')).toBeDefined();

    await vi.advanceTimersByTimeAsync(1000);
    expect(button.text()).toBe('获取验证码');
    expect(button.attributes('disabled')).toBeUndefined();
  });

  it('shows the account text of a failed code request and starts no countdown', async () => {
    vi.mocked(client.sendRegisterEmailCode).mockRejectedValueOnce(new client.ApiError(101063, 'too many', 200));
    await fill({ email: 'lin@example.com' });
    await view.get('[data-action="email-code"]').trigger('click');
    await flushPromises();

    expect(view.get('.login-view__error').text()).toBe('验证码发送过频，请 60s 后再试');
    expect(view.get('[data-action="email-code"]').text()).toBe('获取验证码');
  });

  it.each([
    ['a GIF', imageOf('image/gif', 1000), '头像仅支持 JPG / PNG'],
    ['a 3 MB PNG', imageOf('image/png', 3 * 1024 * 1024), '头像不能超过 2MB'],
    ['a PNG one byte over 2 MB', imageOf('image/png', 2 * 1024 * 1024 + 1), '头像不能超过 2MB'],
  ])('refuses %s as avatar before any request', async (_what, file, message) => {
    await pickAvatar(file);

    expect(view.get('.login-view__error').text()).toBe(message);
    expect(view.find('.login-view__avatar img').exists()).toBe(false);

    await fill(validRegistration);
    await agree();
    await view.get('form').trigger('submit');
    await flushPromises();
    expect(client.register).toHaveBeenCalled();
    expect(client.uploadAvatar).not.toHaveBeenCalled();
  });

  it('registers with the trimmed fields, falls back to the user name as nickname and leaves out a blank invite code', async () => {
    await fill({ ...validRegistration, nickname: '  ', username: ' lin88 ', inviteCode: '  ', emailCode: ' 123456 ' });
    await view.get('[name="residenceRegion"]').setValue('HK');
    await agree();
    await view.get('form').trigger('submit');
    await flushPromises();

    expect(client.register).toHaveBeenCalledWith({
      username: 'lin88',
      nickname: 'lin88',
      email: 'lin@example.com',
      password: 'secret1',
      birthDate: '1990-05-01',
      residenceRegion: 'HK',
      emailCode: '123456',
    });
  });

  it('uploads a JPEG avatar of exactly 2 MB after registering; a failed upload leaves the user signed in with its message', async () => {
    const avatar = imageOf('image/jpeg', 2 * 1024 * 1024);
    vi.mocked(client.uploadAvatar).mockRejectedValueOnce(new Error('HTTP 413'));
    await pickAvatar(avatar);
    expect(view.find('.login-view__avatar img').exists()).toBe(true);

    await fill({ ...validRegistration, inviteCode: ' EXP-1 ' });
    await agree();
    await view.get('form').trigger('submit');
    await flushPromises();

    expect(vi.mocked(client.register).mock.calls[0]?.[0]).toMatchObject({ inviteCode: 'EXP-1' });
    // The file itself, not a reactive wrapper: the upload reads its bytes.
    expect(vi.mocked(client.uploadAvatar).mock.calls[0]?.[0]).toBe(avatar);
    expect(client.currentSession()?.account).toBe('lin@example.com');
    expect(view.get('.login-view__error').text()).toBe('头像上传失败：HTTP 413');
    expect(accountNotice.value).toBe('头像上传失败：HTTP 413');
  });

  it('shows the account text of a failed registration', async () => {
    vi.mocked(client.register).mockRejectedValueOnce(new client.ApiError(101064, 'bad code', 200));
    await fill(validRegistration);
    await agree();
    await view.get('form').trigger('submit');
    await flushPromises();

    expect(view.get('.login-view__error').text()).toBe('验证码无效或已过期，请重填/重发');
  });

  it('keeps the picked avatar and the typed fields when the user looks at sign-in and comes back, with the messages gone', async () => {
    await pickAvatar(imageOf('image/gif', 10));
    await pickAvatar(imageOf('image/png', 1000));
    await fill({ nickname: '老林', password: 'secret1' });
    await view.get('form').trigger('submit');
    expect(fieldError('username')).toBe('请填写用户名');

    await openRegister();
    expect((view.get('[name="password"]').element as HTMLInputElement).value).toBe('secret1');
    await openRegister();

    expect(view.find('.login-view__avatar img').exists()).toBe(true);
    expect((view.get('[name="nickname"]').element as HTMLInputElement).value).toBe('老林');
    expect(fieldError('username')).toBeUndefined();
  });

  it('checks every required register field inline', async () => {
    await fill({ emailCode: '1' });
    await agree();
    await fill({ username: 'ab', email: 'not-an-address' });
    await view.get('form').trigger('submit');

    expect(fieldError('nickname')).toBe('请填写昵称');
    expect(fieldError('username')).toBe('用户名至少 3 位');
    expect(fieldError('email')).toBe('邮箱格式不正确');
    expect(fieldError('password')).toBe('请填写密码');
    expect(fieldError('birthDate')).toBe('请选择出生日期');
    expect(client.register).not.toHaveBeenCalled();
  });
});

describe('LoginView, activate', () => {
  beforeEach(async () => {
    await fill({ account: ' lin ' });
    await view.get('[data-action="activate"]').trigger('click');
  });

  it('keeps the account typed for sign-in and checks code and password lengths', async () => {
    expect((view.get('[name="account"]').element as HTMLInputElement).value).toBe(' lin ');
    await fill({ activationCode: '123456789', password: 'x'.repeat(65) });
    await view.get('form').trigger('submit');

    expect(fieldError('activationCode')).toBe('激活码最多 8 位');
    expect(fieldError('password')).toBe('密码需为 6–64 位');
    expect(client.activateCrossSide).not.toHaveBeenCalled();
  });

  it('after activating returns to login with the success text and an empty password', async () => {
    await fill({ activationCode: ' AB12CD34 ', password: 'newpass1' });
    await view.get('form').trigger('submit');
    await flushPromises();

    expect(client.activateCrossSide).toHaveBeenCalledWith('lin', 'AB12CD34', 'newpass1');
    expect(view.get('h2').text()).toBe('登录');
    expect(view.get('.login-view__success').text()).toBe('激活成功，请用本侧账号+新密码登录');
    expect((view.get('[name="password"]').element as HTMLInputElement).value).toBe('');
  });
});

describe('LoginView, guest entry', () => {
  it('emits guest-enter, and is absent where guests are not offered', async () => {
    await view.get('[data-action="guest"]').trigger('click');
    expect(view.emitted('guest-enter')).toHaveLength(1);

    const prompt = mount(LoginView, { props: { allowGuest: false } });
    expect(prompt.find('[data-action="guest"]').exists()).toBe(false);
    prompt.unmount();
  });
});
