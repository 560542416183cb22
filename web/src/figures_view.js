// A run's document (what `vist --json` writes) as the form view shows it:
// every figure of both passes as the report shows it (the `shown` texts),
// the entered contract's rows marked, the KKK used, and a run-time error in
// words. The parts without a page are apart, to be tested without one.

export const FIGURES = [
  ['p_check', 'check', 'the check value'],
  ['mo_n1', 'MO(n+1)', 'MO(n+1)'],
  ['k_whist', 'Kвист', 'the break-even whist coefficient'],
  ['p_n2_prime', "p'(n+2)", "p'(n+2)"],
  ['mo_n', 'MO(n)', 'MO(n)'],
];

const WHIST = [
  ['responsible', 'responsible whist'],
  ['half_responsible', 'half-responsible whist'],
];

// The groups of rows in reading order: four players, then three, each
// responsible then half-responsible; each row a contract with its five
// figures' texts.
export function figureGroups(record) {
  const entered = record.contract_row ? 6 + record.contract_row : null;
  const groups = [];
  for (const pass of record.passes ?? []) {
    for (const [kind, words] of WHIST) {
      groups.push({
        players: pass.players,
        whist: kind,
        label: `${pass.players} players, ${words}`,
        rows: pass.rows.map((row) => ({
          contract: row.contract,
          entered: row.contract === entered,
          shown: FIGURES.map(([name]) => row[kind][name].shown.trim()),
        })),
      });
    }
  }
  return groups.filter((group) => group.rows.length > 0);
}

// What the run was, in words: the system, the contract and the KKK used.
export function runSummary(record) {
  const parts = [];
  if (record.system) parts.push({ text: `System ${record.system.number} ` }, { text: record.system.name, lang: 'ru' });
  const contract = record.answers?.contract;
  if (contract != null) parts.push({ text: `${parts.length ? ', ' : ''}contract ${contract}` });
  if (record.kkk_used != null) {
    const defaulted = record.answers?.kkk === 0;
    parts.push({ text: `; KKK used: ${record.kkk_used}${defaulted ? ' (the default, since KKK is 0)' : ''}` });
  }
  const answers = record.answers;
  if (answers?.p_n != null)
    parts.push({ text: `; read as p(n) ${answers.p_n}, p(n+2) ${answers.p_n2}, KKK ${answers.kkk}.` });
  return parts;
}

// Why a run gave no report, in words, with the table file to fix; null for
// a complete run.
export function runProblem(record) {
  const end = record.end ?? {};
  if (end.how === 'normal') return null;
  if (end.how === 'error') {
    const error = end.error;
    const what = `The calculation stopped with error ${error.number} (${error.meaning || 'no description'})`;
    if (error.file)
      return `${what} in the table file ${error.file}. Fix ${error.file}, or load a correct copy under Table files.`;
    return `${what}. The answers give a figure the calculator cannot work out: change them.`;
  }
  if (end.how === 'input-ended') return 'The answers were not complete: the run ended waiting for one.';
  return 'The run was stopped.';
}

// Fills `table` with the groups of `record`.
export function renderFigures(table, record) {
  const doc = table.ownerDocument;
  const make = (tag, attributes = {}, ...children) => {
    const node = doc.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    node.append(...children);
    return node;
  };
  const caption = make('caption', {}, 'Every figure of the run, as the report shows it. ');
  caption.append(make('span', { class: 'mark-key' }, '▶ marks your contract.'));
  const head = make(
    'thead',
    {},
    make('tr', {}, make('th', { scope: 'col' }, 'n+1'), ...FIGURES.map(([name, label, title]) =>
      make('th', { scope: 'col', title }, name === 'k_whist' ? make('span', { lang: 'ru' }, label) : label))),
  );
  const bodies = figureGroups(record).map((group) => {
    const body = make('tbody', { 'data-players': group.players, 'data-whist': group.whist });
    body.append(make('tr', { class: 'group' }, make('th', { scope: 'colgroup', colspan: String(FIGURES.length + 1) }, group.label)));
    for (const row of group.rows) {
      const contract = make('th', { scope: 'row' });
      if (row.entered) contract.append(make('span', { 'aria-hidden': 'true' }, '▶ '));
      contract.append(String(row.contract));
      if (row.entered) contract.append(make('span', { class: 'visually-hidden' }, ' (your contract)'));
      const tr = make('tr', row.entered ? { class: 'entered' } : {}, contract, ...row.shown.map((text) => make('td', {}, text)));
      body.append(tr);
    }
    return body;
  });
  table.replaceChildren(caption, head, ...bodies);
}
