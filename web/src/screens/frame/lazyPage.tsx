import type { ComponentType } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { CoreUnavailable } from '../../components/core-unavailable/CoreUnavailable';

// A page the first screen never shows: its script and stylesheet are left out of the start-up
// bundle, fetched the first time the page is shown (from the offline worker's cache once it has
// one) and kept for the rest of the visit.
export function lazyPage<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<ComponentType<P>> | undefined;

  return function LazyPage(props: P) {
    const [page, setPage] = useState<{ Page?: ComponentType<P>; failed?: boolean }>(() => ({ Page: loaded }));
    useEffect(() => {
      if (page.Page) return;
      let live = true;
      loading ??= load().then((Page) => (loaded = Page));
      loading.then(
        (Page) => live && setPage({ Page }),
        () => {
          // A later showing tries again.
          loading = undefined;
          if (live) setPage({ failed: true });
        },
      );
      return () => {
        live = false;
      };
    }, [page.Page]);

    if (page.failed) return <CoreUnavailable />;
    if (!page.Page) return <div class="page-column" aria-busy="true" />;
    return <page.Page {...props} />;
  };
}
