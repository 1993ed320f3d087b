// An article written by the model through the host's gateway: the digest, the pick and the
// quant panel's reasons as the prompt, the editors' (or the cloud agent's) voice as the
// system text, the analyst's own style after it.

import { awayDisplayName, homeDisplayName, leagueDisplayName } from '../../match/match';
import { QUANT_PICK_STORAGE_KEY, readCarriedPick } from '../../match/quant-pick';
import { readStored } from '../../app/page-storage';
import { effectiveSystemText } from './cloud-template';
import { gatherContext } from './digest';
import { generateText } from './model-call';
import { buildPrompt } from './prompt';
import { BUILTIN_SYSTEM_TEXT } from './system-text';
import type { Pick } from './types';

export const MISSING_NAMES_TEXT = '比赛数据缺失：平台未返回队名/联赛，无法生成，请稍后重试或联系研发';

/** The model's article for `pick`, untrimmed; fails with the gateway's texts unchanged. */
export async function generateArticle(pick: Pick, usePlatformKey: boolean, style = ''): Promise<string> {
  const { match } = pick;
  if (!homeDisplayName(match) || !awayDisplayName(match) || !leagueDisplayName(match)) {
    throw new Error(MISSING_NAMES_TEXT);
  }
  const digest = await gatherContext(match);
  const prompt = buildPrompt(pick, digest, quantNoteFor(match.id));
  return generateText(articleSystemText(style), prompt, usePlatformKey);
}

/** The system text of an article: the cloud agent's when stored, else the built-in one, then the style. */
export function articleSystemText(style = ''): string {
  const system = effectiveSystemText(BUILTIN_SYSTEM_TEXT);
  return style === '' ? system : `${system}\n${style}`;
}

/** The quant panel's reasons when its stored pick is for this match, else "". */
export function quantNoteFor(matchId: string): string {
  const pick = readCarriedPick(readStored(QUANT_PICK_STORAGE_KEY));
  return pick && pick.matchId === matchId ? pick.reasonsText : '';
}
