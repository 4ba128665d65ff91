// The view's subscription to the plate list: the calling component is drawn
// again after every operation of the list.
import { useEffect, useState } from 'preact/hooks';
import type { PlateList } from './plateList';

export function usePlateList(list: PlateList): PlateList {
  const [, setVersion] = useState(list.version);
  useEffect(() => {
    const unsubscribe = list.subscribe(() => setVersion(list.version));
    // The core may have arrived between the drawing and this subscription.
    setVersion(list.version);
    return unsubscribe;
  }, [list]);
  return list;
}
