import { defineConfig } from 'vitest/config';
import { searchForWorkspaceRoot, type Plugin } from 'vite';
import preact from '@preact/preset-vite';
import { VitePWA } from 'vite-plugin-pwa';

const description =
  'Ear training exercises from Drovik -- recognize intervals by ear, level up from three notes to the full diatonic scale.';

// The practice screen, shown first, needs the core and the typeface: the page's head asks for the
// core's script and binary and for the Inter file beside the interface's own script, rather than once
// that has run or laid out the page. A build without them fails.
function preloadCore(): Plugin {
  return {
    name: 'pimlow-preload-core',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_, { bundle }) {
        const files = Object.keys(bundle ?? {});
        const find = (pattern: RegExp) => {
          const file = files.find((name) => pattern.test(name));
          if (!file) throw new Error(`the build has no ${pattern}`);
          return `/${file}`;
        };
        return [
          {
            tag: 'link',
            injectTo: 'head',
            attrs: { rel: 'modulepreload', href: find(/^assets\/pimlow-core-.*\.js$/) },
          },
          {
            tag: 'link',
            injectTo: 'head',
            // As the loader's fetch() asks for it (cors, same-origin credentials), or it is fetched twice.
            attrs: {
              rel: 'preload',
              as: 'fetch',
              type: 'application/wasm',
              crossorigin: '',
              href: find(/^assets\/pimlow-core-.*\.wasm$/),
            },
          },
          {
            tag: 'link',
            injectTo: 'head',
            // The typeface arrives before the first layout instead of being found by it: the page is
            // laid out once, in Inter, rather than in a fallback face and again when Inter swaps in.
            attrs: {
              rel: 'preload',
              as: 'font',
              type: 'font/woff2',
              crossorigin: '',
              href: find(/^assets\/inter-.*\.woff2$/),
            },
          },
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [
    preact(),
    preloadCore(),
    VitePWA({
      // "/registerSW.js", loaded by the page, registers "/sw.js" for "/" once the page has loaded;
      // deferred, so that it holds up neither the parsing of the page nor its first paint.
      injectRegister: 'script-defer',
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
        // Besides the page, script, stylesheet, icons and manifest: the chunks loaded on use, the
        // core's binary and the bundled typeface, so that the app looks and works the same without
        // the server.
        globPatterns: ['**/*.{html,js,css,wasm,woff2,png,ico,svg}'],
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
  // The shell's bridge names its events in a list of the shell's, which the interface reads too.
  server: { fs: { allow: [searchForWorkspaceRoot(process.cwd()), '../shell/src/page_bridge_names.json'] } },
  // The desktop window is QtWebEngine 6.4, which is Chromium 102.
  build: { target: 'chrome102', cssTarget: 'chrome102' },
  // Never pre-bundled: the core module stays beside its binary, where src/core/index.ts looks for it.
  optimizeDeps: { exclude: ['./src/core/pimlow-core.mjs'] },
  test: {
    include: ['tests/**/*.test.{ts,tsx}', 'src/**/*.test.{ts,tsx}'],
    setupFiles: ['tests/coreUnderNode.ts'],
    environment: 'node',
  },
});
