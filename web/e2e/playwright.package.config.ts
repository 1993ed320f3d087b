import { defineConfig } from '@playwright/test';
import suite from './playwright.config';

// The installed-package check, run by tests/package against a program unpacked from (or
// installed by) the Debian package; the end-to-end suite itself leaves it out.
export default defineConfig({ ...suite, testMatch: '*.pkg.ts' });
