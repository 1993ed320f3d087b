// The writing services of the main page: the model call, style learning, the templates, the
// cloud template, the consent and the cloud agent client; and the loader of the article
// module, which is fetched only when a digest or a prompt is first needed.

export type * from './types';
export { generateText } from './model-call';
export { learnStyle, STYLE_ANALYSER_TEXT, EMPTY_ARTICLES_TEXT } from './style-learning';
export {
  listTemplates,
  templateStyle,
  addCustomTemplate,
  removeCustomTemplate,
  BUILTIN_TEMPLATE,
  CUSTOM_TEMPLATES_KEY,
} from './templates';
export { readCloudTemplate, fetchCloudTemplate, effectiveSystemText, CLOUD_TEMPLATE_KEY } from './cloud-template';
export { currentAgentBase, resolveAgentBase, DEFAULT_AGENT_BASE } from './agent-base';
export {
  requestCloudArticle,
  cloudArticleRequest,
  AGENT_UNAVAILABLE_TEXT,
  AGENT_FAILED_TEXT,
  CLOUD_PRICE_CENTS,
} from './agent-client';
export { readSyncConsent, writeSyncConsent, SYNC_CONSENT_KEY } from './sync-consent';

/** The article module's exports. */
export type ArticleModule = typeof import('./article');

let loading: Promise<ArticleModule> | null = null;

/** Loads the article module once per page; a failed load (a missing chunk) is asked again next time. */
export function loadArticleModule(): Promise<ArticleModule> {
  loading ??= import('./article').catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}
