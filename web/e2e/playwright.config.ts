import { defineConfig } from '@playwright/test';

// Debian's Chromium, never a browser download of Playwright's own. The switches keep a
// headless run on a shared machine quiet and off the network; the sandbox needs a non-root
// user, and the tests run as root.
const chromiumSwitches = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export default defineConfig({
  testDir: '.',
  testMatch: '*.e2e.ts',
  outputDir: '../test-results',
  // Each file starts its own host and stand-in; one worker keeps the two cores free.
  workers: 1,
  fullyParallel: false,
  forbidOnly: !!process.env.CI,
  retries: 0,
  timeout: 30_000,
  reporter: 'list',
  use: {
    browserName: 'chromium',
    headless: true,
    launchOptions: {
      executablePath: process.env.GSCOPE_CHROMIUM ?? '/usr/bin/chromium',
      args: chromiumSwitches,
    },
  },
});
