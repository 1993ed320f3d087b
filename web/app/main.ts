import { createApp } from 'vue';
import App from './App.vue';
import { serveWindowOperations } from '../platform/shell';

serveWindowOperations();
createApp(App).mount('#app');
