// The selfie segmentation model of @mediapipe/selfie_segmentation predates the vision
// library's image segmenter, which refuses a model with a float input unless the model says
// how to scale pixels into it. This adds that one piece of model metadata at build time:
// pixels divide by 255 (mean 0, std 255), the range the model was trained on. Nothing else
// in the model changes; the original tensors, graph and buffers are kept byte for byte.
//
// The model is a FlatBuffer. A new root table is put in front of the old bytes (shifted
// whole by a multiple of 16, so every relative offset and every buffer's alignment holds),
// and the metadata buffer is appended at the end, where the new root's forward offsets
// can reach it.

type Field =
  | { id: number; u8: number }
  | { id: number; u32: number }
  | { id: number; child: Node };
type Node =
  | { table: Field[] }
  | { text: string }
  | { tables: Node[] }
  | { floats: number[] };

/** Writes FlatBuffers front to back: each parent first, its children after it (offsets point forward). */
class Writer {
  bytes: number[] = [];
  get pos(): number {
    return this.bytes.length;
  }
  pad(to: number): void {
    while (this.bytes.length % to) this.bytes.push(0);
  }
  u8(value: number): void {
    this.bytes.push(value & 0xff);
  }
  u16(value: number): void {
    this.u8(value);
    this.u8(value >> 8);
  }
  u32(value: number): void {
    for (let i = 0; i < 4; i++) this.u8(value >>> (8 * i));
  }
  f32(value: number): void {
    const view = new DataView(new ArrayBuffer(4));
    view.setFloat32(0, value, true);
    for (let i = 0; i < 4; i++) this.u8(view.getUint8(i));
  }
  setU32(at: number, value: number): void {
    for (let i = 0; i < 4; i++) this.bytes[at + i] = (value >>> (8 * i)) & 0xff;
  }
  /** Writes a node and answers its position (where offsets to it point). */
  node(node: Node): number {
    this.pad(4);
    if ('text' in node) {
      const at = this.pos;
      const bytes = new TextEncoder().encode(node.text);
      this.u32(bytes.length);
      bytes.forEach((b) => this.u8(b));
      this.u8(0);
      return at;
    }
    if ('floats' in node) {
      const at = this.pos;
      this.u32(node.floats.length);
      node.floats.forEach((f) => this.f32(f));
      return at;
    }
    if ('tables' in node) {
      const at = this.pos;
      this.u32(node.tables.length);
      const slots = node.tables.map(() => {
        const slot = this.pos;
        this.u32(0);
        return slot;
      });
      node.tables.forEach((child, i) => this.link(slots[i]!, this.node(child)));
      return at;
    }
    // Table: its vtable first, then the table with every field in a 4-byte slot.
    const fields = node.table;
    const slots = Math.max(...fields.map((f) => f.id)) + 1;
    const vtable = this.pos;
    this.u16(4 + 2 * slots);
    this.u16(4 + 4 * fields.length);
    for (let id = 0; id < slots; id++) {
      const index = fields.findIndex((f) => f.id === id);
      this.u16(index < 0 ? 0 : 4 + 4 * index);
    }
    this.pad(4);
    const at = this.pos;
    this.u32(at - vtable);
    const pending: [number, Node][] = [];
    for (const field of fields) {
      if ('u8' in field) this.u32(field.u8);
      else if ('u32' in field) this.u32(field.u32);
      else {
        pending.push([this.pos, field.child]);
        this.u32(0);
      }
    }
    for (const [slot, child] of pending) this.link(slot, this.node(child));
    return at;
  }
  link(slot: number, target: number): void {
    this.setU32(slot, target - slot);
  }
}

const NORMALIZATION_OPTIONS = 1;

/** The metadata buffer: one subgraph, its input scaled by 1/255, its output named. */
export function selfieMetadata(): Uint8Array {
  const metadata: Node = {
    table: [
      { id: 0, child: { text: 'Selfie segmentation' } },
      {
        id: 3,
        child: {
          tables: [
            {
              table: [
                {
                  id: 2,
                  child: {
                    tables: [
                      {
                        table: [
                          { id: 0, child: { text: 'image' } },
                          {
                            id: 4,
                            child: {
                              tables: [
                                {
                                  table: [
                                    { id: 0, u8: NORMALIZATION_OPTIONS },
                                    { id: 1, child: { table: [{ id: 0, child: { floats: [0] } }, { id: 1, child: { floats: [255] } }] } },
                                  ],
                                },
                              ],
                            },
                          },
                        ],
                      },
                    ],
                  },
                },
                { id: 3, child: { tables: [{ table: [{ id: 0, child: { text: 'segmentation' } }] }] } },
              ],
            },
          ],
        },
      },
      { id: 7, child: { text: '1.0.0' } },
    ],
  };
  const writer = new Writer();
  writer.u32(0);
  'M001'.split('').forEach((c) => writer.u8(c.charCodeAt(0)));
  writer.setU32(0, writer.node(metadata));
  return Uint8Array.from(writer.bytes);
}

