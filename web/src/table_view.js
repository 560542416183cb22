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
