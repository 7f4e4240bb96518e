import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Every text colour the stylesheets set, on the fill the same rule sets (or, without one, on each
// surface a text may stand on), in both themes: WCAG AA, 4.5:1 (3:1 for large text). Control
// outlines reach 3:1 on the surfaces.
const src = join(dirname(fileURLToPath(import.meta.url)), '../../src');
const files = (dir: string): string[] =>
  readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? files(join(dir, entry.name)) : entry.name.endsWith('.css') ? [join(dir, entry.name)] : [],
  );
const sheets = files(src).map((file) => ({ file: relative(src, file), css: readFileSync(file, 'utf8') }));
const theme = sheets.find((sheet) => sheet.file.endsWith('theme.css'))!.css;

type Rgb = [number, number, number];

function variables(selector: string): Map<string, string> {
  const block = new RegExp(`(?:^|\\n)\\s*${selector.replace('.', '\\.')} \\{([^}]*)\\}`).exec(theme)![1]!;
  return new Map([...block.matchAll(/--([\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name!, value!.trim()]));
}
const light = variables(':root');
const dark = new Map([...light, ...variables('.dark')]);

function hslToRgb(h: number, s: number, l: number): Rgb {
  const a = (s / 100) * Math.min(l / 100, 1 - l / 100);
  const k = (n: number) => (n + h / 30) % 12;
  const f = (n: number) => l / 100 - a * Math.max(-1, Math.min(k(n) - 3, 9 - k(n), 1));
  return [f(0), f(8), f(4)];
}

// A colour as a declaration writes it: `hsl(var(--name))`, `hsl(var(--name) / 0.1)`, `#rrggbb`.
function colour(value: string, vars: Map<string, string>): { rgb: Rgb; alpha: number } | null {
  const hex = /^#([0-9a-f]{6}|[0-9a-f]{3})$/i.exec(value.trim());
  if (hex) {
    const digits = hex[1]!.length === 3 ? [...hex[1]!].map((d) => d + d).join('') : hex[1]!;
    return { rgb: [0, 2, 4].map((i) => parseInt(digits.slice(i, i + 2), 16) / 255) as Rgb, alpha: 1 };
  }
  const v = /^hsl\(var\(--([\w-]+)\)(?:\s*\/\s*([\d.]+))?\)$/.exec(value.trim());
  if (!v || !vars.has(v[1]!)) return null;
  const [h, s, l] = vars
    .get(v[1]!)!
    .split(/\s+/)
    .map((part) => parseFloat(part));
  return { rgb: hslToRgb(h!, s!, l!), alpha: v[2] === undefined ? 1 : Number(v[2]) };
}

const over = (top: { rgb: Rgb; alpha: number }, below: Rgb): Rgb =>
  top.rgb.map((c, i) => top.alpha * c + (1 - top.alpha) * below[i]!) as Rgb;

function luminance(rgb: Rgb): number {
  const [r, g, b] = rgb.map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}
function contrast(a: Rgb, b: Rgb): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high! + 0.05) / (low! + 0.05);
}

interface Rule {
  file: string;
  selector: string;
  decls: Map<string, string>;
}
const rules: Rule[] = sheets.flatMap(({ file, css }) =>
  [...css.replace(/\/\*[\s\S]*?\*\//g, '').matchAll(/([^{}]+)\{([^{}]*)\}/g)].map(([, selector, body]) => ({
    file,
    selector: selector!.trim().replace(/\s+/g, ' '),
    decls: new Map(
      [...body!.matchAll(/([\w-]+)\s*:\s*([^;]+);/g)].map(([, name, value]) => [name!, value!.trim()] as const),
    ),
  })),
);

