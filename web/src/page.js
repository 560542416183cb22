// The page: its views (the classic screen, the form, the explorer), the
// table files, the live region a screen reader hears, and window.vist for
// scripts. The form is wired at once; the core comes after it, and the
// terminal component and the chart library only when their view is first
// shown.
import { loadCore } from './core.js';
import { demoTables } from './demo-tables.js';
import { IndexedDbStore, SYSTEMS, TableSet } from './tables.js';
import { checkMessage, readSelectedFiles, describeTables } from './table_view.js';
import { answerLines } from './answers.js';
import { renderFigures, runProblem, runSummary } from './figures_view.js';

const VIEWS = ['screen', 'form', 'explore'];
const RECALCULATE_AFTER_MS = 250;

const element = (id) => document.getElementById(id);
const root = document.documentElement;
const state = {
  record: null, // the text of the last run's document, of either view
  figuresMs: null,
  recalculationMs: null,
  classic: null, // a promise of the classic view, once asked for
  classicModule: null, // the promise of its module
  classicReady: null, // the classic view, once its module has come
  explore: null, // a promise of the Explore panel, once asked for
  exploreReady: null, // the panel, once its module has come
  typing: null, // where the user was typing, to come back to after a file pick
};

const tables = new TableSet(demoTables, new IndexedDbStore(globalThis.indexedDB));
const tablesLoaded = tables.load();
const files = (name) => tables.get(name);

