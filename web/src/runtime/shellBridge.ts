// The desktop shell's bridge, as the page sees it: what the shell tells (states kept in the root
// element's data attributes with an event on window at each change, and messages posted to the window)
// and what the page may ask of it (an event on window). The names are the shell's list, which its
// page script reads too: a new state, message or request is one line there. In a browser none of this
// exists: states read as undefined and nothing answers a request.
import bridgeNames from '../../../shell/src/page_bridge_names.json';

export { bridgeNames };
export type ShellState = keyof typeof bridgeNames.states;
export type ShellMessage = keyof typeof bridgeNames.messages;
export type ShellRequest = keyof typeof bridgeNames.requests;

// The state as the shell last told it: text, or JSON for anything else.
export function shellState(state: ShellState): string | undefined {
  return document.documentElement.dataset[bridgeNames.states[state].attribute];
}

// Calls `listener` at each change of the state; the returned function stops it.
export function followShellState(state: ShellState, listener: () => void): () => void {
  const { event } = bridgeNames.states[state];
  window.addEventListener(event, listener);
  return () => window.removeEventListener(event, listener);
}

// The message's value when `event` is that message of the shell's (posted by this window itself).
export function shellMessage(message: ShellMessage, event: MessageEvent): unknown {
  if (event.source !== window || event.data === null || typeof event.data !== 'object') return undefined;
  return (event.data as Record<string, unknown>)[bridgeNames.messages[message]];
}

export function askShell(request: ShellRequest): void {
  window.dispatchEvent(new Event(bridgeNames.requests[request]));
}
