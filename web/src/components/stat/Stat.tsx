import type { ComponentChildren } from 'preact';
import './stat.css';

// A figure under its label, as the progress page's rows and the class's roster show them.
export function Stat({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <div class="progress-stat">
      <span class="progress-stat__label">{label}</span>
      <span class="progress-stat__value">{children}</span>
    </div>
  );
}
