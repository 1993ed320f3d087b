// The article module: everything that turns a match and a pick into a prompt and an article.
// The page loads it on first use (see loadArticleModule), so its texts and builders stay out
// of the main bundle.

export { gatherContext, buildDigest, readDigestSources, type DigestSources } from './digest';
export { formatOddsReference } from './odds-reference';
export { promptLineText, buildPrompt, EMPTY_DIGEST_TEXT } from './prompt';
export { generateArticle, articleSystemText, MISSING_NAMES_TEXT } from './generate-article';
export { BUILTIN_SYSTEM_TEXT } from './system-text';
