// Every call to the local server: the session cookie always travels, bodies are JSON, and every
// failure becomes a RequestError whose message can be shown unchanged.

export class RequestError extends Error {
  // The answer's status; none when nothing answered at all.
  readonly status: number | undefined;
  // The answer's Retry-After in seconds, when it gave one (429, 503).
  retryAfterSeconds: number | undefined = undefined;
  // The answer's `code`: the key of the interface's text that says what `message` says, shown in
  // the language of the moment.
  code: string | undefined = undefined;
  constructor(message: string, status?: number) {
    super(message);
    this.name = 'RequestError';
    this.status = status;
  }
}

export interface RequestOptions {
  method?: string;
  body?: unknown;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Retry-After as a number of seconds; its other form, an HTTP date, the server never sends.
function retryAfterSeconds(value: string | null): number | undefined {
  if (value === null || !/^\d{1,9}$/.test(value.trim())) return undefined;
  return Number(value.trim());
}

// `base` is empty in the interface (paths are relative to the page); tests give a server's origin.
export async function request<T = unknown>(path: string, options: RequestOptions = {}, base = ''): Promise<T> {
  let response: Response;
  try {
    response = await fetch(base + path, {
      method: options.method ?? 'GET',
      credentials: 'include',
      headers: { 'Content-Type': 'application/json' },
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
    });
  } catch (error) {
    throw new RequestError(messageOf(error));
  }
  if (!response.ok) {
    let body: unknown = {};
    try {
      body = await response.json();
    } catch {
      body = {};
    }
    const fields: { error?: unknown; code?: unknown } =
      body !== null && typeof body === 'object' ? (body as { error?: unknown; code?: unknown }) : {};
    const { error, code } = fields;
    const failure = new RequestError(
      typeof error === 'string' && error !== '' ? error : `Request failed (${response.status})`,
      response.status,
    );
    failure.retryAfterSeconds = retryAfterSeconds(response.headers.get('Retry-After'));
    if (typeof code === 'string' && code !== '') failure.code = code;
    throw failure;
  }
  try {
    return (await response.json()) as T;
  } catch (error) {
    throw new RequestError(messageOf(error));
  }
}
