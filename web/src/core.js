// The WebAssembly core (vist.js + vist.wasm, built by scripts/web-build),
// for the page and for node: one module, one run at a time, each run the
// same run as on a terminal, fed by a KeyQueue and a table lookup.

// `createVist`: the factory vist.js defines. `moduleOptions` go to it
// (node passes `wasmBinary`, read from disk).
export async function loadCore(createVist, moduleOptions = {}) {
  let run = null; // the hooks of the run under way
  const page = {
    waitKeys: (timeoutMs) => run.keys.wait(timeoutMs),
    takeKeys: (into) => run.keys.take(into),
    dropKeys: () => run.keys.drop(),
    takeBreak: () => run.keys.takeBreak(),
    show: (terminalBytes, text) => {
      run.text = text;
      if (run.onScreen) run.onScreen(terminalBytes, text);
    },
    fileSize: (name) => {
      const bytes = run.files(name);
      return bytes ? bytes.length : -1;
    },
    readFile: (name, into) => {
      into.set(run.files(name).subarray(0, into.length));
    },
    runEnded: (how, explanation) => {
      run.how = how;
      run.explanation = explanation;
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
    // file `name` (in capitals) or undefined; `onScreen(bytes, text)`: the
    // ECMA-48 bytes that bring a terminal up to date, and the screen's text.
    // Resolves with { how, explanation, text } when the run is over.
    async run({ keys, files, onScreen }) {
      if (busy) throw new Error('vist: a run is under way');
      busy = true;
      run = { keys, files, onScreen, text: '', how: '', explanation: '' };
      try {
        await module.ccall('vist_page_run', 'number', [], [], { async: true });
        return { how: run.how, explanation: run.explanation, text: run.text };
      } finally {
        busy = false;
      }
    },
    get busy() {
      return busy;
    },
  };
}
