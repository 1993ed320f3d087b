import { describe, expect, it } from 'vitest';
import { chooseRelayRecording, type RecordingAbilities } from './relay-recorder';

const chromium: RecordingAbilities = { mediaRecorder: true, mediaRecorderWebm: true, videoEncoderVp8: true, audioEncoderOpus: true };
// The desktop window: a MediaRecorder that refuses to record, WebCodecs that work.
const webkitgtk: RecordingAbilities = { mediaRecorder: true, mediaRecorderWebm: false, videoEncoderVp8: true, audioEncoderOpus: true };
const everyType = () => true;
const plainWebmOnly = (type: string) => type === 'video/webm';
const noType = () => false;

describe('how the relay records', () => {
  it.each([
    ['Chromium with sound', chromium, true, everyType, { kind: 'media-recorder', format: { mimeType: 'video/webm;codecs=vp8,opus', audio: true } }],
    ['Chromium without sound', chromium, false, everyType, { kind: 'media-recorder', format: { mimeType: 'video/webm;codecs=vp8', audio: false } }],
    ['a recorder taking plain WebM only', chromium, true, plainWebmOnly, { kind: 'media-recorder', format: { mimeType: 'video/webm', audio: true } }],
    ['the desktop window with sound', webkitgtk, true, everyType, { kind: 'webcodecs', audio: true }],
    ['the desktop window without sound', webkitgtk, false, everyType, { kind: 'webcodecs', audio: false }],
    ['VP8 but no Opus: picture only', { ...webkitgtk, audioEncoderOpus: false }, true, everyType, { kind: 'webcodecs', audio: false }],
    ['a recorder said to record but taking no type', chromium, true, noType, { kind: 'webcodecs', audio: true }],
    ['no MediaRecorder at all, VP8 encodes', { ...webkitgtk, mediaRecorder: false }, true, noType, { kind: 'webcodecs', audio: true }],
    ['a MediaRecorder without WebM, no VP8', { ...webkitgtk, videoEncoderVp8: false }, true, noType, { kind: 'none', reason: '当前环境不支持 webm 录制' }],
    ['no way to record', { mediaRecorder: false, mediaRecorderWebm: false, videoEncoderVp8: false, audioEncoderOpus: true }, true, noType, { kind: 'none', reason: '当前环境不支持 MediaRecorder' }],
  ] as const)('%s', (_name, abilities, sound, isTypeSupported, expected) => {
    expect(chooseRelayRecording(abilities, sound, isTypeSupported)).toEqual(expected);
  });
});
