// One-shot timers keyed by the ids the session engine hands out.
export class Timers {
  private readonly pending = new Map<number, ReturnType<typeof setTimeout>>();

  start(id: number, delayMs: number, fire: (id: number) => void): void {
    this.cancel(id);
    const handle = setTimeout(() => {
      this.pending.delete(id);
      fire(id);
    }, delayMs);
    this.pending.set(id, handle);
  }

  cancel(id: number): void {
    const handle = this.pending.get(id);
    if (handle === undefined) return;
    clearTimeout(handle);
    this.pending.delete(id);
  }

  get size(): number {
    return this.pending.size;
  }
}
