import { describe, expect, it, vi } from 'vitest';
import { RecordingSpeech, RecordingUtterance } from './audio-doubles';
import { speak } from './speech';

describe('speak', () => {
  it.each([
    ['a Mandarin voice is chosen', [{ lang: 'en-US', name: 'en' }, { lang: 'zh-TW', name: 'tw' }, { lang: 'zh_CN', name: 'cn' }], 'cn'],
    ['without a Mandarin voice the engine chooses by language', [{ lang: 'en-US', name: 'en' }, { lang: 'zh-HK', name: 'hk' }], null],
    ['no voices listed yet', [], null],
  ])('speaks in zh-CN at rate 1.05: %s', (_name, voices, voice) => {
    const speech = new RecordingSpeech(voices);
    vi.stubGlobal('speechSynthesis', speech);
    vi.stubGlobal('SpeechSynthesisUtterance', RecordingUtterance);
    expect(speak('进球！主队得分，比分 1 比 0')).toBe(true);
    expect(speech.spoken).toEqual([{ text: '进球！主队得分，比分 1 比 0', lang: 'zh-CN', rate: 1.05, voice }]);
  });

  it.each([
    ['no speech synthesis', () => {}],
    ['a synthesis without utterances', () => vi.stubGlobal('speechSynthesis', new RecordingSpeech())],
    ['a synthesis that throws', () => {
      vi.stubGlobal('speechSynthesis', { getVoices: () => [], speak: () => { throw new Error('no audio device'); } });
      vi.stubGlobal('SpeechSynthesisUtterance', RecordingUtterance);
    }],
  ])('%s says nothing and reports false', (_name, install) => {
    install();
    expect(speak('进球！')).toBe(false);
  });

  it('an empty text is not spoken', () => {
    const speech = new RecordingSpeech();
    vi.stubGlobal('speechSynthesis', speech);
    vi.stubGlobal('SpeechSynthesisUtterance', RecordingUtterance);
    expect(speak('  ')).toBe(false);
    expect(speech.spoken).toEqual([]);
  });
});
