// Spoken alerts through the page's speech synthesis. Not every engine has it, and some have it
// without a Chinese voice, so it is feature-tested on every call and any failure simply means
// nothing was said: the tone and the banner still tell the user.

const LANGUAGE = 'zh-CN';
const RATE = 1.05;

/** Starts speaking `text` in Chinese; true when speech was started. */
export function speak(text: string): boolean {
  if (typeof text !== 'string' || text.trim() === '') return false;
  try {
    const scope = globalThis as {
      speechSynthesis?: SpeechSynthesis;
      SpeechSynthesisUtterance?: typeof SpeechSynthesisUtterance;
    };
    const synthesis = scope.speechSynthesis;
    const Utterance = scope.SpeechSynthesisUtterance;
    if (!synthesis || typeof synthesis.speak !== 'function' || typeof Utterance !== 'function') return false;
    const utterance = new Utterance(text);
    utterance.lang = LANGUAGE;
    utterance.rate = RATE;
    // Engines that do not map the language to a voice themselves read Chinese with an English
    // voice; pick a Chinese one when the engine lists it.
    const voice = chineseVoice(synthesis);
    if (voice) utterance.voice = voice;
    synthesis.speak(utterance);
    return true;
  } catch {
    return false;
  }
}

function chineseVoice(synthesis: SpeechSynthesis): SpeechSynthesisVoice | null {
  if (typeof synthesis.getVoices !== 'function') return null;
  // Mandarin only: a Cantonese or Taiwanese voice would read the sentence in another tongue,
  // and then the engine's own choice by language is the better one.
  const isMandarin = (voice: SpeechSynthesisVoice) => {
    const lang = String(voice.lang ?? '').replace('_', '-').toLowerCase();
    return lang.startsWith('zh-cn') || lang.startsWith('cmn');
  };
  return (synthesis.getVoices() ?? []).find(isMandarin) ?? null;
}