function u32(bytes: Uint8Array, at: number): number {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(at, true);
}
function u16(bytes: Uint8Array, at: number): number {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint16(at, true);
}

/** The model with normalisation metadata added, or unchanged when it already has metadata. */
export function withNormalisationMetadata(model: Uint8Array): Uint8Array {
  const root = u32(model, 0);
  const vtable = root - new DataView(model.buffer, model.byteOffset).getInt32(root, true);
  const slots = (u16(model, vtable) - 4) / 2;
  const fieldAt = (id: number) => (id < slots ? u16(model, vtable + 4 + 2 * id) : 0);
  if (fieldAt(6)) return model;
  const buffersAt = root + fieldAt(4);
  const buffers = buffersAt + u32(model, buffersAt);
  const bufferCount = u32(model, buffers);
  const metadata = selfieMetadata();

  // Front block: header, new root table, new buffer and metadata vectors.
  const front = new Writer();
  front.u32(0);
  'TFL3'.split('').forEach((c) => front.u8(c.charCodeAt(0)));
  const keep = [0, 1, 2, 3, 5].filter((id) => fieldAt(id));
  const ids = [...keep, 4, 6].sort((a, b) => a - b);
  const vt = front.pos;
  front.u16(4 + 2 * 7);
  front.u16(4 + 4 * ids.length);
  for (let id = 0; id < 7; id++) front.u16(ids.includes(id) ? 4 + 4 * ids.indexOf(id) : 0);
  front.pad(4);
  const table = front.pos;
  front.setU32(0, table);
  front.u32(table - vt);
  const slotOf = new Map<number, number>();
  for (const id of ids) {
    slotOf.set(id, front.pos);
    front.u32(id === 0 ? u32(model, root + fieldAt(0)) : 0);
  }
  const buffersVector = front.pos;
  front.u32(bufferCount + 1);
  const bufferSlots = Array.from({ length: bufferCount + 1 }, () => {
    const slot = front.pos;
    front.u32(0);
    return slot;
  });
  const metadataVector = front.pos;
  front.u32(1);
  const metadataSlot = front.pos;
  front.u32(0);
  front.pad(16);
  const shift = front.pos;

  // Back block, after the old bytes: the metadata table, its buffer and the buffer's bytes.
  const back = new Writer();
  const base = shift + model.length + ((16 - (model.length % 16)) % 16);
  const bufferIndex = bufferCount;
  const metadataTable = back.node({ table: [{ id: 0, child: { text: 'TFLITE_METADATA' } }, { id: 1, u32: bufferIndex }] });
  const bufferTable = back.node({ table: [{ id: 0, u32: 0 }] });
  while ((back.pos + 4) % 16) back.u8(0);
  const dataVector = back.pos;
  back.u32(metadata.length);
  metadata.forEach((b) => back.u8(b));
  back.setU32(bufferTable + 4, dataVector - (bufferTable + 4));

  // Old offsets of the root point into the shifted old bytes; new ones into the blocks.
  for (const id of keep) if (id !== 0) front.setU32(slotOf.get(id)!, shift + root + fieldAt(id) + u32(model, root + fieldAt(id)) - slotOf.get(id)!);
  front.setU32(slotOf.get(4)!, buffersVector - slotOf.get(4)!);
  front.setU32(slotOf.get(6)!, metadataVector - slotOf.get(6)!);
  for (let i = 0; i < bufferCount; i++) {
    const old = buffers + 4 + 4 * i;
    front.setU32(bufferSlots[i]!, shift + old + u32(model, old) - bufferSlots[i]!);
  }
  front.setU32(bufferSlots[bufferCount]!, base + bufferTable - bufferSlots[bufferCount]!);
  front.setU32(metadataSlot, base + metadataTable - metadataSlot);

  const out = new Uint8Array(base + back.pos);
  out.set(front.bytes, 0);
  out.set(model, shift);
  out.set(back.bytes, base);
  return out;
}
