// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openShellMidi } from '../../src/runtime/midi';
import { bridgeNames } from '../../src/runtime/shellBridge';
import { midiProblem } from '../../src/screens/practice/useMidiKeyboards';

afterEach(() => {
  delete document.documentElement.dataset.pimlowMidiInputs;
  delete document.documentElement.dataset.pimlowMidiSequencer;
});

describe('why no MIDI keyboard answers', () => {
  it.each([
    ['nobody asked', 'listening', [], false, null],
    ['a keyboard answers', 'listening', ['Keys'], true, null],
    ['none is connected', 'listening', [], true, 'noKeyboard'],
    ['the browser refused', 'refused', [], true, 'refused'],
    ['the browser has no Web MIDI', 'unsupported', [], true, 'unsupported'],
    ['the desktop has no sequencer', 'noSequencer', [], true, 'noSequencer'],
    ['the browser is still asking', 'ask', [], true, null],
  ] as const)('%s', (_case, access, inputs, asked, problem) => {
    expect(midiProblem(access, inputs, asked)).toBe(problem);
  });
});

describe("the desktop shell's bridge", () => {
  it('tells the page the keyboards connected and whether there is a sequencer at all', () => {
    const onInputs = vi.fn();
    const onSequencer = vi.fn();
    const root = document.documentElement;
    root.dataset.pimlowMidiInputs = '["Keystation 49 MIDI 1"]';
    root.dataset.pimlowMidiSequencer = 'true';
    const connection = openShellMidi({ onMessage: () => undefined, onInputs, onSequencer });
    expect(onInputs).toHaveBeenLastCalledWith(['Keystation 49 MIDI 1']);
    expect(onSequencer).toHaveBeenLastCalledWith(true);
    root.dataset.pimlowMidiInputs = '[]';
    root.dataset.pimlowMidiSequencer = 'false';
    window.dispatchEvent(new Event(bridgeNames.states.midiSequencer.event));
    expect(onInputs).toHaveBeenLastCalledWith([]);
    expect(onSequencer).toHaveBeenLastCalledWith(false);
    connection.close();
  });
});
