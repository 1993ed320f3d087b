// The selfie segmentation model of @mediapipe/selfie_segmentation predates the vision
// library's image segmenter and carries no model metadata. The segmenter refuses a model
// with a float input unless the metadata says how pixels are scaled into it, so the page
// build adds that metadata to its copy of the model (the npm file itself is left as it is).
//
// A model is a FlatBuffer whose offsets all point forward. Rather than re-serialising it,
// the old bytes are kept whole behind a new front block (a shift by a multiple of 16, so
// every relative offset and every weight's alignment still hold) with a new root table
// that names the old sub-objects and brings a longer `buffers` list and a `metadata` list;
// the metadata buffer itself goes after the old bytes, where forward offsets reach it.

/** Field ids of the model schema's `Model` table. */
const MODEL_FIELDS = { version: 0, operatorCodes: 1, subgraphs: 2, description: 3, buffers: 4, metadataBuffer: 5, metadata: 6, signatureDefs: 7 };
const MODEL_FIELD_COUNT = 8;
/** `Buffer.offset`: set only in models with their weights outside the FlatBuffer, addressed from the file's start. */
const BUFFER_OFFSET_FIELD = 1;
/** The name the runtime looks the metadata buffer up by, and that buffer's file identifier. */
export const METADATA_NAME = 'TFLITE_METADATA';
export const METADATA_IDENTIFIER = 'M001';
const MODEL_IDENTIFIER = 'TFL3';
/** Union tags of the metadata schema. */
const PROCESS_UNIT_NORMALIZATION = 1;
const CONTENT_IMAGE_PROPERTIES = 2;
const COLOR_SPACE_RGB = 1;

export interface InputNormalisation {
  /** Per-channel (or one shared) values of the formula (pixel - mean) / std. */
  mean: number[];
  std: number[];
  /** The model's name in its metadata. */
  name: string;
}

// --- A FlatBuffer writer that lays every parent before its children ---------------------

type Node =
  | { kind: 'table'; fields: (Field | undefined)[] }
  | { kind: 'string'; text: string }
  | { kind: 'tables'; items: Node[] }
  | { kind: 'floats'; values: number[] };
type Field = { u8: number } | { u32: number } | { node: Node };

const table = (...fields: (Field | undefined)[]): Node => ({ kind: 'table', fields });
const text = (value: string): Field => ({ node: { kind: 'string', text: value } });
const tables = (...items: Node[]): Field => ({ node: { kind: 'tables', items } });
const floats = (values: number[]): Field => ({ node: { kind: 'floats', values } });

class ForwardWriter {
  private bytes: number[] = [];

  get length(): number {
    return this.bytes.length;
  }

  align(to: number): void {
    while (this.bytes.length % to) this.bytes.push(0);
  }

  u8(value: number): void {
    this.bytes.push(value & 0xff);
  }

  u16(value: number): void {
    this.u8(value);
    this.u8(value >>> 8);
  }

  u32(value: number): void {
    this.u16(value & 0xffff);
    this.u16(value >>> 16);
  }

  raw(data: Uint8Array | string): void {
    for (const b of typeof data === 'string' ? new TextEncoder().encode(data) : data) this.u8(b);
  }

  patch(at: number, value: number): void {
    for (let i = 0; i < 4; i++) this.bytes[at + i] = (value >>> (8 * i)) & 0xff;
  }

  /** Points the 4-byte offset slot at `slot` to `target`, which must lie after it. */
  link(slot: number, target: number): void {
    if (target <= slot) throw new Error('FlatBuffer offsets must point forward');
    this.patch(slot, target - slot);
  }

  /** A 4-byte slot to be linked later. */
  slot(): number {
    const at = this.length;
    this.u32(0);
    return at;
  }

  /**
   * A table's vtable and body, every present field in a 4-byte slot; answers the table's
   * position and the slot of each field (by id).
   */
  tableHead(present: boolean[]): { at: number; slots: Map<number, number> } {
    const ids = present.flatMap((is, id) => (is ? [id] : []));
    this.align(4);
    const vtable = this.length;
    this.u16(4 + 2 * present.length);
    this.u16(4 + 4 * ids.length);
    for (let id = 0; id < present.length; id++) this.u16(present[id] ? 4 + 4 * ids.indexOf(id) : 0);
    this.align(4);
    const at = this.length;
    this.u32(at - vtable);
    const slots = new Map<number, number>();
    for (const id of ids) slots.set(id, this.slot());
    return { at, slots };
  }