// The core: vist.js (which defines createVist) and the module it fetches.
function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} did not load`));
    document.head.append(script);
  });
}
// When the page opens on the classic screen, the terminal component comes
// before the module of the core (vist.js is small): it is evaluated while
// the module is on its way, instead of both sharing the line and arriving
// together.
let coreMayStart;
const coreStarts = new Promise((resolve) => (coreMayStart = resolve));
const script = loadScript('vist.js');
const core = Promise.all([script, coreStarts]).then(() => loadCore(globalThis.createVist));
core.catch((error) => {
  const words = `vist cannot run in this browser: ${error?.message ?? error}`;
  for (const id of ['explanation', 'form-error']) {
    element(id).textContent = words;
    element(id).hidden = false;
  }
});

// Words for a screen reader, through the polite live region; Russian parts
// carry their language.
function announce(parts) {
  const region = element('announcer');
  region.replaceChildren(...parts.map((part) => spanOf(part)));
}

function spanOf({ text, lang }) {
  if (!lang) return document.createTextNode(text);
  const span = document.createElement('span');
  span.lang = lang;
  span.textContent = text;
  return span;
}

// --- views -------------------------------------------------------------

function showView(view, { remember = false } = {}) {
  if (!VIEWS.includes(view)) return;
  root.dataset.view = view;
  for (const button of document.querySelectorAll('#views button'))
    button.setAttribute('aria-pressed', String(button.dataset.view === view));
  if (remember) {
    try {
      localStorage.setItem('vist-view', view);
    } catch {
      // a browser that keeps nothing still switches
    }
  }
  if (view === 'screen') openClassic().then((classic) => classic.fit());
  if (view === 'explore') openExplore();
}

function openClassic() {
  if (!state.classic) {
    state.classicModule = import('./classic.js');
    state.classic = state.classicModule.then(async ({ createClassic }) => {
      const classic = createClassic({
        core,
        files,
        tablesLoaded,
        announce,
        ended: (result) => {
          if (result.record) state.record = result.record;
        },
      });
      state.classicReady = classic;
      await classic.open();
      return classic;
    });
  }
  return state.classic;
}

function openExplore() {
  if (!state.explore) {
    state.explore = Promise.all([import('./explore.js'), loadStyle('uplot.css')]).then(async ([{ createExplore }]) => {
      const explore = createExplore({ core, files });
      state.exploreReady = explore;
      await explore.open();
      return explore;
    });
  }
  return state.explore;
}

function loadStyle(href) {
  return new Promise((resolve) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = href;
    link.onload = link.onerror = () => resolve();
    document.head.append(link);
  });
}

// --- the form view -----------------------------------------------------

const FIELDS = ['p-n', 'p-n2', 'kkk', 'system', 'contract'];
let pending = null; // the timer of a recalculation waiting for a pause
let calculating = 0; // calculations under way (waiting for the core)
let calculated = false; // the form has figures to keep up to date
let settledWaiters = [];

// Resolves once no recalculation waits or runs: the figures are those of
// the fields.
function settled() {
  if (pending === null && calculating === 0) return Promise.resolve();
  return new Promise((resolve) => settledWaiters.push(resolve));
}

function maybeSettled() {
  if (pending !== null || calculating !== 0) return;
  const waiters = settledWaiters;
  settledWaiters = [];
  for (const resolve of waiters) resolve();
}

function formAnswers() {
  const [pN, pN2, kkk, system, contract] = FIELDS.map((id) => element(id).value);
  return { pN, pN2, kkk, system, contract };
}

async function calculate() {
  clearTimeout(pending);
  pending = null;
  calculating += 1;
  try {
    await calculateNow();
  } finally {
    calculating -= 1;
    maybeSettled();
  }
}

async function calculateNow() {
  let vist;
  try {
    vist = await core;
  } catch {
    return; // said already
  }
  await tablesLoaded;
  const started = performance.now();
  const answered = vist.answer(answerLines(formAnswers()), files);
  if (!answered.record) {
    // A fault of the calculator itself: no figures to show.
    showFault(answered.explanation || 'the calculator failed');
    return;
  }
  const record = JSON.parse(answered.record);
  state.record = answered.record;
  showFigures(record);
  state.recalculationMs = performance.now() - started;
  calculated = true;
  if (state.figuresMs === null) requestAnimationFrame(() => (state.figuresMs = performance.now()));
}

function showFigures(record) {
  const table = element('figures');
  const problem = runProblem(record);
  const error = element('form-error');
  const status = element('form-status');
  status.replaceChildren(...runSummary(record).map(spanOf));
  if (problem) {
    error.textContent = problem;
    error.hidden = false;
    table.hidden = true;
    if (root.dataset.view === 'form') announce([{ text: problem }]);
  } else {
    error.hidden = true;
    renderFigures(table, record);
    table.hidden = false;
    if (root.dataset.view === 'form') announce([{ text: 'Figures updated: ' }, ...runSummary(record)]);
  }
}

function showFault(words) {
  element('form-status').textContent = '';
  element('figures').hidden = true;
  element('form-error').textContent = `No figures: ${words}.`;
  element('form-error').hidden = false;
}

function recalculateSoon() {
  clearTimeout(pending);
  pending = setTimeout(calculate, RECALCULATE_AFTER_MS);
}

function wireForm() {
  const form = element('answers');
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    calculate();
  });
  form.addEventListener('input', (event) => {
    if (event.target instanceof HTMLSelectElement) calculate();
    else recalculateSoon();
  });
  // Enter goes on to the next value (index.html's own script, there from
  // the first paint) and calculates; in the last one the form's submit does.
  for (const id of ['p-n', 'p-n2'])
    element(id).addEventListener('keydown', (event) => {
      if (event.key === 'Enter') calculate();
    });
}

// --- the table files -----------------------------------------------------

function showTables() {
  const view = describeTables(tables, SYSTEMS);
  element('tables-summary').textContent = view.summary;
  const body = element('tables-list').tBodies[0];
  body.replaceChildren(
    ...view.rows.map((row) => {
      const tr = document.createElement('tr');
      const system = document.createElement('th');
      system.scope = 'row';
      system.append(`${row.number} `, spanOf({ text: row.system, lang: 'ru' }));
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
  if (tables.problem) say([{ text: tables.problem, problem: true }]);
}

// `lines`: [{ text, problem, findings }], one per file; only the problems
// in red, and what the check found in a file with a fault on request.
function say(lines) {
  const message = element('tables-message');
  message.replaceChildren(
    ...lines.map(({ text, problem, findings, name }) => {
      const p = document.createElement(problem && findings ? 'div' : 'p');
      p.textContent = text;
      if (problem) p.className = 'problem';
      if (problem && findings) {
        const details = document.createElement('details');
        const summary = document.createElement('summary');
        summary.textContent = `What the check found in ${name}`;
        const pre = document.createElement('pre');
        pre.textContent = findings;
        details.append(summary, pre);
        p.append(details);
      }
      return p;
    }),
  );
}

async function loadSelected(input) {
  const picked = await readSelectedFiles(input.files);
  input.value = '';
  const { accepted, rejected } = await tables.add(picked);
  const lines = [];
  let vist = null;
  try {
    vist = await core;
  } catch {
    // said already; the files are kept unchecked
  }
  for (const file of picked) {
    const refused = rejected.find((r) => r.name === file.name);
    if (refused) lines.push({ text: `${refused.name}: ${refused.reason}.`, problem: true });
    else if (vist) lines.push({ ...checkMessage(file.name, vist.checkTable(file.name, file.bytes)), name: file.name });
    else lines.push({ text: `${file.name}: loaded.` });
  }
  say(lines);
  comeBack();
  if (calculated) calculate();
  return accepted;
}

// Back to where the user was typing before the file picker took the focus.
function comeBack() {
  const target = state.typing;
  if (target && target.isConnected) target.focus();
}

function wireTables() {
  const input = element('table-files');
  input.addEventListener('change', (event) => loadSelected(event.target));
  input.addEventListener('cancel', comeBack);
  element('demo-tables').addEventListener('click', async () => {
    await tables.useDemo();
    say([{ text: 'Back to the demo tables.' }]);
    if (calculated) calculate();
  });
  tables.onChange(showTables);
  document.addEventListener('focusin', (event) => {
    const target = event.target;
    if (target instanceof HTMLElement && target.matches('#answers input, #answers select, .xterm textarea, #explore input, #explore select'))
      state.typing = target;
  });
}

// --- start ---------------------------------------------------------------

function start() {
  for (const button of document.querySelectorAll('#views button'))
    button.addEventListener('click', () => showView(button.dataset.view, { remember: true }));
  wireForm();
  wireTables();
  showTables();
  showView(VIEWS.includes(root.dataset.view) ? root.dataset.view : 'screen');
  if (state.classicModule) state.classicModule.then(coreMayStart, coreMayStart);
  else coreMayStart();
  // Figures for whatever the fields hold by the time the core has come,
  // typed before it too.
  calculate();
  if ('serviceWorker' in navigator && window.isSecureContext)
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  return Promise.all([core, tablesLoaded, root.dataset.view === 'screen' ? openClassic() : null]).then(() => {});
}

// What the classic view answers once it is open, and before.
const classicNow = (use, otherwise) => () => (state.classicReady ? use(state.classicReady) : otherwise);

// For automation and embedding.
window.vist = {
  ready: start(),
  // The screen as 25 lines joined by "\n", each without trailing blanks:
  // the text the terminal version prints over a pipe.
  screenText: classicNow((c) => c.screenText(), ''),
  get running() {
    return state.classicReady?.running ?? false;
  },
  // How the last run of the classic screen ended: { how, explanation, text,
  // record }, or null.
  get lastRun() {
    return state.classicReady?.lastRun ?? null;
  },
  // The last run's document, of either view, parsed: what `vist --json`
  // writes for the same answer lines and tables. null before any run.
  lastRecord: () => (state.record ? JSON.parse(state.record) : null),
  // Milliseconds from the start of navigation until the first question was
  // painted on the screen; null until then.
  get firstQuestionMs() {
    return state.classicReady?.firstQuestionMs ?? null;
  },
  // ... until the form was painted with its fields wired (ready to type
  // in: index.html's script), until its first figures were painted, and
  // how long the last recalculation took, from reading the fields to the
  // table rebuilt.
  get formReadyMs() {
    return window.vistForm?.readyMs ?? null;
  },
  get figuresMs() {
    return state.figuresMs;
  },
  get recalculationMs() {
    return state.recalculationMs;
  },
  // What the terminal component shows, in the same form as screenText().
  shownText: classicNow((c) => c.shownText(), ''),
  newRun: () => state.classicReady?.newRun(),
  // Resolves once the terminal component has drawn everything sent to it.
  drawn: () => (state.classicReady ? state.classicReady.drawn() : Promise.resolve()),
  showView: (view) => showView(view),
  // Resolves once the form's figures are those of its fields.
  settled,
  // The Explore panel's points, parsed, as `vist sweep --format json`
  // writes them for its settings; null until the panel has come.
  exploreSeries: () => state.exploreReady?.series() ?? null,
  // What its charts plot, and how long the last redraw took from the input.
  exploreChartData: () => state.exploreReady?.chartData() ?? null,
  get exploreRedrawMs() {
    return state.exploreReady?.redrawMs ?? null;
  },
  // Resolves once the Explore panel is there with its first chart.
  exploreReady: () => openExplore().then(() => {}),
};
