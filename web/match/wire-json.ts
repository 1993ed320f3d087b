// Reading what arrives over the live sockets: texts that may or may not be JSON, and values
// that may or may not be the objects they claim to be.

const NOT_JSON = Symbol('not JSON');

/** The parsed value, or NOT_JSON when the text does not parse. */
export function parseWireText(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return NOT_JSON;
  }
}

export function isNotJson(value: unknown): value is typeof NOT_JSON {
  return value === NOT_JSON;
}

/** A JSON object: not null, not an array. */
export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
