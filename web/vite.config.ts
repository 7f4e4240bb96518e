import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { VitePWA } from 'vite-plugin-pwa';

const description =
  'Ear training exercises from Drovik -- recognize intervals by ear, level up from three notes to the full diatonic scale.';

export default defineConfig({
  plugins: [
    preact(),
    VitePWA({
      // "/registerSW.js", loaded by the page, registers "/sw.js" for "/" once the page has loaded.
      injectRegister: 'script',
      registerType: 'autoUpdate',
      manifest: {
        name: 'Drovik - Pimlow',
        short_name: 'Ear Training',
        description,
        start_url: '/',
        display: 'standalone',
        background_color: '#ffffff',
        theme_color: '#E8621A',
        lang: 'en',
        scope: '/',
        icons: [
          { src: '/pwa-192.png', sizes: '192x192', type: 'image/png' },
          { src: '/pwa-512.png', sizes: '512x512', type: 'image/png' },
          { src: '/pwa-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
        ],
      },
      workbox: {
        // Besides the page, script, stylesheet, icons and manifest: the chunks loaded on use and
        // the bundled typeface, so that the app looks and works the same without the server.
        globPatterns: ['**/*.{html,js,css,woff2,png,ico,svg}'],
        maximumFileSizeToCacheInBytes: 4 * 1024 * 1024,
        skipWaiting: true,
        clientsClaim: true,
        cleanupOutdatedCaches: true,
        ignoreURLParametersMatching: [/^utm_/, /^fbclid$/],
        navigateFallback: 'index.html',
        // The API is the server's: never the page in its place, never a cached answer.
        navigateFallbackDenylist: [/^\/api\//],
        runtimeCaching: [],
      },
    }),
  ],
  // The desktop window is QtWebEngine 6.4, which is Chromium 102.
  build: { target: 'chrome102', cssTarget: 'chrome102' },
  // The core module carries its WebAssembly inline; pre-bundling it gains nothing.
  optimizeDeps: { exclude: ['./src/core/pimlow-core.mjs'] },
  test: {
    include: ['tests/**/*.test.{ts,tsx}', 'src/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});
