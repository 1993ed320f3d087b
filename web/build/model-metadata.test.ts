// The model metadata the page build adds, read back with a reader of its own: the new root
// must reach the old graph and weights unchanged and a metadata buffer the vision library
// can parse. Whether the library then runs the model is the browser test's part.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { SELFIE_INPUT, withInputNormalisation, type InputNormalisation } from './model-metadata';

const packageFile = (name: string) =>
  new Uint8Array(readFileSync(fileURLToPath(new URL(`../node_modules/@mediapipe/selfie_segmentation/${name}`, `file://${import.meta.dirname}/`))));

/** A small FlatBuffer reader: tables by field id, vectors, strings and floats. */
function flat(bytes: Uint8Array) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const ref = (at: number) => at + view.getUint32(at, true);
  const field = (tableAt: number, id: number): number => {
    const vtable = tableAt - view.getInt32(tableAt, true);
    if (4 + 2 * id >= view.getUint16(vtable, true)) return 0;
    const offset = view.getUint16(vtable + 4 + 2 * id, true);
    return offset ? tableAt + offset : 0;
  };
  const api = {
    root: () => view.getUint32(0, true),
    identifier: () => new TextDecoder().decode(bytes.subarray(4, 8)),
    field,
    table: (tableAt: number, id: number) => ref(field(tableAt, id)),
    tables: (tableAt: number, id: number) => {
      const start = ref(field(tableAt, id));
      return Array.from({ length: view.getUint32(start, true) }, (_, i) => ref(start + 4 + 4 * i));
    },
    bytes: (tableAt: number, id: number) => {
      const start = ref(field(tableAt, id));
      return bytes.subarray(start + 4, start + 4 + view.getUint32(start, true));
    },
    string: (tableAt: number, id: number) => new TextDecoder().decode(api.bytes(tableAt, id)),
    floats: (tableAt: number, id: number) => {
      const start = ref(field(tableAt, id));
      return Array.from({ length: view.getUint32(start, true) }, (_, i) => view.getFloat32(start + 4 + 4 * i, true));
    },
    ints: (tableAt: number, id: number) => {
      const start = ref(field(tableAt, id));
      return Array.from({ length: view.getUint32(start, true) }, (_, i) => view.getInt32(start + 4 + 4 * i, true));
    },
    u8: (tableAt: number, id: number) => (field(tableAt, id) ? bytes[field(tableAt, id)]! : 0),
    u32: (tableAt: number, id: number) => (field(tableAt, id) ? view.getUint32(field(tableAt, id), true) : 0),
  };
  return api;
}

/** What a model says about itself through its root: enough to tell two models apart. */
function modelFacts(bytes: Uint8Array) {
  const m = flat(bytes);
  const root = m.root();
  const subgraph = m.tables(root, 2)[0]!;
  const tensors = m.tables(subgraph, 0);
  const shape = (index: number) => m.ints(tensors[index]!, 0);
  return {
    identifier: m.identifier(),
    version: m.u32(root, 0),
    description: m.string(root, 3),
    operatorCodes: m.tables(root, 1).map((code) => [m.u8(code, 0), m.u32(code, 3)]),
    tensorNames: tensors.map((tensor) => m.string(tensor, 3)),
    inputShapes: m.ints(subgraph, 1).map(shape),
    outputShapes: m.ints(subgraph, 2).map(shape),
    operators: m.tables(subgraph, 3).length,
    metadataBuffer: m.field(root, 5) ? m.ints(root, 5) : [],
  };
}

function buffersOf(bytes: Uint8Array) {
  const m = flat(bytes);
  return m.tables(m.root(), 4).map((buffer) => ({ at: m.field(buffer, 0) ? m.bytes(buffer, 0).byteOffset : -1, data: m.field(buffer, 0) ? m.bytes(buffer, 0) : new Uint8Array() }));
}

