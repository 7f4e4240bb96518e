import type { ComponentChildren } from 'preact';

export const DROVIK_URL = 'https://drovik.net';

// The maker's site opens in a window of its own that learns nothing about this page.
export function DrovikLink({
  href = DROVIK_URL,
  class: className,
  label,
  children,
}: {
  href?: string;
  class?: string;
  // The link's name when its content would say it more than once.
  label?: string;
  children?: ComponentChildren;
}) {
  return (
    <a href={href} target="_blank" rel="noopener noreferrer" class={className} aria-label={label}>
      {children}
    </a>
  );
}
