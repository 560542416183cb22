// The page: the 80x25 screen in a terminal component, runs of the core one
// after another, the table files, and window.vist for scripts.
import { Terminal } from './xterm.mjs';
import { loadCore } from './core.js';
import { demoTables } from './demo-tables.js';
import { KeyQueue } from './key_queue.js';
import { IndexedDbStore, SYSTEMS, TableSet } from './tables.js';
import { readSelectedFiles, describeTables } from './table_view.js';
import { fittedFontSize } from './fit.js';

// The PC's 16 text colours in the ANSI order the renderer uses them.
const PC_PALETTE = {
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  foreground: '#aaaaaa', background: '#000000',
  // The answers are typed in light cyan; the PC's cursor takes the colour
  // of the text under it.
  cursor: '#55ffff', cursorAccent: '#000000',
};
const FONT = '"Vist Mono", monospace';

const element = (id) => document.getElementById(id);
const state = { text: '', running: false, keys: null, lastRun: null, firstQuestionMs: null, runs: 0 };

const terminal = new Terminal({
  cols: 80,
  rows: 25,
  scrollback: 0,
  fontFamily: FONT,
  fontSize: 16,
  lineHeight: 1,
  letterSpacing: 0,
  cursorStyle: 'underline',
  cursorBlink: true,
  theme: PC_PALETTE,
  drawBoldTextInBrightColors: false,
});

const tables = new TableSet(demoTables, new IndexedDbStore(globalThis.indexedDB));
// The first run starts before the kept tables are read; its keys wait for
// them, so that no answer can reach a table file before they are in.
let tablesLoaded = Promise.resolve();
let core = null;

function fit() {
  const frame = element('screen-frame');
  const style = getComputedStyle(frame);
  const width = frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const size = fittedFontSize(width, measureCellRatio());
  if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
}

let cellRatio = 0;
function measureCellRatio() {
  if (!cellRatio) {
    const context = document.createElement('canvas').getContext('2d');
    context.font = `100px ${FONT}`;
    cellRatio = context.measureText('W').width / 100 || 0.6;
  }
  return cellRatio;
}

// The screen's changes from the core: into the terminal, and its text kept.
function showScreen(bytes, text) {
  state.text = text;
  if (state.firstQuestionMs === null && text.startsWith('ВВЕДИТЕ')) {
    state.firstQuestionMs = -1;
    // On the screen: taken in by the terminal, then painted.
    terminal.write(bytes, () => requestAnimationFrame(() => (state.firstQuestionMs = performance.now())));
  } else {
    terminal.write(bytes);
  }
}

async function startRun() {
  if (state.running || !core) return;
  state.running = true;
  state.runs += 1;
  element('run-end').hidden = true;
  element('explanation').hidden = true;
  terminal.reset();
  terminal.focus();
  const keys = new KeyQueue();
  state.keys = keys;
  let result;
  try {
    result = await core.run({ keys, files: (name) => tables.get(name), onScreen: showScreen });
  } catch (error) {
    // The module itself failed and does not recover: the screen stays.
    result = { how: 'failed', explanation: `vist stopped: ${error?.message ?? error}`, text: state.text };
    core = null;
  }
  state.keys = null;
  state.running = false;
  state.lastRun = result;
  if (result.explanation) {
    element('explanation').textContent = result.explanation;
    element('explanation').hidden = false;
  }
  element('run-end').hidden = !core;
}

function showTables() {
  const view = describeTables(tables, SYSTEMS);
  element('tables-summary').textContent = view.summary;
  const body = element('tables-list').tBodies[0];
  body.replaceChildren(
    ...view.rows.map((row) => {
      const tr = document.createElement('tr');
      const system = document.createElement('td');
      system.textContent = `${row.number} ${row.system}`;
      tr.append(system);
      for (const table of row.tables) {
        const td = document.createElement('td');
        td.className = table.source;
        const file = document.createElement('span');
        file.className = 'file';
        file.textContent = table.name;
        const note = document.createElement('small');
        note.textContent = table.note;
        td.append(file, note);
        tr.append(td);
      }
      return tr;
    }),
  );
  element('demo-tables').hidden = tables.allDemo;
  if (tables.problem) say(tables.problem, true);
}

function say(text, problem = false) {
  const message = element('tables-message');
  message.textContent = text;
  message.classList.toggle('problem', problem);
}

async function loadSelected(input) {
  const files = await readSelectedFiles(input.files);
  input.value = '';
  const { accepted, rejected } = await tables.add(files);
  const parts = [];
  if (accepted.length) parts.push(`Loaded ${accepted.join(', ')}.`);
  for (const r of rejected) parts.push(`${r.name}: ${r.reason}.`);
  say(parts.join(' '), rejected.length > 0);
}

function wire() {
  terminal.onData((data) => {
    const keys = state.keys;
    if (keys) tablesLoaded.then(() => keys.push(data));
    else if (data === '\r') startRun();
  });
  element('screen').addEventListener('click', () => terminal.focus());
  element('new-run').addEventListener('click', () => startRun());
  document.addEventListener('keydown', (event) => {
    const target = event.target;
    const typing = target instanceof HTMLElement && target.closest('button, input, label, .xterm');
    if (event.key === 'Enter' && !state.running && !typing) {
      event.preventDefault();
      startRun();
    }
  });
  element('table-files').addEventListener('change', (event) => loadSelected(event.target));
  element('demo-tables').addEventListener('click', async () => {
    await tables.useDemo();
    say('Back to the demo tables.');
  });
  tables.onChange(showTables);
  window.addEventListener('resize', fit);
}

async function start() {
  // The core is fetched and compiled, and the kept tables read, while the
  // font loads and the terminal opens.
  const loading = loadCore(globalThis.createVist);
  loading.catch(() => {});
  tablesLoaded = tables.load();
  wire();
  showTables();
  await document.fonts.load(`16px ${FONT}`).catch(() => {});
  terminal.open(element('screen'));
  fit();
  try {
    core = await loading;
  } catch (error) {
    element('explanation').textContent = `vist cannot run in this browser: ${error?.message ?? error}`;
    element('explanation').hidden = false;
    throw error;
  }
  startRun();
  if ('serviceWorker' in navigator && window.isSecureContext)
    navigator.serviceWorker.register('sw.js').catch(() => {});
}

// For automation and embedding.
window.vist = {
  ready: start(),
  // The screen as 25 lines joined by "\n", each without trailing blanks:
  // the text the terminal version prints over a pipe.
  screenText: () => state.text,
  get running() {
    return state.running;
  },
  // How the last run ended: { how, explanation, text }, or null.
  get lastRun() {
    return state.lastRun;
  },
  // Milliseconds from the start of navigation until the first question was
  // painted on the screen; null until then.
  get firstQuestionMs() {
    return state.firstQuestionMs >= 0 ? state.firstQuestionMs : null;
  },
  // What the terminal component shows, in the same form as screenText().
  shownText: () => {
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let row = 0; row < terminal.rows; row += 1)
      rows.push(buffer.getLine(buffer.viewportY + row)?.translateToString(true) ?? '');
    return rows.join('\n');
  },
  newRun: () => startRun(),
  // Resolves once the terminal component has drawn everything sent to it.
  drawn: () => new Promise((resolve) => terminal.write('', resolve)),
};
