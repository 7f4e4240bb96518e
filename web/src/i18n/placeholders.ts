// Fills "{name}" placeholders in one pass over the text, so a value that itself looks like a
// placeholder (or holds "$&") is inserted as plain text and never expanded.
export function fillPlaceholders(text: string, values: Record<string, string>): string {
  const filled = new Set<string>();
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => {
    if (filled.has(name) || !Object.prototype.hasOwnProperty.call(values, name)) return whole;
    filled.add(name);
    return values[name];
  });
}

// The placeholder names a text holds, in order of appearance.
export function placeholdersOf(text: string): string[] {
  return Array.from(text.matchAll(/\{(\w+)\}/g), (match) => match[1]);
}
