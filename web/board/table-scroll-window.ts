// Follows the scroll offset and height of the match table's list, quantised to rows so that
// scrolling within a row renders nothing new. Owns its resize observer and releases it with
// the component.

import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue';
import { firstVisibleRow } from './table-window';

export function useScrollWindow(list: Ref<HTMLElement | null>) {
  const firstRow = ref(0);
  const viewHeight = ref(0);
  let observer: ResizeObserver | null = null;

  function onScroll(): void {
    const el = list.value;
    if (el) firstRow.value = firstVisibleRow(el.scrollTop);
  }

  onMounted(() => {
    const el = list.value;
    if (!el) return;
    viewHeight.value = el.clientHeight;
    if (typeof ResizeObserver === 'function') {
      observer = new ResizeObserver(() => {
        viewHeight.value = el.clientHeight;
        onScroll();
      });
      observer.observe(el);
    }
  });
  onBeforeUnmount(() => observer?.disconnect());

  return { firstRow, viewHeight, onScroll };
}
