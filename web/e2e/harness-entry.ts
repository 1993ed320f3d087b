// The page's platform modules as one script, so the browser tests can drive the real
// bridge and shell code in Chromium against the real host.
export * from '../platform/bridge';
export * from '../platform/shell';
// Signing in, and the live machinery that runs on the session's token.
export { api, getAccessToken, login } from '../platform/client';
export * from '../match/live';
export { liveScoreText } from '../match/score';
