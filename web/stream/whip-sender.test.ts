import { describe, expect, it } from 'vitest';
import { cappedSendParameters } from './whip-sender';

describe('WHIP video bit-rate cap', () => {
  it.each([
    ['no encodings field', {}, [{ maxBitrate: 1_500_000 }]],
    ['an empty list', { encodings: [] }, [{ maxBitrate: 1_500_000 }]],
    ['an existing entry keeps its fields', { encodings: [{ active: true, maxBitrate: 4_000_000 }] }, [{ active: true, maxBitrate: 1_500_000 }]],
    ['only the first of several', { encodings: [{ rid: 'h' }, { rid: 'l', maxBitrate: 300_000 }] }, [{ rid: 'h', maxBitrate: 1_500_000 }, { rid: 'l', maxBitrate: 300_000 }]],
  ])('%s', (_name, parameters: { encodings?: RTCRtpEncodingParameters[] }, encodings) => {
    const before = JSON.stringify(parameters);
    const capped = cappedSendParameters({ ...parameters, transactionId: 't1' });
    expect(capped).toEqual({ transactionId: 't1', encodings });
    expect(JSON.stringify(parameters)).toBe(before);
  });
});
