// Every call to the local server: the session cookie always travels, bodies are JSON, and every
// failure becomes a RequestError that keeps what the server said about it, for the screens to show
// in the user's language (src/i18n/requestErrors.ts).

export class RequestError extends Error {
  // The answer's status; none when nothing answered at all.
  readonly status: number | undefined;
  // The server's own words (`error`), in English; none when it gave none.
  readonly serverText: string | undefined;
  // The text key that says it in the user's language (`code`), when the server gave one.
  readonly code: string | undefined;
  // Retry-After, when the answer said how many seconds to wait.
  readonly retryAfterSeconds: number | undefined;
  constructor(
    message: string,
    status?: number,
    details: { serverText?: string; code?: string; retryAfterSeconds?: number } = {},
  ) {
    super(message);
    this.name = 'RequestError';
    this.status = status;
    this.serverText = details.serverText;
    this.code = details.code;
    this.retryAfterSeconds = details.retryAfterSeconds;
  }
}

export interface RequestOptions {
  method?: string;
  body?: unknown;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

const nonEmptyText = (value: unknown) => (typeof value === 'string' && value !== '' ? value : undefined);

// Only the form in whole seconds: a date there names no wait the texts could say.
function retryAfterOf(response: Response): number | undefined {
  const value = response.headers.get('Retry-After');
  return value !== null && /^\d{1,9}$/.test(value.trim()) ? Number(value.trim()) : undefined;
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
    const fields = body !== null && typeof body === 'object' ? (body as { error?: unknown; code?: unknown }) : {};
    const serverText = nonEmptyText(fields.error);
    throw new RequestError(serverText ?? `Request failed (${response.status})`, response.status, {
      serverText,
      code: nonEmptyText(fields.code),
      retryAfterSeconds: retryAfterOf(response),
    });
  }
  try {
    return (await response.json()) as T;
  } catch (error) {
    // An answer, but not one that can be read.
    throw new RequestError(messageOf(error), response.status);
  }
}
