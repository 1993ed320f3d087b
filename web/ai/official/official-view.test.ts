// How an official prediction and the league record read in the official AI panel.

import { describe, expect, it } from 'vitest';
import { hitRateCounts, hitRateText, officialCard, probabilityText } from './official-view';

describe('official prediction card', () => {
  it.each([
    [
      { id: 1, market: 'HANDICAP', handicapLine: -0.25, selection: 'HOME', modelProb: 0.56, marketProb: 0.481, valueEdge: 0.08, settledResult: 'HIT', reason: ' 主队控球占优 ' },
      { market: '亚盘胜负', line: '线 -0.25', value: true, settled: { text: '命中', tone: 'good' }, selection: '主胜', model: '模型 56%', marketProb: '市场 48%', reason: '主队控球占优' },
    ],
    [
      { id: 2, market: 'TOTAL_GOALS', handicapLine: 0, selection: 'UNDER', modelProb: null, marketProb: 0.5, valueEdge: 0, settledResult: 'MISS', reason: '' },
      { market: '大小球', line: '线 0', value: false, settled: { text: '未中', tone: 'bad' }, selection: '小', model: '模型 —', marketProb: '市场 50%', reason: '' },
    ],
    [
      { market: 'CORNERS', handicapLine: null, selection: 'DRAW', settledResult: 'PUSH' },
      { key: 'row-0', market: 'CORNERS', line: '', value: false, settled: { text: '走盘', tone: 'neutral' }, selection: '—', model: '模型 —', marketProb: '市场 —' },
    ],
  ])('%o', (prediction, card) => {
    expect(officialCard(prediction, 0)).toMatchObject(card);
  });

  it('shows no settled badge for a pick not yet settled', () => {
    expect(officialCard({ id: 3, settledResult: null }, 0).settled).toBeNull();
  });
});

describe('figures', () => {
  it.each([
    [0.56, '56%'],
    [0.005, '1%'],
    [null, '—'],
    ['0.5', '—'],
  ])('probability %s: %s', (p, text) => {
    expect(probabilityText(p)).toBe(text);
  });

  it.each([
    [0.6, '60.0%'],
    [0.6666, '66.7%'],
    [null, '—'],
  ])('hit rate %s: %s', (rate, text) => {
    expect(hitRateText(rate)).toBe(text);
  });

  it('counts hits, misses and pushes', () => {
    expect(hitRateCounts({ rate: 0.6, hit: 6, miss: 4, push: 2 })).toBe('中 6 / 失 4 / 走 2（走盘不计）');
  });
});
