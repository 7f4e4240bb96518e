import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// The theme's colour variables as the stylesheet defines them, light (:root) and dark (.dark).
const css = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../src/styles/theme.css'), 'utf8');

function variables(selector: string): Map<string, [number, number, number]> {
  const block = new RegExp(`(?:^|\\n)${selector.replace('.', '\\.')} \\{([^}]*)\\}`).exec(css)![1];
  const found = new Map<string, [number, number, number]>();
  for (const [, name, h, s, l] of block.matchAll(/--([\w-]+): ([\d.]+) ([\d.]+)% ([\d.]+)%;/g)) {
    found.set(name, [Number(h), Number(s), Number(l)]);
  }
  return found;
}

const light = variables(':root');
const dark = new Map([...light, ...variables('.dark')]);

function rgb([h, s, l]: [number, number, number]): number[] {
  const sat = s / 100;
  const lig = l / 100;
  const k = (n: number) => (n + h / 30) % 12;
  const a = sat * Math.min(lig, 1 - lig);
  return [0, 8, 4].map((n) => lig - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1)));
}

function luminance(colour: [number, number, number]): number {
  const [r, g, b] = rgb(colour).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: [number, number, number], b: [number, number, number]): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// Text colour on the surface it is set on, as the frame's pages use them.
const pairs = [
  ['foreground', 'background'],
  ['card-foreground', 'card'],
  ['muted-foreground', 'background'],
  ['muted-foreground', 'card'],
  ['muted-foreground', 'chrome'],
  ['primary-text', 'background'],
  ['primary-text', 'card'],
  ['primary-text', 'chrome'],
  ['primary-foreground', 'primary-fill'],
  ['destructive-text', 'card'],
  ['chrome-text', 'chrome'],
  ['secondary-foreground', 'secondary'],
] as const;

describe.each([
  ['light', light],
  ['dark', dark],
])('%s theme', (_name, theme) => {
  it.each(pairs)('%s on %s reaches 4.5:1', (text, surface) => {
    expect(contrast(theme.get(text)!, theme.get(surface)!)).toBeGreaterThanOrEqual(4.5);
  });
});

it('reads the given values (white, and #EA580C as the primary colour)', () => {
  expect(rgb(light.get('background')!).map((c) => Math.round(c * 255))).toEqual([255, 255, 255]);
  expect(rgb(light.get('primary')!).map((c) => Math.round(c * 255))).toEqual([234, 88, 12]);
});
