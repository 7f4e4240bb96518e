import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { ClassesApi } from '../../api/classes';

// Whether the signed-in account teaches a class, for the frame's "Class" tab: asked at sign-in and
// again after a class is created or deleted. Only the latest answer lands; a failure changes nothing.
export function useTeaching(api: ClassesApi, loggedIn: boolean): { teaching: boolean; refresh(): void } {
  const [teaching, setTeaching] = useState(false);
  const latest = useRef(0);
  const refresh = useCallback(() => {
    const ask = ++latest.current;
    if (!loggedIn) {
      setTeaching(false);
      return;
    }
    api.list().then(
      (list) => ask === latest.current && setTeaching(list.teaching.length > 0),
      () => undefined,
    );
  }, [api, loggedIn]);
  useEffect(refresh, [refresh]);
  return { teaching, refresh };
}
