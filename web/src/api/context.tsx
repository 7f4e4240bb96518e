import { createContext, type ComponentChildren } from 'preact';
import { useContext } from 'preact/hooks';
import { accountApi, type AccountApi } from './account';
import { assignmentsApi, type AssignmentsApi } from './assignments';
import { classesApi, type ClassesApi } from './classes';
import { progressApi, resultsApi, type ProgressApi, type ResultsApi } from './results';

// The one way the screens reach the server.
export interface Api {
  account: AccountApi;
  results: ResultsApi;
  progress: ProgressApi;
  classes: ClassesApi;
  assignments: AssignmentsApi;
}

// The page's own server unless a test hands in another.
const ApiContext = createContext<Api>({
  account: accountApi(),
  results: resultsApi(),
  progress: progressApi(),
  classes: classesApi(),
  assignments: assignmentsApi(),
});

export function ApiProvider({ api, children }: { api: Api; children?: ComponentChildren }) {
  return <ApiContext.Provider value={api}>{children}</ApiContext.Provider>;
}

export function useApi(): Api {
  return useContext(ApiContext);
}
