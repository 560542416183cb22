// The Explore panel: one answer runs from 0 to 1 in steps of 0.01, the
// others fixed, and the chart shows Kвист (or MO(n)) of contracts 7 to 10
// for four and three players under both kinds of whist. Every point is a
// sweep point of the core (`vist sweep`'s own runs); the chart draws the
// singles it hands over, and the table on request shows the texts of the
// sweep's document. Loaded when the panel is first shown.
import uPlot from 'uplot';

import { sweepFigure } from './core.js';
import { fieldText } from './answers.js';

const ANSWERS = [
  ['p_n', 'p-n', '--p-n', 'p(n)'],
  ['p_n2', 'p-n2', '--p-n2', 'p(n+2)'],
  ['kkk', 'kkk', '--kkk', 'KKK'],
];
const RANGE = '0:1:0.01';
const PANELS = [
  [4, 'responsible', '4 players, responsible whist'],
  [4, 'half_responsible', '4 players, half-responsible whist'],
  [3, 'responsible', '3 players, responsible whist'],
  [3, 'half_responsible', '3 players, half-responsible whist'],
];
const CONTRACTS = [7, 8, 9, 10];
// Told apart by the dash as well as the colour.
const LINES = {
  7: { stroke: '#55ffff', dash: [] },
  8: { stroke: '#ffff55', dash: [9, 4] },
  9: { stroke: '#ff77ff', dash: [2, 4] },
  10: { stroke: '#77ff77', dash: [12, 4, 3, 4] },
};
const FIGURE_NAMES = { k_whist: 'Kвист', mo_n: 'MO(n)' };
const FIGURE_WORDS = { k_whist: 'the break-even whist coefficient', mo_n: 'MO(n)' };

const element = (id) => document.getElementById(id);

