// The keys typed into the page's terminal, waiting for the core to take
// them: in the order typed, as UTF-8, each key event of the page (a key, or
// a paste) kept apart from the next, with a bound so that a huge paste
// cannot fill the memory. Ctrl+C is no byte among them: as a terminal turns
// it into a signal, it is taken out of the stream and recorded as a break,
// which the run sees at its next text or key wait however much is typed
// ahead.

export const WAIT_READY = 0;
export const WAIT_ENDED = 1;
export const WAIT_BREAK = 2;

const CTRL_C = 3;

const encoder = new TextEncoder();

export class KeyQueue {
  // `limit`: bytes kept waiting at most; what comes beyond is dropped, as a
  // terminal drops keys typed into a full buffer.
  constructor({ limit = 65536 } = {}) {
    this.limit = limit;
    this.bytes = new Uint8Array(0);
    this.ends = []; // where each waiting event ends, counted in this.bytes
    this.ended = false;
    this.breaks = false;
    this.waiter = null;
  }

  // One key event: a string (as the terminal component gives it) or bytes.
  push(data) {
    if (this.ended) return;
    let more = typeof data === 'string' ? encoder.encode(data) : data;
    if (more.includes(CTRL_C)) {
      this.breaks = true;
      more = more.filter((byte) => byte !== CTRL_C);
      this.wake(WAIT_BREAK);
    }
    const room = Math.max(0, this.limit - this.bytes.length);
    if (room === 0 || more.length === 0) return;
    const joined = new Uint8Array(this.bytes.length + Math.min(room, more.length));
    joined.set(this.bytes);
    joined.set(more.subarray(0, room), this.bytes.length);
    this.bytes = joined;
    this.ends.push(joined.length);
    this.wake(WAIT_READY);
  }

  // No more keys: a waiting run sees the end of its input and ends.
  end() {
    this.ended = true;
    this.wake(this.bytes.length > 0 ? WAIT_READY : WAIT_ENDED);
  }

  // WAIT_BREAK at once while a break is recorded, WAIT_READY while bytes
  // wait, WAIT_ENDED once ended; otherwise a promise of the first of: bytes
  // typed, a break, the end.
  wait() {
    if (this.breaks) return WAIT_BREAK;
    if (this.bytes.length > 0) return WAIT_READY;
    if (this.ended) return WAIT_ENDED;
    return new Promise((resolve) => {
      this.waiter = resolve;
    });
  }

  // Moves as many waiting bytes of the oldest event as fit into `into`.
  // { count, eventDone }: eventDone when they were the last of their event.
  take(into) {
    const end = this.ends[0] ?? 0;
    const count = Math.min(into.length, end);
    into.set(this.bytes.subarray(0, count));
    this.bytes = this.bytes.slice(count);
    this.ends = this.ends.map((e) => e - count);
    const eventDone = count > 0 && this.ends[0] === 0;
    if (eventDone) this.ends.shift();
    return { count, eventDone };
  }

  drop() {
    this.bytes = new Uint8Array(0);
    this.ends = [];
  }

  // True once for the Ctrl+C typed since the last call (several count as one).
  takeBreak() {
    const was = this.breaks;
    this.breaks = false;
    return was;
  }

  get waiting() {
    return this.bytes.length;
  }

  wake(outcome) {
    const waiter = this.waiter;
    this.waiter = null;
    if (waiter) waiter(outcome);
  }
}
