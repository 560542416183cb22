// The classic view: the 80x25 screen in a terminal component and the runs
// of the dialogue one after another. Loaded when the view is first shown,
// so that the form view does not wait for the terminal component.
import { Terminal } from './xterm.mjs';
import { KeyQueue } from './key_queue.js';
import { fittedFontSize, MIN_FONT_SIZE } from './fit.js';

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
const FIRST_QUESTION = 'ВВЕДИТЕ';
const QUESTION_ENDS = [27, 68]; // the answers start behind the questions

const element = (id) => document.getElementById(id);

// The terminal component's style sheet, added with the component.
function loadStyle(href) {
  return new Promise((resolve) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = href;
    link.onload = link.onerror = () => resolve();
    document.head.append(link);
  });
}

// `core`: a promise of the loaded core; `files(name)`: the table lookup;
// `tablesLoaded`: a promise that the kept tables are in; `announce(parts)`:
// words for the live region; `ended(result)`: a run is over.
export function createClassic({ core, files, tablesLoaded, announce, ended }) {
  const state = { text: '', running: false, keys: new KeyQueue(), lastRun: null, firstQuestionMs: null, asked: false, answers: 0 };
  let loaded = null; // the core, once it has come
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

  // Tab and Shift+Tab are the page's: they leave the screen (the line input
  // ignores Tab anyway). Ctrl+C with text selected copies it, as in any
  // other part of the page; without a selection it is the break.
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Tab') return false;
    const copy = event.ctrlKey && !event.altKey && !event.metaKey && (event.key === 'c' || event.key === 'C');
    return !(copy && terminal.hasSelection());
  });

  let cellSize = null;
  function measureCell() {
    if (!cellSize) {
      const context = document.createElement('canvas').getContext('2d');
      context.font = `100px ${FONT}`;
      const metrics = context.measureText('W');
      const height = (metrics.fontBoundingBoxAscent ?? 0) + (metrics.fontBoundingBoxDescent ?? 0);
      cellSize = { width: metrics.width / 100 || 0.6, height: height / 100 || 1.2 };
    }
    return cellSize;
  }

  // The largest font at which the screen fits the frame's width and the
  // window's height, so that a phone held sideways shows all of it.
  function fit() {
    const frame = element('screen-frame');
    if (!frame.offsetParent) return;
    const style = getComputedStyle(frame);
    const chrome = (side) => parseFloat(style[`padding${side}`]) + parseFloat(style[`border${side}Width`]);
    const width = frame.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    // The header above the screen stays in view too, unless it takes much
    // of a short window.
    const top = frame.getBoundingClientRect().top + window.scrollY;
    const above = top < window.innerHeight * 0.15 ? top : 0;
    const height = window.innerHeight - above - chrome('Top') - chrome('Bottom') - 2;
    const cell = measureCell();
    let size = fittedFontSize(width, cell.width, height, cell.height);
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
    // The component rounds its cells to whole pixels: a step down while
    // that makes the screen overshoot.
    const screen = element('screen');
    for (let step = 0; step < 6 && size > MIN_FONT_SIZE; step += 1) {
      const box = screen.getBoundingClientRect();
      if (box.width <= width + 0.5 && box.height <= height + 0.5) break;
      size -= 0.5;
      terminal.options.fontSize = size;
    }
  }

  const rows = (text) => text.split('\n');

  // The screen's changes from the core: into the terminal, and its text kept.
  function showScreen(bytes, text, answers) {
    state.text = text;
    if (state.firstQuestionMs === null && text.startsWith(FIRST_QUESTION)) {
      state.firstQuestionMs = -1;
      // On the screen: taken in by the terminal, then painted.
      terminal.write(bytes, () => requestAnimationFrame(() => (state.firstQuestionMs = performance.now())));
    } else {
      terminal.write(bytes);
    }
    tellDialogue(text, answers);
  }

  // What a screen reader hears of the dialogue: each question as it is
  // asked, each answer once it is taken.
  function tellDialogue(text, answers) {
    const screen = rows(text);
    if (!state.asked && screen[0].startsWith(FIRST_QUESTION)) {
      state.asked = true;
      announce([{ text: screen[0].slice(0, QUESTION_ENDS[0]).trim(), lang: 'ru' }]);
    }
    if (answers <= state.answers) return;
    state.answers = answers;
    // The first answer stands on the top row, every later one on the second.
    const row = answers === 1 ? 0 : 1;
    const answered = { text: `Answered: ${screen[row].slice(QUESTION_ENDS[row]).trim() || 'nothing'}.` };
    // Asked (again) while nothing stands below the questions; else the run
    // has gone on to the report, told with it at the end.
    if (!screen.slice(2).every((line) => line === '')) {
      state.answered = answered;
      return;
    }
    announce([
      answered,
      { text: answers === 1 ? ' ' : ' Not one of the three systems; asked again: ' },
      { text: screen[1].slice(0, QUESTION_ENDS[1]).trim(), lang: 'ru' },
    ]);
  }

  async function startRun() {
    if (state.running || !loaded) return;
    state.running = true;
    state.asked = false;
    state.answers = 0;
    state.answered = null;
    element('run-end').hidden = true;
    element('explanation').hidden = true;
    terminal.reset();
    state.text = '';
    let result;
    try {
      result = await loaded.run({ keys: state.keys, files, onScreen: showScreen });
    } catch (error) {
      // The module itself failed and does not recover: the screen stays.
      result = { how: 'failed', explanation: `vist stopped: ${error?.message ?? error}`, text: state.text, record: '' };
      loaded = null;
    }
    state.running = false;
    state.keys = null;
    state.lastRun = result;
    showEnd(result);
    ended(result);
  }

  const END_WORDS = {
    normal: 'The report is complete.',
    user_break: 'The run was stopped with Ctrl+C.',
    input_ended: 'The run ended: no more keys came.',
    runtime_error: 'The run ended with an error.',
    internal_error: 'The calculator failed.',
  };

  function showEnd(result) {
    if (result.explanation) {
      element('explanation').textContent = result.explanation;
      element('explanation').hidden = false;
    }
    element('run-end-words').textContent = END_WORDS[result.how] ?? '';
    element('run-end').hidden = !loaded;
    const answered = state.answered ? [{ text: `${state.answered.text} ` }] : [];
    if (result.how === 'normal') {
      const report = rows(result.text).slice(3).map(spoken).filter(Boolean);
      announce([...answered, { text: 'The report: ' }, { text: report.join('.\n'), lang: 'ru' }]);
    } else {
      announce([...answered, { text: `${END_WORDS[result.how] ?? ''} ${result.explanation}`.trim() }]);
    }
  }

  // A row of the report as it is read out: without the rules, headings
  // spelt out letter by letter read as words, runs of blanks as one.
  function spoken(row) {
    const line = row.trim();
    if (/^-*$/.test(line)) return '';
    const spaced = /^\S( \S)+(\s{2,}\S( \S)+)*$/.test(line);
    return (spaced ? line.replace(/(\S) (?=\S)/g, '$1') : line).replace(/\s+/g, ' ');
  }

  function newRun() {
    if (state.running || !loaded) return;
    state.keys = new KeyQueue();
    startRun();
  }

  function wire() {
    terminal.onData((data) => {
      // Before the first run, keys wait in its queue for the core and the
      // kept tables; once a run is over, Enter starts the next.
      const keys = state.keys;
      if (keys) tablesLoaded.then(() => keys.push(data));
      else if (data === '\r') newRun();
    });
    element('screen').addEventListener('click', () => terminal.focus());
    element('new-run').addEventListener('click', () => {
      newRun();
      terminal.focus();
    });
    document.addEventListener('keydown', (event) => {
      const target = event.target;
      const typing = target instanceof HTMLElement && target.closest('button, input, select, label, textarea, summary, .xterm');
      const shown = document.documentElement.dataset.view === 'screen';
      if (event.key === 'Enter' && shown && !state.keys && !typing) {
        event.preventDefault();
        newRun();
        terminal.focus();
      }
    });
    window.addEventListener('resize', fit);
  }

  let opened = null;
  return {
    // Opens the terminal (once the font is in) and starts the first run
    // once the core has come.
    open() {
      if (!opened) {
        opened = (async () => {
          wire();
          await Promise.all([loadStyle('xterm.css'), document.fonts.load(`16px ${FONT}`).catch(() => {})]);
          terminal.open(element('screen'));
          // The component's own text area is what gets the focus.
          terminal.textarea?.setAttribute('aria-label', 'vist screen: type the answers here');
          fit();
          loaded = await core;
          startRun();
        })();
      }
      return opened;
    },
    fit,
    focus: () => terminal.focus(),
    newRun,
    screenText: () => state.text,
    get running() {
      return state.running;
    },
    get lastRun() {
      return state.lastRun;
    },
    get firstQuestionMs() {
      return state.firstQuestionMs >= 0 ? state.firstQuestionMs : null;
    },
    // What the terminal component shows, in the same form as screenText().
    shownText: () => {
      const buffer = terminal.buffer.active;
      const lines = [];
      for (let row = 0; row < terminal.rows; row += 1)
        lines.push(buffer.getLine(buffer.viewportY + row)?.translateToString(true) ?? '');
      return lines.join('\n');
    },
    // Resolves once the terminal component has drawn everything sent to it.
    drawn: () => new Promise((resolve) => terminal.write('', resolve)),
  };
}
