// The table files a run reads: the six demo tables built into the page, each
// replaced by a file of the same name that the user loaded. Loaded files are
// kept in the browser (a store, IndexedDB in the page) for later visits and
// never leave it.

// The six names, in the order of the scoring systems: four players, then
// three.
export const TABLE_NAMES = ['3S4.DAT', '3S3.DAT', '3R4.DAT', '3R3.DAT', '3SN4.DAT', '3SN3.DAT'];

export const SYSTEMS = [
  { number: 1, name: 'СОЧИ/ЛЕНИНГРАД', tables: ['3S4.DAT', '3S3.DAT'] },
  { number: 2, name: 'РОСТОВ', tables: ['3R4.DAT', '3R3.DAT'] },
  { number: 3, name: 'СОЧИ С НДГ', tables: ['3SN4.DAT', '3SN3.DAT'] },
];

// A table file is four rows of eleven numbers; anything this large is not one.
export const MAX_TABLE_BYTES = 1 << 20;

// The table name a file's name stands for (any case), or null.
export function tableNameOf(fileName) {
  const name = String(fileName).toUpperCase();
  return TABLE_NAMES.includes(name) ? name : null;
}

export class TableSet {
  // `demo`: name -> bytes for the six names; `store`: where loaded files are
  // kept (IndexedDbStore, MemoryStore).
  constructor(demo, store) {
    this.demo = new Map(Object.entries(demo));
    this.store = store;
    this.mine = new Map(); // name -> { bytes, loadedAt }
    this.problem = ''; // why loaded files cannot be kept, if they cannot
    this.listeners = [];
  }

  // The files kept from earlier visits. A store that fails leaves the demo
  // tables in use and says so in `problem`.
  async load() {
    try {
      for (const record of await this.store.loadAll()) {
        const name = tableNameOf(record.name);
        if (name) this.mine.set(name, { bytes: new Uint8Array(record.bytes), loadedAt: record.loadedAt });
      }
    } catch (error) {
      this.problem = `your tables cannot be kept in this browser (${describe(error)})`;
    }
    this.changed();
  }

  // The bytes a run reads for `name` (in capitals).
  get(name) {
    return this.mine.get(name)?.bytes ?? this.demo.get(name);
  }

  // Each of the six names with where its table comes from.
  inUse() {
    return TABLE_NAMES.map((name) => {
      const mine = this.mine.get(name);
      return mine
        ? { name, source: 'yours', size: mine.bytes.length, loadedAt: mine.loadedAt }
        : { name, source: 'demo', size: this.demo.get(name)?.length ?? 0 };
    });
  }

  get allDemo() {
    return this.mine.size === 0;
  }

  // `files`: [{ name, bytes }]. Files of the six names replace the demo
  // tables of those names; the others are turned down with the reason.
  async add(files) {
    const accepted = [];
    const rejected = [];
    const loadedAt = Date.now();
    for (const file of files) {
      const name = tableNameOf(file.name);
      if (!name) rejected.push({ name: file.name, reason: `not a table file name (${TABLE_NAMES.join(', ')})` });
      else if (file.bytes.length > MAX_TABLE_BYTES) rejected.push({ name: file.name, reason: 'too large for a table file' });
      else {
        this.mine.set(name, { bytes: new Uint8Array(file.bytes), loadedAt });
        accepted.push(name);
      }
    }
    if (accepted.length > 0) {
      try {
        for (const name of accepted)
          await this.store.save({ name, bytes: this.mine.get(name).bytes, loadedAt });
      } catch (error) {
        this.problem = `your tables are used now but cannot be kept in this browser (${describe(error)})`;
      }
      this.changed();
    }
    return { accepted, rejected };
  }

  // Back to the six demo tables; the kept files are deleted.
  async useDemo() {
    this.mine.clear();
    try {
      await this.store.clear();
    } catch (error) {
      this.problem = `your tables could not be deleted from this browser (${describe(error)})`;
    }
    this.changed();
  }

  onChange(listener) {
    this.listeners.push(listener);
  }

  changed() {
    for (const listener of this.listeners) listener(this);
  }
}

function describe(error) {
  return (error && (error.message || error.name)) || String(error);
}

// A store in memory: for tests, and for a browser without IndexedDB.
export class MemoryStore {
  constructor() {
    this.records = new Map();
  }
  async loadAll() {
    return [...this.records.values()];
  }
  async save(record) {
    this.records.set(record.name, { ...record, bytes: new Uint8Array(record.bytes) });
  }
  async clear() {
    this.records.clear();
  }
}

// The loaded files in the browser's IndexedDB: database "vist", one record
// per table name.
export class IndexedDbStore {
  constructor(indexedDB, { database = 'vist', objectStore = 'tables' } = {}) {
    this.indexedDB = indexedDB;
    this.database = database;
    this.objectStore = objectStore;
    this.db = null;
  }

  open() {
    if (!this.db) {
      this.db = new Promise((resolve, reject) => {
        if (!this.indexedDB) {
          reject(new Error('IndexedDB is not available'));
          return;
        }
        const request = this.indexedDB.open(this.database, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(this.objectStore, { keyPath: 'name' });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new Error('the table store is blocked by another tab'));
      });
    }
    return this.db;
  }

  async transaction(mode, work) {
    const db = await this.open();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(this.objectStore, mode);
      const result = work(tx.objectStore(this.objectStore));
      tx.oncomplete = () => resolve(result.result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error ?? new Error('the table store was aborted'));
    });
  }

  loadAll() {
    return this.transaction('readonly', (store) => store.getAll());
  }
  save(record) {
    return this.transaction('readwrite', (store) => store.put(record));
  }
  clear() {
    return this.transaction('readwrite', (store) => store.clear());
  }
}
