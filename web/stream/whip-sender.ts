// The WHIP video sender's bit-rate cap: 1.5 Mbit/s keeps a home uplink clear for the sound
// and the retransmissions. An engine that reports no encodings yet still takes the cap
// through a new first entry; other entries and fields pass through untouched.

export const WHIP_VIDEO_MAX_BITRATE = 1_500_000;

export function cappedSendParameters<P extends { encodings?: RTCRtpEncodingParameters[] }>(parameters: P, maxBitrate = WHIP_VIDEO_MAX_BITRATE): P {
  const encodings = parameters.encodings && parameters.encodings.length > 0 ? [...parameters.encodings] : [{}];
  encodings[0] = { ...encodings[0], maxBitrate };
  return { ...parameters, encodings };
}
