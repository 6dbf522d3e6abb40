import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import { bundleSize, MAIN_BUNDLE_BUDGET } from './dev/bundleSize.ts';
import { mockApi } from './dev/mockApi.ts';

const fixtures = fileURLToPath(new URL('./fixtures', import.meta.url));

export default defineConfig({
  // The tracker serves the page at "/" and the hashed files under "/assets/" with long-lived caching.
  base: '/',
  plugins: [react(), mockApi(fixtures), bundleSize(MAIN_BUNDLE_BUDGET)],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    target: 'es2022',
  },
  test: {
    environment: 'node',
    // Generous: the suite shares two cores with the native build and its tests.
    testTimeout: 30_000,
    include: ['src/**/*.test.{ts,tsx}', 'dev/**/*.test.ts'],
  },
});
