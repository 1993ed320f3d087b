// The status of the user's two platform applications: streaming host and certified expert.
// The navigation and the stream tab decide on them, the settings view shows and submits
// them. A generation counter lets a sign-out win over a fetch that is still running.

import { reactive, readonly } from 'vue';
import { api, currentSession, getAccessToken, onSessionChange, type Session } from '../platform/client';

export type ApplicationStatus = 'NONE' | 'PENDING' | 'RESUBMITTED' | 'REJECTED' | 'APPROVED' | 'ERROR';
export type ApplicationKind = 'host' | 'expert';

export interface ApplicationRecord {
  status: ApplicationStatus;
  loading: boolean;
  reviewComment: string | null;
}

export const SIGN_IN_FIRST_TEXT = '请先登录';

const PATHS: Readonly<Record<ApplicationKind, string>> = {
  host: '/users/me/host-apply',
  expert: '/users/me/expert-apply',
};

const REVIEWED_STATUSES: ReadonlySet<string> = new Set(['PENDING', 'RESUBMITTED', 'REJECTED', 'APPROVED']);

const state = reactive({
  host: emptyRecord(),
  expert: emptyRecord(),
  generation: 0,
});

/** The two records and the generation counter, for reading only. */
export const applications = readonly(state);

interface InFlight {
  generation: number;
  promise: Promise<void>;
}

const inFlight: Partial<Record<ApplicationKind, InFlight>> = {};
let followedAccount: string | null = currentSession()?.account ?? null;

export function refreshHostApplication(): Promise<void> {
  return refreshApplication('host');
}

export function refreshExpertApplication(): Promise<void> {
  return refreshApplication('expert');
}

export function submitHostApplication(reason: string): Promise<void> {
  return submitApplication('host', reason);
}

export function submitExpertApplication(reason: string): Promise<void> {
  return submitApplication('expert', reason);
}

/** What a platform reply says about one application. */
export function readApplication(data: unknown): Omit<ApplicationRecord, 'loading'> {
  if (typeof data !== 'object' || data === null) return { status: 'NONE', reviewComment: null };
  const { status, reviewComment } = data as { status?: unknown; reviewComment?: unknown };
  if (status === null || status === undefined) return { status: 'NONE', reviewComment: null };
  if (typeof status === 'string' && REVIEWED_STATUSES.has(status)) {
    return { status: status as ApplicationStatus, reviewComment: typeof reviewComment === 'string' ? reviewComment : null };
  }
  return { status: 'ERROR', reviewComment: null };
}

function refreshApplication(kind: ApplicationKind, fresh = false): Promise<void> {
  const running = inFlight[kind];
  // A fetch started for an earlier account or before a sign-out cannot answer for this one;
  // one that must see a change just made waits for the running fetch and reads again.
  if (running && running.generation === state.generation) {
    return fresh ? running.promise.then(() => refreshApplication(kind, true)) : running.promise;
  }
  const generation = state.generation;
  const promise = fetchApplication(kind, generation, fresh).finally(() => {
    if (inFlight[kind]?.promise === promise) delete inFlight[kind];
  });
  inFlight[kind] = { generation, promise };
  return promise;
}

async function fetchApplication(kind: ApplicationKind, generation: number, fresh: boolean): Promise<void> {
  const record = state[kind];
  record.loading = true;
  let next: Omit<ApplicationRecord, 'loading'>;
  try {
    const token = await getAccessToken();
    next = token
      ? readApplication(await api('GET', PATHS[kind], { token, fresh }))
      : { status: 'NONE', reviewComment: null };
  } catch {
    next = { status: 'ERROR', reviewComment: null };
  }
  if (state.generation !== generation) return;
  Object.assign(record, next, { loading: false });
}

async function submitApplication(kind: ApplicationKind, reason: string): Promise<void> {
  const token = await getAccessToken();
  if (!token) throw new Error(SIGN_IN_FIRST_TEXT);
  await api('POST', PATHS[kind], { token, body: { reason, materialUrl: null } });
  // The record read just before submitting may still sit in the read cache.
  await refreshApplication(kind, true);
}

function followSession(session: Session | null): void {
  if (!session) {
    followedAccount = null;
    state.generation += 1;
    Object.assign(state.host, emptyRecord());
    Object.assign(state.expert, emptyRecord());
    return;
  }
  if (followedAccount !== null && followedAccount !== session.account) state.generation += 1;
  followedAccount = session.account;
  void refreshHostApplication();
  void refreshExpertApplication();
}

function emptyRecord(): ApplicationRecord {
  return { status: 'NONE', loading: false, reviewComment: null };
}

onSessionChange(followSession);
