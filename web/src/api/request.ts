// Every call to the local server: the session cookie always travels, bodies are JSON, and every
// failure becomes a RequestError whose message can be shown unchanged.

export class RequestError extends Error {
  // The answer's status; none when nothing answered at all.
  readonly status: number | undefined;
  // The catalogue key the server named for its error ("serverError…"), shown in the user's language.
  readonly code: string | undefined;
  constructor(message: string, status?: number, code?: string) {
    super(message);
    this.name = 'RequestError';
    this.status = status;
    this.code = code;
  }
}

export interface RequestOptions {
  method?: string;
  body?: unknown;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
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
    throw new RequestError(
      typeof fields.error === 'string' && fields.error !== '' ? fields.error : `Request failed (${response.status})`,
      response.status,
      typeof fields.code === 'string' && fields.code !== '' ? fields.code : undefined,
    );
  }
  try {
    return (await response.json()) as T;
  } catch (error) {
    throw new RequestError(messageOf(error));
  }
}
