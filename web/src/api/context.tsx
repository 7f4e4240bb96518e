import { createContext, type ComponentChildren } from 'preact';
import { useContext } from 'preact/hooks';
import { accountApi, type AccountApi } from './account';
import { resultsApi, type ResultsApi } from './results';

export interface Api {
  account: AccountApi;
  results: ResultsApi;
}

// The page's own server unless a test hands in another.
const ApiContext = createContext<Api>({ account: accountApi(), results: resultsApi() });

export function ApiProvider({ api, children }: { api: Api; children?: ComponentChildren }) {
  return <ApiContext.Provider value={api}>{children}</ApiContext.Provider>;
}

export function useApi(): Api {
  return useContext(ApiContext);
}
