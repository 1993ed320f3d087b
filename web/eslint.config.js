// The page's house rules, checked by `npx eslint .` (scripts/test runs it): the Vue and
// TypeScript recommended rules, and two of our own: views reach the platform only through
// platform/client.ts, never through the bridge module below it, so that the client stays
// the one place where tokens, caching and throttling are handled; and no code reads the
// browser globals that share their names with ordinary flags (closed, status, name, …).

import { defineConfig, globalIgnores } from 'eslint/config';
import pluginVue from 'eslint-plugin-vue';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const viewFiles = ['**/*.vue', '{app,board,ledger,ai,stream,settings}/**/*.ts'];

export default defineConfig([
  globalIgnores(['dist/', 'node_modules/', 'test-results/', 'playwright-report/']),
  ...tseslint.configs.recommended,
  ...pluginVue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
  },
  {
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      // A leading underscore marks a parameter a signature needs and the body does not use.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Where attributes and short contents break lines is layout, not correctness: our
      // templates keep short elements on one line.
      'vue/max-attributes-per-line': 'off',
      'vue/singleline-html-element-content-newline': 'off',
      'vue/multiline-html-element-content-newline': 'off',
      // Browser globals named like a module's own flags: a missing local of that name would
      // silently read the window's instead (a board once tested window.closed for its own).
      'no-restricted-globals': ['error', 'closed', 'status', 'name', 'length', 'event'],
    },
  },
  {
    files: ['e2e/**/*.ts', '*.config.{js,ts}'],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    files: viewFiles,
    // Tests may stand in for the bridge; type-only imports carry no calls.
    ignores: ['**/*.test.ts'],
    rules: {
      '@typescript-eslint/no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: '(^|/)platform/bridge(\\.ts)?$',
              allowTypeImports: true,
              message: 'Views reach the platform through platform/client.ts (window operations through platform/shell.ts).',
            },
          ],
        },
      ],
    },
  },
]);
