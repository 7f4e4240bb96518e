import type { PimlowCore } from '../core';
import { catalogue, type TextKey } from './catalogue';

// A refusal's `code` when the catalogue has a text that says the same in every language; none for
// any other, whose English words are then shown as the server gave them.
export function serverErrorKey(code: unknown): TextKey | undefined {
  return typeof code === 'string' &&
    code.startsWith('serverError') &&
    Object.prototype.hasOwnProperty.call(catalogue, code)
    ? (code as TextKey)
    : undefined;
}

// The figures the server's refusals name, from the core's own constants: never typed twice.
export function serverErrorFigures(core: PimlowCore | null): Record<string, string> {
  return core ? { maxAccents: String(core.maxMarksPerCharacter) } : {};
}
