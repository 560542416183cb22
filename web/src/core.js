// The WebAssembly core (vist.js + vist.wasm, built by scripts/web-build),
// for the page and for node: one module; a run of the dialogue at a time,
// each the same run as on a terminal, fed by a KeyQueue and a table lookup;
// and, at any time, runs on answers typed ahead (the form view), which
// never wait.

const encoder = new TextEncoder();

// A swept point's singles: the varied answer, the error, then Kвист and
// MO(n) for 4 then 3 players x responsible then half-responsible x
// contracts 7 to 10 (src/os/web/page.h).
const VALUES_PER_POINT = 2 + 2 * 2 * 4 * 2;

// Where a figure of a swept point stands among its figures.
export function sweepFigure({ players, whist, contract, figure }) {
  const pass = players === 4 ? 0 : 1;
  const kind = whist === 'responsible' ? 0 : 1;
  return ((pass * 2 + kind) * 4 + (contract - 7)) * 2 + (figure === 'k_whist' ? 0 : 1);
}

// `createVist`: the factory vist.js defines. `moduleOptions` go to it
// (node passes `wasmBinary`, read from disk).
export async function loadCore(createVist, moduleOptions = {}) {
  let current = null; // the hooks of the run the module is in now
  let checked = null; // the findings of the last table check
  let sweptNow = null; // the outcome of the last sweep
  const page = {
    waitKeys: () => current.keys.wait(),
    takeKeys: (into) => current.keys.take(into),
    dropKeys: () => current.keys.drop(),
    takeBreak: () => current.keys.takeBreak(),
    show: (terminalBytes, text, answers) => {
      current.text = text;
      if (current.onScreen) current.onScreen(terminalBytes, text, answers);
    },
    fileSize: (name) => {
      const bytes = current.files(name);
      return bytes ? bytes.length : -1;
    },
    readFile: (name, into) => {
      into.set(current.files(name).subarray(0, into.length));
    },
    swept: (values, status, text) => {
      sweptNow = { values, status, text };
    },
    tableChecked: (words, record, fault) => {
      checked = { words, record, fault };
    },
    runEnded: (how, explanation, record) => {
      current.how = how;
      current.explanation = explanation;
      current.record = record;
    },
  };
  const module = await createVist({
    print: () => {},
    printErr: (text) => console.error(text),
    ...moduleOptions,
    page,
  });

  let busy = false;
  return {
    // One run. `keys`: a KeyQueue; `files(name)`: the bytes of the table
    // file `name` (in capitals) or undefined; `onScreen(bytes, text,
    // answers)`: the ECMA-48 bytes that bring a terminal up to date, the
    // screen's text, and the count of answer lines taken so far.
    // Resolves with { how, explanation, text, record } when the run is over;
    // `record` is the text of the run's JSON document.
    async run({ keys, files, onScreen }) {
      if (busy) throw new Error('vist: a run is under way');
      busy = true;
      const run = { keys, files, onScreen, text: '', how: '', explanation: '', record: '' };
      current = run;
      try {
        await module.ccall('vist_page_run', 'number', [], [], { async: true });
        return { how: run.how, explanation: run.explanation, text: run.text, record: run.record };
      } finally {
        busy = false;
      }
    },
    get busy() {
      return busy;
    },

    // A run on `typed` (the answer lines, as a pipe would bring them to
    // `vist --json`) and `files(name)`, at once, even while run() waits for
    // keys. { how, explanation, record }.
    answer(typed, files) {
      const bytes = encoder.encode(typed);
      const answered = { files, how: '', explanation: '', record: '' };
      const waiting = current;
      current = answered;
      // Called directly: ccall would take a dialogue's wait under way for
      // this call's own.
      const buffer = module._malloc(Math.max(1, bytes.length));
      try {
        module.HEAPU8.set(bytes, buffer);
        module._vist_page_answer(buffer, bytes.length);
      } finally {
        module._free(buffer);
        current = waiting;
      }
      return { how: answered.how, explanation: answered.explanation, record: answered.record };
    },

    // A sweep of `args` (the arguments after "sweep", strings; one answer a
    // range) on `files(name)`, at once. For the chart: { status: 0, points:
    // [{ x, error, figures: Float32Array }] }, the figures in the order of
    // sweepFigure() below; with `document`, { status: 0, text } as `vist
    // sweep --format json` writes it. Otherwise { status (1 the tables,
    // 2 the options), problem }.
    sweep(args, files, { document = false } = {}) {
      const bytes = encoder.encode(args.map((a) => `${a}\0`).join(''));
      const buffer = module._malloc(Math.max(1, bytes.length));
      const waiting = current;
      current = { files };
      try {
        module.HEAPU8.set(bytes, buffer);
        sweptNow = null;
        module._vist_page_sweep(buffer, bytes.length, document ? 1 : 0);
      } finally {
        module._free(buffer);
        current = waiting;
      }
      const { values, status, text } = sweptNow;
      if (status !== 0) return { status, problem: text };
      if (document) return { status, text };
      const points = [];
      for (let at = 0; at < values.length; at += VALUES_PER_POINT)
        points.push({ x: values[at], error: values[at + 1], figures: values.subarray(at + 2, at + VALUES_PER_POINT) });
      return { status, points };
    },

    // The table file `name` (as the user named it), its `bytes` checked as
    // a run would read them, as `vist check` checks a file: { words, record,
    // fault }: the findings in words, their JSON text, whether a run would
    // fail or read figures the file does not show. Never waits.
    checkTable(name, bytes) {
      const nameBytes = encoder.encode(`${name}\0`);
      const buffer = module._malloc(nameBytes.length + Math.max(1, bytes.length));
      try {
        module.HEAPU8.set(nameBytes, buffer);
        module.HEAPU8.set(bytes, buffer + nameBytes.length);
        checked = null;
        module._vist_page_check_table(buffer, buffer + nameBytes.length, bytes.length);
        return checked;
      } finally {
        module._free(buffer);
      }
    },
  };
}