// `core`: a promise of the loaded core; `files(name)`: the table lookup.
export function createExplore({ core, files }) {
  const state = { charts: [], layout: '', points: null, redrawMs: null, drawing: null, vist: null };

  function settings() {
    const vary = element('explore-vary').value;
    const answers = Object.fromEntries(ANSWERS.map(([name, id]) => [name, fieldText(element(`explore-${id}-field`).value)]));
    return {
      vary,
      answers,
      system: element('explore-system').value,
      contract: element('explore-contract').value,
      figure: element('explore-figure').value,
    };
  }

  // The arguments after "sweep" that the settings stand for.
  function sweepArguments(s = settings()) {
    const args = ['--system', s.system, '--contract', s.contract];
    for (const [name, , option] of ANSWERS) args.push(option, name === s.vary ? RANGE : s.answers[name] || '0');
    return args;
  }

  // The slider of the varied answer stands aside: the chart runs over it.
  function showVaried(vary) {
    for (const [name, id] of ANSWERS) {
      const disabled = name === vary;
      element(`explore-${id}`).disabled = disabled;
      element(`explore-${id}-field`).disabled = disabled;
      element(`explore-${id}`).closest('.slider').classList.toggle('varied', disabled);
    }
  }

  function chartWidth() {
    const frame = element('explore-charts');
    const wide = frame.clientWidth >= 640;
    return Math.max(240, Math.floor(wide ? frame.clientWidth / 2 - 12 : frame.clientWidth));
  }

  // The four charts, made anew when what they show changes.
  function makeCharts(s) {
    const layout = `${s.vary}/${s.figure}/${s.contract}`;
    if (layout === state.layout) return;
    state.layout = layout;
    for (const chart of state.charts) chart.destroy();
    const frame = element('explore-charts');
    frame.replaceChildren();
    showLegend(s);
    const answerName = ANSWERS.find(([name]) => name === s.vary)[3];
    state.charts = PANELS.map(([players, whist, words], panel) => {
      const figure = document.createElement('figure');
      figure.className = 'chart';
      const caption = document.createElement('figcaption');
      caption.textContent = words;
      const plot = document.createElement('div');
      plot.setAttribute('role', 'img');
      plot.setAttribute(
        'aria-label',
        `Chart of ${FIGURE_WORDS[s.figure]} against ${answerName}, ${words}: a line for each contract, 7 to 10. ` +
          'The figures are in the table below the charts.',
      );
      figure.append(caption, plot);
      frame.append(figure);
      const opts = {
        width: chartWidth(),
        height: 210,
        scales: { x: { time: false } },
        legend: { show: false },
        cursor: { drag: { x: false, y: false } },
        axes: [
          { stroke: '#aaaaaa', grid: { stroke: '#333333' }, ticks: { stroke: '#555555' }, label: answerName, labelSize: 24 },
          { stroke: '#aaaaaa', grid: { stroke: '#333333' }, ticks: { stroke: '#555555' }, size: 52, label: FIGURE_NAMES[s.figure], labelSize: 24 },
        ],
        series: [
          { label: answerName },
          ...CONTRACTS.map((contract) => ({
            label: `${contract}${String(contract) === s.contract ? ' (typed)' : ''}`,
            stroke: LINES[contract].stroke,
            dash: LINES[contract].dash,
            width: String(contract) === s.contract ? 3 : 1.5,
            spanGaps: false,
            points: { show: false },
          })),
        ],
        hooks: { draw: [() => drew()] },
      };
      return new uPlot(opts, [[], [], [], [], []], plot);
    });
  }

  // One legend for the four charts: each contract's line as drawn.
  function showLegend(s) {
    const svg = 'http://www.w3.org/2000/svg';
    const items = CONTRACTS.map((contract) => {
      const item = document.createElement('li');
      const sample = document.createElementNS(svg, 'svg');
      sample.setAttribute('width', '36');
      sample.setAttribute('height', '10');
      sample.setAttribute('aria-hidden', 'true');
      const line = document.createElementNS(svg, 'line');
      for (const [key, value] of Object.entries({ x1: 0, y1: 5, x2: 36, y2: 5, stroke: LINES[contract].stroke }))
        line.setAttribute(key, String(value));
      line.setAttribute('stroke-width', String(contract) === s.contract ? '3' : '1.5');
      if (LINES[contract].dash.length) line.setAttribute('stroke-dasharray', LINES[contract].dash.join(' '));
      sample.append(line);
      item.append(sample, ` contract ${contract}${String(contract) === s.contract ? ' (typed)' : ''}`);
      return item;
    });
    element('explore-legend').replaceChildren(...items);
  }

  // When the last of the four has drawn: the time from the input.
  function drew() {
    if (!state.drawing) return;
    state.drawing.left -= 1;
    if (state.drawing.left === 0) {
      state.redrawMs = performance.now() - state.drawing.started;
      state.drawing = null;
    }
  }

  // The data of each chart: x, then a series per contract (null for a gap).
  function chartData(points, s) {
    const xs = points.map((p) => p.x);
    return PANELS.map(([players, whist]) => [
      xs,
      ...CONTRACTS.map((contract) => {
        const at = sweepFigure({ players, whist, contract, figure: s.figure });
        return points.map((p) => (Number.isNaN(p.figures[at]) ? null : p.figures[at]));
      }),
    ]);
  }

  // Sweeps and redraws, at once; `started` is when the input came.
  function update(started = performance.now()) {
    const vist = state.vist;
    if (!vist) return;
    const s = settings();
    showVaried(s.vary);
    const swept = vist.sweep(sweepArguments(s), files);
    if (swept.status !== 0) {
      element('explore-status').textContent = `No chart: ${swept.problem}.`;
      element('explore-status').classList.add('problem');
      return;
    }
    element('explore-status').classList.remove('problem');
    makeCharts(s);
    state.points = swept.points;
    const errors = swept.points.filter((p) => p.error !== 0);
    const name = ANSWERS.find(([n]) => n === s.vary)[3];
    element('explore-status').textContent =
      `${name} from 0 to 1 in steps of 0.01: ${swept.points.length} points, each a whole run` +
      (errors.length
        ? `; ${errors.length} end in a run-time error (gaps in the lines), the first at ${name} ${errors[0].x} (error ${errors[0].error}).`
        : '.');
    state.drawing = { started, left: state.charts.length };
    chartData(swept.points, s).forEach((data, i) => state.charts[i].setData(data));
    if (element('explore-figures').open) scheduleTables();
  }

  // --- the figures as a table, on request --------------------------------

  let tablesTimer = null;
  function scheduleTables() {
    clearTimeout(tablesTimer);
    tablesTimer = setTimeout(showTables, 200);
  }

  function showTables() {
    const doc = series();
    if (!doc) return;
    const s = settings();
    const name = ANSWERS.find(([n]) => n === s.vary)[3];
    const make = (tag, text, attributes = {}) => {
      const node = document.createElement(tag);
      for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
      if (text !== undefined) node.textContent = text;
      return node;
    };
    const tables = PANELS.map(([players, whist, words]) => {
      const table = make('table', undefined, { class: 'explore-table' });
      const caption = make('caption', `${words}: `);
      caption.append(make('span', FIGURE_NAMES[s.figure], s.figure === 'k_whist' ? { lang: 'ru' } : {}));
      const head = make('tr');
      head.append(make('th', name, { scope: 'col' }), ...CONTRACTS.map((c) => make('th', String(c), { scope: 'col' })));
      const body = make('tbody');
      for (const point of doc.points) {
        const tr = make('tr');
        tr.append(make('th', point.typed[s.vary], { scope: 'row' }));
        const pass = point.passes?.find((p) => p.players === players);
        for (const contract of CONTRACTS) {
          const row = point.end.how === 'normal' ? pass?.rows.find((r) => r.contract === contract) : null;
          tr.append(make('td', row ? row[whist][s.figure].shown.trim() : `error ${point.end.error?.number ?? ''}`.trim()));
        }
        body.append(tr);
      }
      const thead = make('thead');
      thead.append(head);
      table.append(caption, thead, body);
      return table;
    });
    element('explore-tables').replaceChildren(...tables);
  }

  // The document `vist sweep --format json` writes for the settings, parsed.
  function series() {
    if (!state.vist) return null;
    const result = state.vist.sweep(sweepArguments(), files, { document: true });
    return result.status === 0 ? JSON.parse(result.text) : null;
  }

  // A slider and its field say the same: the slider in hundredths, the
  // field the text typed at every point.
  function wire() {
    for (const [, id] of ANSWERS) {
      const slider = element(`explore-${id}`);
      const field = element(`explore-${id}-field`);
      slider.addEventListener('input', () => {
        const started = performance.now();
        field.value = String(Number(slider.value) / 100);
        update(started);
      });
      field.addEventListener('input', () => {
        const hundredths = Number(fieldText(field.value)) * 100;
        if (Number.isFinite(hundredths)) slider.value = String(Math.round(hundredths));
        update();
      });
    }
    for (const id of ['explore-vary', 'explore-system', 'explore-contract', 'explore-figure'])
      element(id).addEventListener('change', () => update());
    element('explore-form').addEventListener('submit', (event) => event.preventDefault());
    element('explore-figures').addEventListener('toggle', () => {
      if (element('explore-figures').open) showTables();
    });
    window.addEventListener('resize', () => {
      for (const chart of state.charts) chart.setSize({ width: chartWidth(), height: 210 });
    });
  }

  let opened = null;
  return {
    open() {
      if (!opened) {
        opened = (async () => {
          wire();
          state.vist = await core;
          update();
        })();
      }
      return opened;
    },
    update,
    series,
    // What the charts plot: per chart (4 players responsible, half-responsible,
    // then 3 players), x and a series per contract 7 to 10.
    chartData: () => state.charts.map((chart) => chart.data.map((column) => [...column])),
    get redrawMs() {
      return state.redrawMs;
    },
  };
}
