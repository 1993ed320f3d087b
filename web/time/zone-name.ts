// A zone name is usable when the runtime can build a date formatter for it. The answer is
// kept per name: formatting asks for every row, and a refused name costs a thrown error.

const validity = new Map<string, boolean>();

export function isValidZone(zone: unknown): zone is string {
  if (typeof zone !== 'string' || zone === '') return false;
  let known = validity.get(zone);
  if (known === undefined) {
    known = runtimeAccepts(zone);
    validity.set(zone, known);
  }
  return known;
}

function runtimeAccepts(zone: string): boolean {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}
