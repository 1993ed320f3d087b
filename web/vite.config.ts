/// <reference types="vitest/config" />
import { createReadStream, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import vue from '@vitejs/plugin-vue';
import { SELFIE_INPUT, withInputNormalisation } from './build/model-metadata';

// The studio's person segmentation runs on the vision library's WebAssembly runtime and the
// selfie segmentation model of its npm package. Both are served with the page at fixed
// addresses (the page asks for nothing outside itself), copied from node_modules at build
// time rather than kept as large binaries in the tree. The model gains the input scaling
// metadata the image segmenter needs (see build/model-metadata.ts).
const segmentationFiles: Record<string, string> = {
  'mediapipe/wasm/vision_wasm_internal.js': '@mediapipe/tasks-vision/wasm/vision_wasm_internal.js',
  'mediapipe/wasm/vision_wasm_internal.wasm': '@mediapipe/tasks-vision/wasm/vision_wasm_internal.wasm',
  'mediapipe/selfie_segmenter.tflite': '@mediapipe/selfie_segmentation/selfie_segmentation.tflite',
};
const MODEL_FILE = 'mediapipe/selfie_segmenter.tflite';
const segmentationTypes: Record<string, string> = {
  js: 'text/javascript',
  wasm: 'application/wasm',
  tflite: 'application/octet-stream',
};

function segmentationAssets(): Plugin {
  const source = (name: string) => fileURLToPath(new URL(`./node_modules/${segmentationFiles[name]}`, import.meta.url));
  let model: Uint8Array | undefined;
  const modelBytes = () => (model ??= withInputNormalisation(new Uint8Array(readFileSync(source(MODEL_FILE))), SELFIE_INPUT));
  return {
    name: 'segmentation-assets',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const name = (request.url ?? '').split('?')[0]!.replace(/^\//, '');
        if (!(name in segmentationFiles)) return next();
        response.setHeader('Content-Type', segmentationTypes[name.split('.').pop()!]!);
        if (name === MODEL_FILE) response.end(modelBytes());
        else createReadStream(source(name)).pipe(response);
      });
    },
    generateBundle() {
      for (const fileName of Object.keys(segmentationFiles)) {
        this.emitFile({ type: 'asset', fileName, source: fileName === MODEL_FILE ? modelBytes() : readFileSync(source(fileName)) });
      }
    },
  };
}

// The page folders and the page build's own modules (build/); unit tests sit next to their
// modules, the browser tests in e2e/ have their own runner and stay out of vitest.
const pageFolders = '{platform,app,settings,time,match,board,ledger,ai,stream,orders,build}';

export default defineConfig({
  // Relative asset addresses serve both the desktop scheme and the loopback server.
  base: './',
  plugins: [vue(), segmentationAssets()],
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
