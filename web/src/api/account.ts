import type { AccountSettingsRecord } from '../core';
import { request } from './request';

// The account settings kept by the server for each user (GET/PUT "/api/settings").
export type AccountSettings = AccountSettingsRecord;

export interface SessionAnswer {
  loggedIn?: unknown;
  username?: unknown;
}

export interface AccountApi {
  register(username: string, password: string): Promise<unknown>;
  login(username: string, password: string): Promise<unknown>;
  logout(): Promise<unknown>;
  querySession(): Promise<SessionAnswer>;
  getSettings(): Promise<AccountSettings>;
  putSettings(settings: AccountSettings): Promise<unknown>;
}

export function accountApi(base = ''): AccountApi {
  return {
    register: (username, password) =>
      request('/api/auth/register', { method: 'POST', body: { username, password } }, base),
    login: (username, password) => request('/api/auth/login', { method: 'POST', body: { username, password } }, base),
    logout: () => request('/api/auth/logout', { method: 'POST' }, base),
    querySession: () => request<SessionAnswer>('/api/auth/session', {}, base),
    getSettings: () => request<AccountSettings>('/api/settings', {}, base),
    // Exactly the four fields, whatever else the caller's object carries.
    putSettings: ({ defaultLevel, iterationsPerLevel, responseTimeSeconds, noteNomenclature }) =>
      request(
        '/api/settings',
        { method: 'PUT', body: { defaultLevel, iterationsPerLevel, responseTimeSeconds, noteNomenclature } },
        base,
      ),
  };
}
