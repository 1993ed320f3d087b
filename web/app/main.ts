import { createApp } from 'vue';
import App from './App.vue';
import { installTokenRenewal } from '../platform/client';
import { appVersion, currentWindowLabel, serveWindowOperations } from '../platform/shell';
import { updaterStore } from '../settings/updater-instance';
import { plugUpdater } from './updater-port';
import './theme.css';

// The platform client renews a rejected token from here on; importing it does nothing.
installTokenRenewal();
serveWindowOperations();
// The banners follow the updater from the first render; only the main window starts it.
plugUpdater(updaterStore);
const app = createApp(App);
// A failing view must not take the window down with it.
app.config.errorHandler = (error, _instance, where) => {
  console.error(`[app] 未捕获错误（${where}）`, error);
};
app.mount('#app');

// One round trip at start proves that page and host talk; the line marks the page's start
// in the host's console (the desktop smoke test waits for it).
appVersion().then(
  (version) => console.info(`page ready: ${currentWindowLabel()} ${version}`),
  (error: Error) => console.error(`bridge failed: ${error.message}`),
);