  node(node: Node): number {
    this.align(4);
    const at = this.length;
    switch (node.kind) {
      case 'string':
        this.u32(new TextEncoder().encode(node.text).length);
        this.raw(node.text);
        this.u8(0);
        return at;
      case 'floats': {
        this.u32(node.values.length);
        const f = new DataView(new ArrayBuffer(4));
        for (const value of node.values) {
          f.setFloat32(0, value, true);
          this.u32(f.getUint32(0, true));
        }
        return at;
      }
      case 'tables': {
        this.u32(node.items.length);
        const slots = node.items.map(() => this.slot());
        node.items.forEach((item, i) => this.link(slots[i]!, this.node(item)));
        return at;
      }
      case 'table': {
        const head = this.tableHead(node.fields.map((f) => f !== undefined));
        node.fields.forEach((field, id) => {
          if (!field) return;
          const slot = head.slots.get(id)!;
          if ('u8' in field) this.patch(slot, field.u8 & 0xff);
          else if ('u32' in field) this.patch(slot, field.u32);
        });
        node.fields.forEach((field, id) => {
          if (field && 'node' in field) this.link(head.slots.get(id)!, this.node(field.node));
        });
        return head.at;
      }
    }
  }

  finish(): Uint8Array {
    return Uint8Array.from(this.bytes);
  }
}

/** The metadata FlatBuffer: one subgraph, its image input scaled by the given normalisation. */
export function normalisationMetadata(options: InputNormalisation): Uint8Array {
  if (options.mean.length !== options.std.length || options.mean.length === 0) throw new Error('mean and std need one value each per channel');
  if (options.std.some((s) => !(s > 0))) throw new Error('std must be positive');
  const processUnit = table({ u8: PROCESS_UNIT_NORMALIZATION }, { node: table(floats(options.mean), floats(options.std)) });
  const imageContent = table({ u8: CONTENT_IMAGE_PROPERTIES }, { node: table({ u8: COLOR_SPACE_RGB }) });
  const input = table(text('image'), text('RGB picture'), undefined, { node: imageContent }, tables(processUnit));
  const output = table(text('segmentation'), text('Person confidence per pixel'));
  const subgraph = table(text('image_segmenter'), undefined, tables(input), tables(output));
  // min_parser_version: the oldest metadata parser that understands every field used here.
  const metadata = table(text(options.name), undefined, undefined, tables(subgraph), undefined, undefined, undefined, text('1.0.0'));

  const writer = new ForwardWriter();
  const root = writer.slot();
  writer.raw(METADATA_IDENTIFIER);
  writer.link(root, writer.node(metadata));
  return writer.finish();
}

// --- Reading the model ------------------------------------------------------------------

class Reader {
  private view: DataView;
  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }
  u32(at: number): number {
    this.inside(at, 4);
    return this.view.getUint32(at, true);
  }
  i32(at: number): number {
    this.inside(at, 4);
    return this.view.getInt32(at, true);
  }
  u16(at: number): number {
    this.inside(at, 2);
    return this.view.getUint16(at, true);
  }
  inside(at: number, size: number): void {
    if (at < 0 || at + size > this.bytes.length) throw new Error('the model file is cut short or damaged');
  }
  /** The target of the offset stored at `at`. */
  deref(at: number): number {
    return at + this.u32(at);
  }
  /** Positions of a table's fields by id (0 where absent). */
  fields(tableAt: number): number[] {
    const vtable = tableAt - this.i32(tableAt);
    const size = this.u16(vtable);
    const out: number[] = [];
    for (let id = 0; 4 + 2 * id < size; id++) {
      const offset = this.u16(vtable + 4 + 2 * id);
      out.push(offset ? tableAt + offset : 0);
    }
    return out;
  }
  /** The positions of a vector's offset elements. */
  vector(at: number): number[] {
    const start = this.deref(at);
    const count = this.u32(start);
    this.inside(start + 4, 4 * count);
    return Array.from({ length: count }, (_, i) => start + 4 + 4 * i);
  }
  string(at: number): string {
    const start = this.deref(at);
    const length = this.u32(start);
    this.inside(start + 4, length);
    return new TextDecoder().decode(this.bytes.subarray(start + 4, start + 4 + length));
  }
}

/**
 * The model with `options` as its input's normalisation metadata. A model that already has
 * model metadata comes back unchanged; one whose layout cannot be kept whole is refused.
 */
