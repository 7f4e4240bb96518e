import { afterAll, beforeAll } from 'vitest';
import type { Browser } from 'playwright-core';
import type { PimlowCore } from '../src/core';
import { coreUnderNode } from '../tests/loadCore';
import { launchChromium } from './browser';
import { startServer, type RunningServer } from './server';

export interface Suite {
  server: RunningServer;
  browser: Browser;
  core: PimlowCore;
}

// The real server with fresh data, Debian's Chromium and the core under Node, shared by the tests of
// one file: started before them, stopped after. The fields are filled once the tests run.
export function serverBrowserAndCore(): Suite {
  const suite = {} as Suite;
  beforeAll(async () => {
    [suite.server, suite.browser, suite.core] = await Promise.all([startServer(), launchChromium(), coreUnderNode()]);
  });
  afterAll(async () => {
    await suite.browser?.close();
    await suite.server?.stop();
  });
  return suite;
}
