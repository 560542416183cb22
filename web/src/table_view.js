// What the page says about the tables in use, and reading the files the
// user picked. Apart from the page so that it can be tested without one.

// `files`: a FileList (or array of File). Resolves with [{ name, bytes }].
export async function readSelectedFiles(files) {
  return Promise.all(
    [...files].map(async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })),
  );
}

// A summary line and, per scoring system, where each of its two tables
// comes from.
export function describeTables(tables, systems) {
  const inUse = new Map(tables.inUse().map((t) => [t.name, t]));
  const yours = [...inUse.values()].filter((t) => t.source === 'yours').map((t) => t.name);
  const summary =
    yours.length === 0
      ? 'In use: the demo tables (illustrative figures).'
      : yours.length === inUse.size
        ? 'In use: your tables.'
        : `In use: your ${yours.join(', ')}; the demo tables for the others.`;
  const rows = systems.map((system) => ({
    number: system.number,
    system: system.name,
    tables: system.tables.map((name) => {
      const t = inUse.get(name);
      return {
        name,
        source: t.source,
        note: t.source === 'yours' ? `yours, ${t.size} bytes, loaded ${formatDate(t.loadedAt)}` : 'demo',
      };
    }),
  }));
  return { summary, rows };
}

function formatDate(millis) {
  if (!millis) return 'earlier';
  const date = new Date(millis);
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

// What the page says of a loaded table file, from the check's words (as
// `vist check` tells the file): { text, problem, findings }. Each finding
// it makes is said, the faults first; the figures as read stay in
// `findings`, the whole of the words, to be shown on request.
export function checkMessage(name, check) {
  const said = [];
  const faults = [];
  for (const line of check.words.split('\n').slice(1)) {
    const finding = line.trim();
    if (finding.startsWith('figures as read')) break;
    if (!finding || finding.startsWith('found:')) continue;
    if (finding.startsWith('FAULT: ')) faults.push(finding.slice('FAULT: '.length));
    else said.push(finding);
  }
  const text = faults.length
    ? `${name}: loaded, but ${faults.join('; ')}.`
    : `${name}: loaded${said.length ? ` (${said.join('; ')})` : ''}.`;
  return { text, problem: check.fault, findings: check.words };
}
