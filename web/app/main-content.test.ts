import { describe, expect, it } from 'vitest';
import { chooseMainContent, type ContentState } from './main-content';

const signedInUser: ContentState = {
  signedIn: true,
  loginRequested: false,
  guestMode: false,
  tab: 'board',
  expert: false,
  hostLoading: false,
  hostStatus: 'NONE',
};
const expert: ContentState = { ...signedInUser, expert: true };

describe('chooseMainContent', () => {
  it.each<[string, ContentState, string]>([
    ['signed out, not a guest', { ...signedInUser, signedIn: false }, 'login'],
    ['a guest who asked to sign in', { ...signedInUser, signedIn: false, guestMode: true, loginRequested: true }, 'login'],
    ['a guest, whatever the tab', { ...signedInUser, signedIn: false, guestMode: true, tab: 'settings' }, 'board'],
    ['a user on the board', signedInUser, 'board'],
    ['a plain user on write', { ...signedInUser, tab: 'write' }, 'expert-only'],
    ['a plain user on stream', { ...signedInUser, tab: 'stream' }, 'expert-only'],
    ['an expert on stream while the host record loads', { ...expert, tab: 'stream', hostLoading: true }, 'stream-loading'],
    ['an approved host on stream', { ...expert, tab: 'stream', hostStatus: 'APPROVED' }, 'stream'],
    ['an expert without host approval on stream', { ...expert, tab: 'stream', hostStatus: 'PENDING' }, 'host-status'],
    ['an expert on write', { ...expert, tab: 'write' }, 'write'],
    ['a user on orders', { ...signedInUser, tab: 'orders' }, 'orders'],
    ['a user on the ledger', { ...signedInUser, tab: 'ledger' }, 'ledger'],
    ['a user on settings', { ...signedInUser, tab: 'settings' }, 'settings'],
  ])('%s sees %s', (_who, state, content) => {
    expect(chooseMainContent(state)).toBe(content);
  });
});
