// The page's platform modules as one script, so the browser tests can drive the real
// bridge and shell code in Chromium against the real host.
import { installTokenRenewal } from '../platform/client';

export * from '../platform/bridge';
export * from '../platform/shell';
// Signing in and out, and the live machinery that runs on the session's token.
export { api, getAccessToken, login, logout } from '../platform/client';
export * from '../match/live';
export { liveScoreText } from '../match/score';
// The per-match records several views share.
export { fetchHeadToHead, fetchOddsHistory, fetchOpeningPoints } from '../match/match-fetchers';
export { fetchHoverExtras } from '../match/hover-extras';
export { fetchOpeningLines } from '../match/opening-lines';

// As the application's start-up does.
installTokenRenewal();
