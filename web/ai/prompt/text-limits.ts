// Cutting texts: by characters, where a cut through a surrogate pair would leave half a
// character in a prompt or a stored template; and the slash an address may end with.

/** The first `count` characters (code points) of `text`. */
export function firstChars(text: string, count: number): string {
  if (text.length <= count) return text;
  let end = 0;
  let seen = 0;
  while (end < text.length && seen < count) {
    const code = text.codePointAt(end)!;
    end += code > 0xffff ? 2 : 1;
    seen += 1;
  }
  return text.slice(0, end);
}

/** `address` without one trailing "/". */
export function withoutTrailingSlash(address: string): string {
  return address.endsWith('/') ? address.slice(0, -1) : address;
}
