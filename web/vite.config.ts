/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import vue from '@vitejs/plugin-vue';

// The page folders; unit tests sit next to their modules, the browser tests in e2e/ have
// their own runner and stay out of vitest.
const pageFolders = '{platform,app,settings,time,match,board,ledger,ai,stream,orders}';

export default defineConfig({
  // Relative asset addresses serve both the desktop scheme and the loopback server.
  base: './',
  plugins: [vue()],
  build: {
    // The content-security policy allows scripts from the page's own origin only, so
    // nothing may be inlined into index.html; every target engine has modulepreload.
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'happy-dom',
    include: [`${pageFolders}/**/*.test.ts`],
    exclude: ['e2e/**', 'node_modules/**'],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
