import { createApp } from 'vue';
import App from './App.vue';
import { appVersion, currentWindowLabel, serveWindowOperations } from '../platform/shell';

serveWindowOperations();
createApp(App).mount('#app');

// One round trip at start proves that page and host talk; the line marks the page's start
// in the host's console (the desktop smoke test waits for it).
appVersion().then(
  (version) => console.info(`page ready: ${currentWindowLabel()} ${version}`),
  (error: Error) => console.error(`bridge failed: ${error.message}`),
);
