import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPromises } from '@vue/test-utils';
import * as client from '../platform/client';
import {
  applications,
  readApplication,
  refreshHostApplication,
  submitExpertApplication,
  submitHostApplication,
} from './application-status';
import { platform, sessionFor } from './platform-double';

vi.mock('../platform/client', async (real) => (await import('./platform-double')).clientDouble(await real()));

type Reply = (method: string, path: string) => Promise<unknown>;

function platformAnswers(reply: Reply): void {
  vi.mocked(client.api).mockImplementation(((method: string, path: string) => reply(method, path)) as typeof client.api);
}

beforeEach(() => {
  platform.reset();
});

describe('readApplication', () => {
  it.each([
    [null, 'NONE', null],
    [{}, 'NONE', null],
    [{ status: null, reviewComment: 'x' }, 'NONE', null],
    [{ status: 'PENDING' }, 'PENDING', null],
    [{ status: 'RESUBMITTED', reviewComment: null }, 'RESUBMITTED', null],
    [{ status: 'REJECTED', reviewComment: '资料不全' }, 'REJECTED', '资料不全'],
    [{ status: 'APPROVED' }, 'APPROVED', null],
    [{ status: 'NONE' }, 'ERROR', null],
    [{ status: 'approved' }, 'ERROR', null],
    [{ status: 3 }, 'ERROR', null],
  ])('reads %o as %s', (data, status, reviewComment) => {
    expect(readApplication(data)).toEqual({ status, reviewComment });
  });
});

describe('application records', () => {
  it('a new session fetches both records with its token; a failed fetch reads ERROR', async () => {
    platformAnswers(async (_method, path) => {
      if (path === '/users/me/host-apply') return { status: 'APPROVED' };
      throw new client.ApiError(0, '网络连接失败，请稍后重试', 0);
    });
    platform.setSession(sessionFor('lin', 'CERTIFIED_EXPERT'));
    expect(applications.host.loading).toBe(true);
    await flushPromises();

    expect(client.api).toHaveBeenCalledWith('GET', '/users/me/host-apply', { token: 'token-lin', fresh: false });
    expect(client.api).toHaveBeenCalledWith('GET', '/users/me/expert-apply', { token: 'token-lin', fresh: false });
    expect(applications.host).toEqual({ status: 'APPROVED', loading: false, reviewComment: null });
    expect(applications.expert).toEqual({ status: 'ERROR', loading: false, reviewComment: null });
  });

  it('a sign-out while a fetch is in flight leaves both records at NONE', async () => {
    const answers: Array<(data: unknown) => void> = [];
    platformAnswers(() => new Promise((resolve) => answers.push(resolve)));
    platform.setSession(sessionFor('lin', 'CERTIFIED_EXPERT'));
    await flushPromises();
    expect(answers).toHaveLength(2);

    platform.setSession(null);
    for (const answer of answers) answer({ status: 'APPROVED' });
    await flushPromises();

    expect(applications.host).toEqual({ status: 'NONE', loading: false, reviewComment: null });
    expect(applications.expert).toEqual({ status: 'NONE', loading: false, reviewComment: null });
  });

  it('concurrent refreshes share one fetch', async () => {
    platform.session = sessionFor('lin');
    platformAnswers(async () => ({ status: 'PENDING' }));
    await Promise.all([refreshHostApplication(), refreshHostApplication()]);

    expect(client.api).toHaveBeenCalledTimes(1);
    expect(applications.host.status).toBe('PENDING');
  });

  it('submitting sends the reason and reads the record again past the cache', async () => {
    platform.session = sessionFor('lin');
    platformAnswers(async (method) => (method === 'POST' ? null : { status: 'PENDING' }));
    await submitHostApplication('每晚八点解说英超');

    expect(vi.mocked(client.api).mock.calls).toEqual([
      ['POST', '/users/me/host-apply', { token: 'token-lin', body: { reason: '每晚八点解说英超', materialUrl: null } }],
      ['GET', '/users/me/host-apply', { token: 'token-lin', fresh: true }],
    ]);
    expect(applications.host.status).toBe('PENDING');
  });

  it('refuses to submit without a session', async () => {
    await expect(submitExpertApplication('我分析英超十年')).rejects.toThrow('请先登录');
    expect(client.api).not.toHaveBeenCalled();
  });
});
