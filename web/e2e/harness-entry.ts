// The page's platform modules as one script, so the browser tests can drive the real
// bridge and shell code in Chromium against the real host.
export * from '../platform/bridge';
export * from '../platform/shell';
