// The user prompt of an article: the match, the analyst's pick with its line, the digest and
// the quant panel's reasons, then the standing instruction to search the news and write.

import { signedLineLabel } from '../../match/lines';
import { awayDisplayName, homeDisplayName, leagueDisplayName } from '../../match/match';
import { formatInZone } from '../../time';
import type { Pick } from './types';

export const EMPTY_DIGEST_TEXT = '（暂无平台数据，主要靠联网搜索）';
const QUANT_HEADING = '量化参考（量化面板首选理由，启发式估算仅供分析参考）：';

/** The line phrase after the pick; "" without a line. Handicap lines are the home side's. */
export function promptLineText(market: string | null | undefined, selection: string | null | undefined, line: number | null | undefined): string {
  if (typeof line !== 'number' || !Number.isFinite(line)) return '';
  if (market === 'HANDICAP') {
    const side = selection === 'AWAY' ? '客队' : '主队';
    return `，盘口：主队线 ${signedLineLabel(line)}／客队线 ${signedLineLabel(-line)}（负=让球、正=受让；推荐方向为${side}）`;
  }
  return `，盘口线 ${line}`;
}

/** The pick's market key, read from its label when the key is missing. */
export function pickMarket(pick: Pick): string {
  if (pick.market) return pick.market;
  if (pick.marketLabel === '让胜负') return 'HANDICAP';
  if (pick.marketLabel === '大小球') return 'TOTAL_GOALS';
  return '';
}

/** The pick's selection key, read from its label when the key is missing. */
export function pickSelection(pick: Pick): string {
  if (pick.selection) return pick.selection;
  return pick.selectionLabel === '客队' ? 'AWAY' : 'HOME';
}

export function buildPrompt(pick: Pick, digest: string, quantNote = ''): string {
  const { match } = pick;
  const line = promptLineText(pickMarket(pick), pickSelection(pick), pick.handicapLine);
  const note = quantNote.trim();
  const lines = [
    `比赛：${homeDisplayName(match)} vs ${awayDisplayName(match)}（${leagueDisplayName(match)}）`,
    `开赛时间：${formatInZone(match.kickoffTime, undefined, 'minute')}`,
    `用户推荐方向：${pick.marketLabel} · ${pick.selectionLabel}${line}`,
    '',
    '平台数据底料：',
    digest.trim() === '' ? EMPTY_DIGEST_TEXT : digest,
    ...(note === '' ? [''] : ['', `${QUANT_HEADING}\n${note}`, '']),
    closingInstruction(pick.selectionLabel),
  ];
  return lines.join('\n');
}

function closingInstruction(selectionLabel: string): string {
  return (
    '请联网查两队最近的转会/伤病/停赛/正负面新闻：查到就顺嘴提一句来源揉进话里，查不到就完全不提、别写任何相关描述（不要"暂无伤停/情况不明"这种话）。' +
    `然后按范文的质量写一整段：用足上面的近10场硬数据和盘口结构，做对比和推论，解读市场倾向，最后明确站${selectionLabel}这个方向并说清成立条件与风险。` +
    '一整段，不分段不加标题，说人话，信息密度拉满。个别数据缺失就按现有数据写，正文里不要写任何关于数据缺失、无法联网、底料有硬伤之类的解释。'
  );
}
