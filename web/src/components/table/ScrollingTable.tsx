import type { ComponentChildren } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useLanguage } from '../../i18n';
import './ScrollingTable.css';

// A table that fits its card, or says that it scrolls: while its columns are wider than the card, a
// line under it says so. While it scrolls either way the region takes the keyboard's focus, so that
// arrow keys scroll it.
export function ScrollingTable({
  labelledBy,
  class: className = '',
  children,
}: {
  labelledBy: string;
  class?: string;
  children: ComponentChildren;
}) {
  const { t } = useLanguage();
  const region = useRef<HTMLDivElement>(null);
  const [scrolls, setScrolls] = useState(false);
  const [focusable, setFocusable] = useState(false);
  useEffect(() => {
    const element = region.current;
    if (!element) return;
    const measure = () => {
      const sideways = element.scrollWidth > element.clientWidth + 1;
      setScrolls(sideways);
      setFocusable(sideways || element.scrollHeight > element.clientHeight + 1);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    const table = element.firstElementChild;
    if (table) observer.observe(table);
    return () => observer.disconnect();
  }, []);
  const hintId = `${labelledBy}-scrolls`;
  return (
    <>
      <div
        ref={region}
        class={`scrolling-table ${className}`}
        role="region"
        aria-labelledby={labelledBy}
        aria-describedby={scrolls ? hintId : undefined}
        tabIndex={focusable ? 0 : undefined}
        data-scrolls={scrolls ? 'true' : 'false'}
      >
        {children}
      </div>
      {scrolls && (
        <p id={hintId} class="scrolling-table__hint">
          {t('tableScrolls')} <span aria-hidden="true">→</span>
        </p>
      )}
    </>
  );
}
