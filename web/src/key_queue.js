// The bytes typed into the page's terminal, waiting for the core to take
// them: in the order typed, as UTF-8, with a bound so that a huge paste
// cannot fill the memory.

export const WAIT_READY = 0;
export const WAIT_TIMEOUT = 1;
export const WAIT_ENDED = 2;

const encoder = new TextEncoder();

export class KeyQueue {
  // `limit`: bytes kept waiting at most; what comes beyond is dropped, as a
  // terminal drops keys typed into a full buffer.
  constructor({ limit = 65536 } = {}) {
    this.limit = limit;
    this.bytes = new Uint8Array(0);
    this.ended = false;
    this.waiter = null;
  }

  // Typed keys: a string (as the terminal component gives them) or bytes.
  push(data) {
    if (this.ended) return;
    const more = typeof data === 'string' ? encoder.encode(data) : data;
    const room = Math.max(0, this.limit - this.bytes.length);
    if (room === 0 || more.length === 0) return;
    const joined = new Uint8Array(this.bytes.length + Math.min(room, more.length));
    joined.set(this.bytes);
    joined.set(more.subarray(0, room), this.bytes.length);
    this.bytes = joined;
    this.wake(WAIT_READY);
  }

  // No more keys: a waiting run sees the end of its input and ends.
  end() {
    this.ended = true;
    this.wake(this.bytes.length > 0 ? WAIT_READY : WAIT_ENDED);
  }

  // WAIT_READY at once when bytes wait, WAIT_ENDED once ended; otherwise a
  // promise of the first of: bytes typed, `timeoutMs` passed (-1: never),
  // the end.
  wait(timeoutMs) {
    if (this.bytes.length > 0) return WAIT_READY;
    if (this.ended) return WAIT_ENDED;
    return new Promise((resolve) => {
      const timer = timeoutMs >= 0 ? setTimeout(() => this.wake(WAIT_TIMEOUT), timeoutMs) : null;
      this.waiter = (outcome) => {
        if (timer !== null) clearTimeout(timer);
        resolve(outcome);
      };
    });
  }

  // Moves as many waiting bytes as fit into `into`; their count.
  take(into) {
    const n = Math.min(into.length, this.bytes.length);
    into.set(this.bytes.subarray(0, n));
    this.bytes = this.bytes.slice(n);
    return n;
  }

  drop() {
    this.bytes = new Uint8Array(0);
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
