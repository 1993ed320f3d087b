// H.264 first for WHIP: the media server forwards H.264 to RTMP without transcoding and
// cannot forward VP8 at all, so the offer should lead with H.264 wherever the engine has
// it. Where the transceiver cannot take codec preferences, the offer's m=video line is
// reordered instead. The codec actually chosen is read back from the SDP or the stats.

export type WhipCodec = 'h264' | 'vp8' | 'unknown';

interface CodecLike {
  mimeType: string;
}

function isH264(mimeType: string): boolean {
  return mimeType.toUpperCase() === 'VIDEO/H264';
}

/** All H.264 codecs first, then the rest, each group in its reported order. */
export function preferH264<C extends CodecLike>(codecs: readonly C[]): C[] {
  return [...codecs.filter((c) => isH264(c.mimeType)), ...codecs.filter((c) => !isH264(c.mimeType))];
}

interface VideoSection {
  lines: string[];
  mLine: number;
  end: number;
}

/** The SDP's lines (each keeping its "\r" when the text uses CRLF) and its first video section. */
function videoSection(sdp: string): VideoSection | null {
  const lines = sdp.split('\n');
  const mLine = lines.findIndex((l) => l.startsWith('m=video '));
  if (mLine < 0) return null;
  let end = lines.findIndex((l, i) => i > mLine && l.startsWith('m='));
  if (end < 0) end = lines.length;
  return { lines, mLine, end };
}

function splitEnding(line: string): [string, string] {
  return line.endsWith('\r') ? [line.slice(0, -1), '\r'] : [line, ''];
}

/** Codec name (upper case) of each payload type mapped in the video section. */
function rtpmaps(section: VideoSection): Map<string, string> {
  const names = new Map<string, string>();
  for (let i = section.mLine + 1; i < section.end; i += 1) {
    const [line] = splitEnding(section.lines[i]!);
    const match = /^a=rtpmap:(\d+) ([^/\s]+)/.exec(line);
    if (match) names.set(match[1]!, match[2]!.toUpperCase());
  }
  return names;
}

/**
 * The offer with every H.264 payload type of its m=video line moved in front (relative
 * order kept; the first three fields and the line ending unchanged). Offers without a
 * video line or without H.264 come back as they were.
 */
export function rewriteOfferForH264(sdp: string): string {
  const section = videoSection(sdp);
  if (!section) return sdp;
  const [line, ending] = splitEnding(section.lines[section.mLine]!);
  const fields = line.split(' ');
  if (fields.length <= 3) return sdp;
  const names = rtpmaps(section);
  const types = fields.slice(3);
  const h264 = types.filter((t) => names.get(t) === 'H264');
  if (h264.length === 0) return sdp;
  const rest = types.filter((t) => names.get(t) !== 'H264');
  const lines = [...section.lines];
  lines[section.mLine] = [...fields.slice(0, 3), ...h264, ...rest].join(' ') + ending;
  return lines.join('\n');
}

function codecName(name: string | undefined): WhipCodec {
  const upper = (name ?? '').toUpperCase();
  if (upper === 'H264') return 'h264';
  if (upper === 'VP8') return 'vp8';
  return 'unknown';
}

/** The codec of the first payload type of the m=video line ("unknown" without one). */
export function readVideoCodec(sdp: string | undefined | null): WhipCodec {
  if (!sdp) return 'unknown';
  const section = videoSection(sdp);
  if (!section) return 'unknown';
  const [line] = splitEnding(section.lines[section.mLine]!);
  const first = line.split(' ')[3];
  if (first === undefined) return 'unknown';
  return codecName(rtpmaps(section).get(first));
}

interface StatLike {
  id?: string;
  type: string;
  kind?: string;
  mediaType?: string;
  codecId?: string;
  mimeType?: string;
}

/**
 * The video codec being sent, from a stats report (its outbound video stream's codec
 * entry); "unknown" until the engine has one.
 */
export function codecFromStats(report: { forEach(cb: (stat: StatLike) => void): void }): WhipCodec {
  const byId = new Map<string, StatLike>();
  const outbound: StatLike[] = [];
  report.forEach((stat) => {
    if (stat.id !== undefined) byId.set(stat.id, stat);
    if (stat.type === 'outbound-rtp' && (stat.kind ?? stat.mediaType) === 'video') outbound.push(stat);
  });
  for (const stat of outbound) {
    const codec = stat.codecId === undefined ? undefined : byId.get(stat.codecId);
    const mime = codec?.mimeType;
    if (mime) return codecName(mime.split('/')[1]);
  }
  return 'unknown';
}