/** The normalisation and names the added metadata gives, read through the model's metadata list. */
function addedMetadata(bytes: Uint8Array) {
  const m = flat(bytes);
  const root = m.root();
  const entries = m.tables(root, 6).map((entry) => ({ name: m.string(entry, 0), buffer: m.u32(entry, 1) }));
  const entry = entries.find((e) => e.name === 'TFLITE_METADATA')!;
  const data = m.bytes(m.tables(root, 4)[entry.buffer]!, 0);
  const md = flat(new Uint8Array(data));
  const meta = md.root();
  const subgraphs = md.tables(meta, 3);
  const input = md.tables(subgraphs[0]!, 2)[0]!;
  const unit = md.tables(input, 4)[0]!;
  const options = md.table(unit, 1);
  const content = md.table(input, 3);
  return {
    entries: entries.map((e) => e.name),
    dataAlignedTo16: data.byteOffset % 16 === 0,
    identifier: md.identifier(),
    name: md.string(meta, 0),
    minParserVersion: md.string(meta, 7),
    subgraphs: subgraphs.length,
    inputs: md.tables(subgraphs[0]!, 2).length,
    outputs: md.tables(subgraphs[0]!, 3).length,
    unitType: md.u8(unit, 0),
    mean: md.floats(options, 0),
    std: md.floats(options, 1),
    contentType: md.u8(content, 0),
    colorSpace: md.u8(md.table(content, 1), 0),
  };
}

describe('model input normalisation metadata', () => {
  // The second model carries per-channel values only to show they are written as given.
  const cases: { file: string; options: InputNormalisation; input: number[] }[] = [
    { file: 'selfie_segmentation.tflite', options: SELFIE_INPUT, input: [1, 256, 256, 3] },
    { file: 'selfie_segmentation_landscape.tflite', options: { mean: [127.5, 127.5, 127.5], std: [127.5, 127.5, 127.5], name: 'per-channel values' }, input: [1, 144, 256, 3] },
  ];

  it.each(cases)('$file: the old graph and weights stay whole and the metadata parses', ({ file, options, input }) => {
    const model = packageFile(file);
    const out = withInputNormalisation(model, options);

    const before = modelFacts(model);
    expect(before.metadataBuffer.length).toBeGreaterThan(0);
    expect(modelFacts(out)).toEqual(before);
    expect(before.inputShapes).toEqual([input]);

    // Every old buffer reads the same bytes at the same alignment, and one more is added.
    const oldBuffers = buffersOf(model);
    const newBuffers = buffersOf(out);
    expect(newBuffers).toHaveLength(oldBuffers.length + 1);
    oldBuffers.forEach((buffer, i) => {
      expect(Buffer.compare(newBuffers[i]!.data, buffer.data), `buffer ${i}`).toBe(0);
      if (buffer.at >= 0) expect((newBuffers[i]!.at - buffer.at) % 16).toBe(0);
    });

    expect(addedMetadata(out)).toEqual({
      entries: ['TFLITE_METADATA'],
      dataAlignedTo16: true,
      identifier: 'M001',
      name: options.name,
      minParserVersion: '1.0.0',
      subgraphs: 1,
      inputs: 1,
      outputs: 1,
      unitType: 1,
      mean: options.mean,
      std: options.std,
      contentType: 2,
      colorSpace: 1,
    });
  });

  it('leaves a model that already has metadata as it is', () => {
    const once = withInputNormalisation(packageFile('selfie_segmentation.tflite'), SELFIE_INPUT);
    expect(withInputNormalisation(once, { ...SELFIE_INPUT, std: [1] })).toBe(once);
  });

  it.each([
    ['a file that is not a model', new TextEncoder().encode('not a model at all'), /not a TensorFlow Lite model/],
    ['a model cut short', packageFile('selfie_segmentation.tflite').subarray(0, 4096), /cut short or damaged/],
  ])('refuses %s', (_, bytes, message) => {
    expect(() => withInputNormalisation(bytes, SELFIE_INPUT)).toThrow(message);
  });

  it.each([
    [{ mean: [0, 0], std: [255] }],
    [{ mean: [0], std: [0] }],
    [{ mean: [], std: [] }],
  ])('refuses normalisation %j', (values) => {
    expect(() => withInputNormalisation(packageFile('selfie_segmentation.tflite'), { ...values, name: 'x' })).toThrow();
  });
});
