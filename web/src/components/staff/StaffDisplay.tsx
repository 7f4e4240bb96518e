import { useEffect, useRef, useState } from 'preact/hooks';
import type { Key, Mode, PimlowCore } from '../../core';
import './StaffDisplay.css';

type Renderer = import('opensheetmusicdisplay').OpenSheetMusicDisplay;

export interface StaffDisplayProps {
  core: PimlowCore;
  refMidi: number;
  targetMidi: number;
  keyName: Key;
  mode: Mode;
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

export function StaffDisplay({ core, refMidi, targetMidi, keyName, mode }: StaffDisplayProps) {
  const area = useRef<HTMLDivElement>(null);
  const renderer = useRef<Promise<Renderer | null> | null>(null);
  const theme = useThemeClass();

  useEffect(() => {
    const element = area.current;
    if (!element) return;
    renderer.current ??= loadRenderer().then(
      ({ OpenSheetMusicDisplay }) =>
        new OpenSheetMusicDisplay(element, {
          autoResize: true,
          backend: 'svg',
          drawTitle: false,
          drawPartNames: false,
          drawMetronomeMarks: false,
        }),
      () => null,
    );
    const score = core.buildIntervalScore(refMidi, targetMidi, keyName, mode);
    let current = true;
    renderer.current
      .then(async (osmd) => {
        if (!osmd || !current) return;
        osmd.setOptions({ defaultColorMusic: musicColour(element) });
        await osmd.load(score);
        if (current) osmd.render();
      })
      // A score the renderer cannot read leaves the panel empty; the exercise goes on.
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [core, refMidi, targetMidi, keyName, mode, theme]);

  useEffect(
    () => () => {
      // The display is gone: stop the renderer's resize listener.
      renderer.current?.then((osmd) => osmd?.setOptions({ autoResize: false })).catch(() => undefined);
    },
    [],
  );

  return <div class="staff-display" ref={area} data-testid="staff-display" />;
}
