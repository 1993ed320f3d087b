// The one direct road to the language model: the host's `llm_generate`, which reads the
// model configuration from the secret store and chooses the key. Its error texts are
// already the user's texts, so they pass through untouched.

import { invokeCommand } from '../../platform/client';

/** The model's answer to `prompt` under `system`, exactly as the host returns it. */
export async function generateText(system: string, prompt: string, usePlatformKey: boolean): Promise<string> {
  const answer = await invokeCommand<unknown>('llm_generate', { system, prompt, usePlatformKey });
  // The host answers with text or fails; anything else is a broken answer, not an article.
  if (typeof answer !== 'string') throw new Error('LLM 无返回内容');
  return answer;
}
