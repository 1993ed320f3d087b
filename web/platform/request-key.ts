// Keys of the read cache and of reads in flight. The token takes part through a short
// fingerprint, so that one user's reads never answer another's and the key holds no secret.

/** djb2 over the UTF-16 code units, as an unsigned 32-bit number in base 36; "anon" without a token. */
export function tokenFingerprint(token: string | null | undefined): string {
  if (!token) return 'anon';
  let hash = 5381;
  for (let i = 0; i < token.length; i += 1) {
    hash = (Math.imul(hash, 33) + token.charCodeAt(i)) | 0;
  }
  return (hash >>> 0).toString(36);
}

export function requestKey(method: string, path: string, token: string | null | undefined): string {
  return `${method} ${path} ${tokenFingerprint(token)}`;
}
