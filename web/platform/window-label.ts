// Every window of the application is the same page; the `view` query of its address says
// which window it is.

export type WindowLabel = 'main' | 'widget' | 'radar';

export function windowLabelOf(view: string | null): WindowLabel {
  return view === 'widget' || view === 'radar' ? view : 'main';
}

export function currentWindowLabel(): WindowLabel {
  return windowLabelOf(new URLSearchParams(window.location.search).get('view'));
}