// Inactive controls (WCAG's exemption) and print-only rules are left out.
const exempt = /inactive|locked|(?<!not\():disabled|print-title/;
// Where a text without a fill of its own may stand.
const surfaces = (file: string) =>
  /Header|Footer/.test(file) ? ['chrome'] : /NotFound/.test(file) ? [] : ['background', 'card'];

// Large text, and icons (non-text: 3:1).
function large(decls: Map<string, string>, selector = ''): boolean {
  if (/icon/.test(selector)) return true;
  const size = parseFloat(decls.get('font-size') ?? '1');
  const bold = Number(decls.get('font-weight') ?? 400) >= 700;
  return size >= 1.5 || (bold && size >= 1.17);
}

function textPairs(themeName: 'light' | 'dark') {
  const vars = themeName === 'light' ? light : dark;
  const pairs: { where: string; ratio: number; needed: number }[] = [];
  for (const rule of rules) {
    if (exempt.test(rule.selector) || rule.file.endsWith('theme.css')) continue;
    const isDark = rule.selector.startsWith('.dark ');
    if (isDark !== (themeName === 'dark')) {
      // A rule for the light page also holds on the dark one unless a `.dark` rule replaces it.
      if (isDark || rules.some((r) => r.selector === `.dark ${rule.selector}` && r.decls.has('color'))) continue;
    }
    const text = rule.decls.get('color');
    const fill = rule.decls.get('background') ?? rule.decls.get('background-color');
    if (!text) continue;
    const fg = colour(text, vars);
    if (!fg) continue;
    const bg = fill ? colour(fill, vars) : null;
    const below = rule.file.includes('NotFound') ? [] : surfaces(rule.file);
    const grounds: [string, Rgb][] = below.map((name) => [name, colour(`hsl(var(--${name}))`, vars)!.rgb]);
    // The frame's surface: the accent over the page, where a page's own texts stand.
    if (below.includes('background')) {
      const tint = Number(vars.get('frame-tint'));
      grounds.push(['frame', over({ rgb: colour('hsl(var(--accent))', vars)!.rgb, alpha: tint }, grounds[0]![1])]);
    }
    if (bg) {
      const bases = grounds.length > 0 ? grounds : ([['page', [1, 1, 1]]] as [string, Rgb][]);
      for (const [name, base] of bases) {
        pairs.push({
          where: `${rule.file} ${rule.selector} on its fill over ${name}`,
          ratio: contrast(over(fg, over(bg, base)), over(bg, base)),
          needed: large(rule.decls, rule.selector) ? 3 : 4.5,
        });
      }
    } else {
      for (const [name, base] of grounds) {
        pairs.push({
          where: `${rule.file} ${rule.selector} on ${name}`,
          ratio: contrast(over(fg, base), base),
          needed: large(rule.decls, rule.selector) ? 3 : 4.5,
        });
      }
    }
  }
  return pairs;
}

function outlinePairs(themeName: 'light' | 'dark') {
  const vars = themeName === 'light' ? light : dark;
  return ['background', 'card'].map((surface) => ({
    where: `control border on ${surface}`,
    ratio: contrast(colour('hsl(var(--control-border))', vars)!.rgb, colour(`hsl(var(--${surface}))`, vars)!.rgb),
  }));
}

describe.each(['light', 'dark'] as const)('%s theme', (themeName) => {
  it('gives every text the stylesheets colour its contrast', () => {
    const pairs = textPairs(themeName);
    // The walk finds the pairs that matter: a guard against a parser that finds nothing.
    expect(pairs.length).toBeGreaterThan(40);
    expect(pairs.filter((p) => p.ratio < p.needed).map((p) => `${p.where}: ${p.ratio.toFixed(2)}`)).toEqual([]);
  });

  it('draws control outlines and the focus ring at 3:1', () => {
    expect(outlinePairs(themeName).filter((p) => p.ratio < 3)).toEqual([]);
    const vars = themeName === 'light' ? light : dark;
    const ring = colour('hsl(var(--focus-ring))', vars)!.rgb;
    for (const surface of ['background', 'card']) {
      expect(contrast(ring, colour(`hsl(var(--${surface}))`, vars)!.rgb)).toBeGreaterThanOrEqual(3);
    }
  });
});

it('reads the given values (white, and #EA580C as the primary colour)', () => {
  expect(colour('hsl(var(--background))', light)!.rgb.map((c) => Math.round(c * 255))).toEqual([255, 255, 255]);
  expect(colour('hsl(var(--primary))', light)!.rgb.map((c) => Math.round(c * 255))).toEqual([234, 88, 12]);
});
