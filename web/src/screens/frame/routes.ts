// Every page of the application lives at "/"; the frame switches pages in its own state.
export type Route = { kind: 'frame' } | { kind: 'not-found'; path: string };

export function resolveRoute(path: string): Route {
  return path === '/' ? { kind: 'frame' } : { kind: 'not-found', path };
}
