// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SessionEvent } from '../../src/core';
import { bridgeNames } from '../../src/runtime/shellBridge';
import { useMidiKeyboards } from '../../src/screens/practice/useMidiKeyboards';

// The desktop window's web engine, whose keyboards come through the shell's bridge.
const userAgent = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(navigator), 'userAgent');
beforeEach(() => {
  Object.defineProperty(navigator, 'userAgent', { value: 'Mozilla/5.0 QtWebEngine/6.4.2', configurable: true });
});
afterEach(() => {
  delete (navigator as { userAgent?: string }).userAgent;
  if (userAgent) Object.defineProperty(Object.getPrototypeOf(navigator), 'userAgent', userAgent);
  delete document.documentElement.dataset[bridgeNames.states.midiInputs.attribute];
});

function shellSends(bytes: number[]) {
  act(() => {
    window.dispatchEvent(
      new MessageEvent('message', { data: { [bridgeNames.messages.midiMessage]: bytes }, source: window }),
    );
  });
}

describe('MIDI keyboards through the shell', () => {
  it('hand each note to the dispatch of the moment, not the first one', () => {
    const first = vi.fn<(event: SessionEvent) => void>();
    const second = vi.fn<(event: SessionEvent) => void>();
    const { result, rerender } = renderHook(({ dispatch }) => useMidiKeyboards(dispatch), {
      initialProps: { dispatch: first },
    });
    expect(result.current.access).toBe('listening');
    shellSends([0x90, 60, 100]);
    expect(first).toHaveBeenCalledWith({ type: 'midiMessage', data: [0x90, 60, 100] });

    rerender({ dispatch: second });
    shellSends([0x90, 62, 90]);
    expect(second).toHaveBeenCalledWith({ type: 'midiMessage', data: [0x90, 62, 90] });
    expect(first).toHaveBeenCalledTimes(1);
  });

  it('name the keyboards the shell says are connected', () => {
    const { result } = renderHook(() => useMidiKeyboards(() => undefined));
    const { attribute, event } = bridgeNames.states.midiInputs;
    act(() => {
      document.documentElement.dataset[attribute] = JSON.stringify(['Piano 88', 7]);
      window.dispatchEvent(new Event(event));
    });
    expect(result.current.inputs).toEqual(['Piano 88']);
  });
});
