// The avatar upload. The command bridge carries JSON only, so the file goes to the host as
// Base64 text and the host builds the multipart form.

import { getAccessToken } from './account';
import { invokeCommand } from './bridge';
import type { HostReply } from './retry-after';

const DEFAULT_FILENAME = 'avatar.png';
const DEFAULT_MIME = 'image/png';
// btoa takes a binary string; building it in pieces keeps large files off the call stack.
const CHUNK_BYTES = 0x8000;

/** Uploads the image; resolves with the new avatar address (empty when the platform gave none). */
export async function uploadAvatar(file: Blob & { name?: string }): Promise<string> {
  const token = await getAccessToken();
  const bytes = new Uint8Array(await file.arrayBuffer());
  // Without a token the bridge refuses the call (the argument is required); that refusal is the error.
  const reply = await invokeCommand<HostReply>('upload_avatar', {
    bytesBase64: toBase64(bytes),
    filename: file.name || DEFAULT_FILENAME,
    mime: file.type || DEFAULT_MIME,
    token,
  });
  let envelope: { code?: unknown; message?: unknown; data?: { avatarUrl?: unknown } | null } | null;
  try {
    envelope = JSON.parse(reply.body);
  } catch {
    throw new Error(`HTTP ${reply.status}：非 JSON 响应`);
  }
  if (reply.status >= 400 || envelope?.code !== 0) {
    const message = typeof envelope?.message === 'string' && envelope.message !== '' ? envelope.message : '';
    throw new Error(message || `HTTP ${reply.status}`);
  }
  const url = envelope.data?.avatarUrl;
  return typeof url === 'string' ? url : '';
}

export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let start = 0; start < bytes.length; start += CHUNK_BYTES) {
    binary += String.fromCharCode(...bytes.subarray(start, start + CHUNK_BYTES));
  }
  return btoa(binary);
}
