// Stands in for a MIDI keyboard, which this machine has not got.
import type { Page } from 'playwright-core';

// A Web MIDI access with inputs the test plugs in and plays: window.__midi.plug(name) and
// window.__midi.play(bytes). `keyboard: false` starts with none plugged in; `refuse` refuses the
// access as a user who said no would.
export async function fakeMidi(page: Page, options: { keyboard?: boolean; refuse?: boolean } = {}): Promise<void> {
  await page.addInitScript(
    ({ keyboard, refuse }) => {
      type Handler = ((event: Event) => void) | null;
      interface Port {
        id: string;
        name: string;
        manufacturer: string;
        state: string;
        type: string;
        onmidimessage: Handler;
      }
      const inputs = new Map<string, Port>();
      let access: { inputs: Map<string, Port>; onstatechange: Handler } | null = null;
      const plug = (name: string) => {
        inputs.set(name, {
          id: name,
          name,
          manufacturer: 'Test',
          state: 'connected',
          type: 'input',
          onmidimessage: null,
        });
        access?.onstatechange?.(new Event('statechange'));
      };
      // From the first keyboard plugged in.
      const play = (bytes: number[]) => {
        const first = inputs.values().next().value as Port;
        first.onmidimessage?.(Object.assign(new Event('midimessage'), { data: new Uint8Array(bytes) }));
      };
      if (keyboard) plug('Fake Keys');
      Object.defineProperty(navigator, 'requestMIDIAccess', {
        value: (asked?: { sysex?: boolean }) => {
          if (asked?.sysex || refuse) return Promise.reject(new DOMException('refused', 'SecurityError'));
          access = { inputs, onstatechange: null };
          return Promise.resolve({
            ...access,
            outputs: new Map(),
            sysexEnabled: false,
            get onstatechange() {
              return access!.onstatechange;
            },
            set onstatechange(h: Handler) {
              access!.onstatechange = h;
            },
          });
        },
      });
      (window as unknown as { __midi: unknown }).__midi = { plug, play };
    },
    { keyboard: options.keyboard ?? true, refuse: options.refuse ?? false },
  );
}
