// Style learning: the model reads an analyst's past articles and answers with one style
// instruction, which the studio keeps as a template of their own. Both ends are capped so a
// pasted book neither overruns the model nor ends up in every later system text.

import { generateText } from './model-call';
import { firstChars } from './text-limits';

export const STYLE_ANALYSER_TEXT =
  '你是写作风格分析器。阅读用户提供的 5 篇过往足球分析文章，提炼其个人写作风格为一段可直接注入生成 prompt 的风格指令（≤300字）：语气/句式/段落结构/数据引用方式/口头禅/切入角度。保留合规口径（只用预测/分析/参考/看法，禁投注/下注/赌/稳赢/必中）。只输出风格指令本身，不要解释、不要复述原文。';

/** How much of the pasted text is sent, and how much of the answer is kept. */
export const STYLE_INPUT_LIMIT = 12_000;
export const STYLE_OUTPUT_LIMIT = 2_000;

export const EMPTY_ARTICLES_TEXT = '请先粘贴你以前的分析文章';

/** A style instruction learned from `articles`; fails before any model call when they are blank. */
export async function learnStyle(articles: string, usePlatformKey: boolean): Promise<string> {
  const kept = firstChars(articles.trim(), STYLE_INPUT_LIMIT);
  if (kept === '') throw new Error(EMPTY_ARTICLES_TEXT);
  const answer = await generateText(STYLE_ANALYSER_TEXT, `用户过往文章：\n${kept}`, usePlatformKey);
  return firstChars(answer.trim(), STYLE_OUTPUT_LIMIT);
}
