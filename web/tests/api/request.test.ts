import { afterAll, beforeAll, expect, it } from 'vitest';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { request, RequestError } from '../../src/api/request';
import { resultsApi } from '../../src/api/results';

// A real HTTP server on a loopback port answers as the cases below tell it to.
interface Seen {
  method?: string;
  url?: string;
  contentType?: string;
  body: string;
}
const seen: Seen[] = [];
const answers: Record<string, { status: number; body: string; headers?: Record<string, string> }> = {
  '/api/results': { status: 200, body: '{"summary":[],"summaryByMode":[],"summaryByLesson":[],"recent":[]}' },
  '/fails-plain': { status: 500, body: '' },
  '/fails-with-error': { status: 409, body: '{"error":"Username already taken"}' },
  '/fails-empty-error': { status: 400, body: '{"error":""}' },
  '/fails-with-assignment-code': {
    status: 409,
    body: '{"error":"This class already has 200 assignments","code":"serverErrorAssignmentLimit"}',
  },
  '/fails-with-odd-code': { status: 409, body: '{"error":"Taken","code":7}' },
  '/empty-ok': { status: 200, body: '' },
  '/too-many': {
    status: 429,
    body: '{"error":"Too many results at once. Try again in a moment."}',
    headers: { 'Retry-After': '12' },
  },
  '/too-many-until': { status: 429, body: '{}', headers: { 'Retry-After': 'Wed, 21 Oct 2026 07:28:00 GMT' } },
  '/fails-with-result-code': {
    status: 409,
    body: '{"error":"This result belongs to another account","code":"serverErrorResultAccount"}',
  },
  '/fails-with-code': {
    status: 429,
    body: '{"error":"Too many failed log-ins. Try again in 7 seconds.","code":"serverErrorLoginThrottled"}',
    headers: { 'Retry-After': '7' },
  },
};

let server: Server;
let base: string;

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    let text = '';
    req.on('data', (chunk) => (text += chunk));
    req.on('end', () => resolve(text));
  });
}

beforeAll(async () => {
  server = createServer(async (req, res) => {
    seen.push({
      method: req.method,
      url: req.url,
      contentType: req.headers['content-type'],
      body: await readBody(req),
    });
    const answer = answers[req.url ?? ''] ?? { status: 404, body: '{}' };
    res.writeHead(answer.status, { 'Content-Type': 'application/json', ...answer.headers });
    res.end(answer.body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

it('posts a result and gets the summary as JSON, always saying the body is JSON', async () => {
  seen.length = 0;
  const api = resultsApi(base);
  const result = {
    level: 1,
    lesson: 1,
    note: 'Sol',
    correct: true,
    timedOut: false,
    attempts: 1,
    octaves: '1',
    key: 'C',
    mode: 'major',
  } as const;
  await api.postResult(result);
  await expect(api.getResults()).resolves.toEqual({ summary: [], summaryByMode: [], summaryByLesson: [], recent: [] });
  expect(seen).toEqual([
    { method: 'POST', url: '/api/results', contentType: 'application/json', body: expect.any(String) },
    { method: 'GET', url: '/api/results', contentType: 'application/json', body: '' },
  ]);
  // The result as the engine made it, and the id the server stores it under once.
  expect(JSON.parse(seen[0]!.body)).toEqual({ ...result, id: expect.stringMatching(/^[0-9a-f-]{36}$/) });
});

it.each([
  ['/fails-plain', 'Request failed (500)'],
  ['/fails-with-error', 'Username already taken'],
  ['/fails-empty-error', 'Request failed (400)'],
])('turns a failure status from %s into a request error', async (path, message) => {
  const failure = request(path, {}, base);
  await expect(failure).rejects.toBeInstanceOf(RequestError);
  await expect(failure).rejects.toThrow(message);
});

it.each([
  ['/fails-with-assignment-code', 'serverErrorAssignmentLimit'],
  ['/fails-with-error', undefined],
  ['/fails-with-odd-code', undefined],
])('keeps the code of the failure from %s', async (path, code) => {
  const failure = await request(path, {}, base).catch((error: unknown) => error);
  expect(failure).toBeInstanceOf(RequestError);
  expect((failure as RequestError).code).toBe(code);
});

it('keeps the code of a refusal and the wait it names, beside the English text', async () => {
  const failure = await request('/fails-with-code', {}, base).catch((error: unknown) => error);
  expect(failure).toBeInstanceOf(RequestError);
  expect(failure).toMatchObject({
    message: 'Too many failed log-ins. Try again in 7 seconds.',
    status: 429,
    serverText: 'Too many failed log-ins. Try again in 7 seconds.',
    code: 'serverErrorLoginThrottled',
    retryAfterSeconds: 7,
  });
  const plain = await request('/fails-plain', {}, base).catch((error: unknown) => error);
  expect(plain).toMatchObject({ status: 500, serverText: undefined, code: undefined, retryAfterSeconds: undefined });
});

it('fails with the parser message on an empty success body', async () => {
  const failure = request('/empty-ok', {}, base);
  await expect(failure).rejects.toBeInstanceOf(RequestError);
  let parserMessage = '';
  try {
    JSON.parse('');
  } catch (error) {
    parserMessage = (error as Error).message;
  }
  await expect(failure).rejects.toThrow(parserMessage);
});

it('fails with the transport message when nothing answers', async () => {
  const closed = createServer();
  await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
  const port = (closed.address() as AddressInfo).port;
  await new Promise<void>((resolve) => closed.close(() => resolve()));
  const failure = request('/api/results', {}, `http://127.0.0.1:${port}`);
  await expect(failure).rejects.toBeInstanceOf(RequestError);
  await expect(failure).rejects.toThrow(/fetch failed/);
});

// The code names the interface's text that says the same, in the language shown when it is drawn.
it.each([
  ['/fails-with-result-code', 'This result belongs to another account', 'serverErrorResultAccount'],
  ['/fails-with-error', 'Username already taken', undefined],
  ['/fails-plain', 'Request failed (500)', undefined],
])('keeps the code of %s beside the server’s words', async (path, message, code) => {
  const failure = await request(path, {}, base).catch((error: unknown) => error);
  expect(failure).toBeInstanceOf(RequestError);
  expect((failure as RequestError).message).toBe(message);
  expect((failure as RequestError).code).toBe(code);
});

// The kept results wait as long as the server asks before they are sent again.
it.each([
  ['/too-many', 12],
  ['/too-many-until', undefined],
  ['/fails-with-error', undefined],
])('keeps the Retry-After of %s in seconds', async (path, seconds) => {
  const failure = await request(path, {}, base).catch((error: unknown) => error);
  expect(failure).toBeInstanceOf(RequestError);
  expect((failure as RequestError).retryAfterSeconds).toBe(seconds);
});
