import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { Timers } from '../../src/runtime/timers';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('fires each timer once by its id, in order of due time, and forgets it', () => {
  const timers = new Timers();
  const fired: number[] = [];
  const fire = (id: number) => fired.push(id);
  timers.start(1, 1500, fire);
  timers.start(2, 450, fire);
  timers.start(3, 900, fire);
  expect(timers.size).toBe(3);
  vi.advanceTimersByTime(900);
  expect(fired).toEqual([2, 3]);
  vi.advanceTimersByTime(10_000);
  expect(fired).toEqual([2, 3, 1]);
  expect(timers.size).toBe(0);
});

it('cancels by id and leaves the others running', () => {
  const timers = new Timers();
  const fired: number[] = [];
  timers.start(7, 1000, (id) => fired.push(id));
  timers.start(8, 1000, (id) => fired.push(id));
  timers.cancel(7);
  timers.cancel(99); // unknown ids are ignored
  vi.advanceTimersByTime(1000);
  expect(fired).toEqual([8]);
});

it('restarting an id replaces its earlier schedule', () => {
  const timers = new Timers();
  const fired: number[] = [];
  timers.start(4, 100, (id) => fired.push(id));
  timers.start(4, 500, (id) => fired.push(id * 10));
  vi.advanceTimersByTime(1000);
  expect(fired).toEqual([40]);
});
