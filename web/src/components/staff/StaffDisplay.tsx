import { useEffect, useRef, useState } from 'preact/hooks';
import './StaffDisplay.css';

type Renderer = import('opensheetmusicdisplay').OpenSheetMusicDisplay;

export interface StaffDisplayProps {
  // The MusicXML the core builds: an interval (`buildIntervalScore`) or a melody (`buildMelodyScore`).
  score: string;
  // What the staff shows, in words: its notes and what they are.
  description: string;
}

// The renderer is large: it is fetched the first time a staff is shown, never with the page.
let rendererModule: Promise<typeof import('opensheetmusicdisplay')> | undefined;
function loadRenderer() {
  rendererModule ??= import('opensheetmusicdisplay');
  return rendererModule;
}

// The notes take the text colour of the panel, so they follow the theme.
function musicColour(element: Element): string {
  const match = getComputedStyle(element).color.match(/\d+(\.\d+)?/g);
  if (!match || match.length < 3) return '#000000';
  return (
    '#' +
    match
      .slice(0, 3)
      .map((c) => Math.round(Number(c)).toString(16).padStart(2, '0'))
      .join('')
  );
}

function useThemeClass(): string {
  const [theme, setTheme] = useState(() => document.documentElement.className);
  useEffect(() => {
    const observer = new MutationObserver(() => setTheme(document.documentElement.className));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
    return () => observer.disconnect();
  }, []);
  return theme;
}

// The renderer's zoom for a drawing area of the given width: at 1 a staff space is 10 px. A desktop
// window gets about 1.4, so the two notes read at a glance; a phone keeps at least the natural size.
export function staffZoom(width: number): number {
  return Math.min(1.6, Math.max(1, width / 420));
}

export function StaffDisplay({ score, description }: StaffDisplayProps) {
  const area = useRef<HTMLDivElement>(null);
  const renderer = useRef<Promise<Renderer | null> | null>(null);
  const theme = useThemeClass();

  useEffect(() => {
    const element = area.current;
    if (!element) return;
    renderer.current ??= loadRenderer().then(
      ({ OpenSheetMusicDisplay }) => {
        const osmd = new OpenSheetMusicDisplay(element, {
          autoResize: true,
          backend: 'svg',
          drawTitle: false,
          drawPartNames: false,
          drawMetronomeMarks: false,
          // The one measure spans the area's width instead of its natural 200 px…
          stretchLastSystemLine: true,
        });
        // …however much wider the area is, and the page's margins (meant for a sheet of paper) shrink
        // to a staff space.
        const rules = osmd.EngravingRules;
        rules.LastSystemMaxScalingFactor = 100;
        rules.PageLeftMargin = 1;
        rules.PageRightMargin = 1;
        rules.PageTopMargin = 1;
        rules.PageBottomMargin = 1;
        return osmd;
      },
      () => null,
    );
    let current = true;
    renderer.current
      .then(async (osmd) => {
        if (!osmd || !current) return;
        osmd.setOptions({ defaultColorMusic: musicColour(element) });
        await osmd.load(score);
        if (!current) return;
        osmd.Zoom = staffZoom(element.clientWidth);
        osmd.render();
      })
      // A score the renderer cannot read leaves the panel empty; the exercise goes on.
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [score, theme]);

  // A new width (a turned phone, a resized window) sets the zoom that suits it; the renderer's own
  // re-layout on resize keeps whatever zoom it has.
  useEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      renderer.current
        ?.then((osmd) => {
          if (!osmd?.IsReadyToRender()) return;
          osmd.Zoom = staffZoom(width);
          osmd.render();
        })
        .catch(() => undefined);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      // The display is gone: stop the renderer's resize listener.
      renderer.current?.then((osmd) => osmd?.setOptions({ autoResize: false })).catch(() => undefined);
    };
  }, []);

  return <div class="staff-display" ref={area} data-testid="staff-display" role="img" aria-label={description} />;
}