export function withInputNormalisation(model: Uint8Array, options: InputNormalisation): Uint8Array {
  const reader = new Reader(model);
  if (model.length < 8 || new TextDecoder().decode(model.subarray(4, 8)) !== MODEL_IDENTIFIER) throw new Error('not a TensorFlow Lite model');
  const root = reader.u32(0);
  const fields = reader.fields(root);
  if (fields.length > MODEL_FIELD_COUNT && fields.slice(MODEL_FIELD_COUNT).some(Boolean)) throw new Error('the model has fields this build does not know');
  const field = (id: number) => fields[id] ?? 0;

  const oldMetadata = field(MODEL_FIELDS.metadata) ? reader.vector(field(MODEL_FIELDS.metadata)) : [];
  for (const entry of oldMetadata) {
    const name = reader.fields(reader.deref(entry))[0];
    if (name && reader.string(name) === METADATA_NAME) return model;
  }
  const oldBuffers = field(MODEL_FIELDS.buffers) ? reader.vector(field(MODEL_FIELDS.buffers)) : [];
  for (const entry of oldBuffers) {
    // Weights outside the FlatBuffer are addressed from the file's start, which moves here.
    const offset = reader.fields(reader.deref(entry))[BUFFER_OFFSET_FIELD];
    if (offset && reader.u32(offset) > 1) throw new Error('the model keeps weights outside its FlatBuffer');
  }

  // Front block: the file header, the new root table, its buffers and metadata lists.
  const front = new ForwardWriter();
  const rootSlot = front.slot();
  front.raw(MODEL_IDENTIFIER);
  const present = Array.from({ length: MODEL_FIELD_COUNT }, (_, id) => id === MODEL_FIELDS.buffers || id === MODEL_FIELDS.metadata || field(id) !== 0);
  const head = front.tableHead(present);
  front.link(rootSlot, head.at);
  if (field(MODEL_FIELDS.version)) front.patch(head.slots.get(MODEL_FIELDS.version)!, reader.u32(field(MODEL_FIELDS.version)));
  front.align(4);
  const buffersList = front.length;
  front.u32(oldBuffers.length + 1);
  const bufferSlots = Array.from({ length: oldBuffers.length + 1 }, () => front.slot());
  const metadataList = front.length;
  front.u32(oldMetadata.length + 1);
  const metadataSlots = Array.from({ length: oldMetadata.length + 1 }, () => front.slot());
  front.align(16);
  const shift = front.length;
  const moved = (at: number) => shift + at;

  // Back block after the old bytes: the metadata entry, its buffer, and the buffer's bytes.
  const base = shift + model.length + ((16 - (model.length % 16)) % 16);
  const back = new ForwardWriter();
  const bufferIndex = oldBuffers.length;
  const entry = back.node(table(text(METADATA_NAME), { u32: bufferIndex }));
  const bufferHead = back.tableHead([true]);
  // The data vector's bytes start 16-aligned, as the writers of the model schema lay them.
  while ((base + back.length + 4) % 16) back.u8(0);
  const data = back.length;
  const metadata = normalisationMetadata(options);
  back.u32(metadata.length);
  back.raw(metadata);
  back.link(bufferHead.slots.get(0)!, data);

  // Old references now point into the shifted old bytes, new ones into the back block.
  for (const [key, id] of Object.entries(MODEL_FIELDS)) {
    if (key === 'version' || id === MODEL_FIELDS.buffers || id === MODEL_FIELDS.metadata || !field(id)) continue;
    front.link(head.slots.get(id)!, moved(reader.deref(field(id))));
  }
  front.link(head.slots.get(MODEL_FIELDS.buffers)!, buffersList);
  front.link(head.slots.get(MODEL_FIELDS.metadata)!, metadataList);
  oldBuffers.forEach((at, i) => front.link(bufferSlots[i]!, moved(reader.deref(at))));
  front.link(bufferSlots[bufferIndex]!, base + bufferHead.at);
  oldMetadata.forEach((at, i) => front.link(metadataSlots[i]!, moved(reader.deref(at))));
  front.link(metadataSlots[oldMetadata.length]!, base + entry);

  const out = new Uint8Array(base + back.length);
  out.set(front.finish(), 0);
  out.set(model, shift);
  out.set(back.finish(), base);
  return out;
}

/** The selfie segmentation model's input: RGB pixels scaled from 0…255 into 0…1. */
export const SELFIE_INPUT: InputNormalisation = { mean: [0], std: [255], name: 'Selfie segmentation' };
