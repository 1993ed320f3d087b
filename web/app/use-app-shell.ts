// The root state of a window: restoring the session, following session changes, the title,
// and in the main window the tabs, the login request, guest mode, the helper windows and the
// events that other windows and views send.

import { computed, getCurrentScope, onScopeDispose, reactive, watch } from 'vue';
import {
  currentSession,
  endpoints,
  isCertifiedExpert,
  listen,
  loadSession,
  logout,
  onSessionChange,
  type Session,
} from '../platform/client';
import { closeWindow, exitApp, focusWindow, setWindowTitle, type WindowLabel } from '../platform/shell';
import { clearAccountData, QUANT_PICK_KEY, WIDGET_OPEN_KEY } from './account-reset';
import { clearAccountNotice } from './account-notice';
import { applications } from './application-status';
import { closeAuxWindows, openAuxWindow, type AuxLabel } from './aux-windows';
import { chooseMainContent } from './main-content';
import { readStored, removeStored } from './page-storage';
import { closeSignInPrompt } from './sign-in-prompt';
import { deepLinkTab, navigationTabs, type TabKey } from './tabs';
import { windowTitle } from './window-title';

export type MatchId = number | string;

export const WIDGET_SELECT_EVENT = 'widget://select';
export const QUANT_PICK_EVENT = 'aa-quant-pick';

export function useAppShell(label: WindowLabel) {
  const state = reactive({
    restored: false,
    session: null as Session | null,
    tab: 'board' as TabKey,
    menuOpen: false,
    loginRequested: false,
    guestMode: false,
    /** The match the board should show; the board clears it once applied. */
    selectedMatchId: null as MatchId | null,
    windowError: '',
    focusHostApply: false,
  });
  const stops: Array<() => void> = [];
  let disposed = false;

  const signedIn = computed(() => state.session !== null);
  const expert = computed(() => isCertifiedExpert(state.session?.clientRole));
  const guest = computed(() => !signedIn.value && state.guestMode);
  const tabs = computed(() => navigationTabs({ signedIn: signedIn.value, expert: expert.value }));
  const content = computed(() =>
    chooseMainContent({
      signedIn: signedIn.value,
      loginRequested: state.loginRequested,
      guestMode: state.guestMode,
      tab: state.tab,
      expert: expert.value,
      hostLoading: applications.host.loading,
      hostStatus: applications.host.status,
    }),
  );
  const title = computed(() =>
    windowTitle(label, { restored: state.restored, signedIn: signedIn.value, tab: state.tab }),
  );

  watch(
    title,
    (text) => {
      document.title = text;
      setWindowTitle(label, text).catch(() => {});
    },
    { immediate: true },
  );

  async function start(): Promise<void> {
    document.addEventListener('contextmenu', suppressContextMenu);
    stops.push(() => document.removeEventListener('contextmenu', suppressContextMenu));
    stops.push(onSessionChange(followSession));
    // Asked once per page; later callers get the same answer.
    endpoints().catch(() => {});
    try {
      await loadSession();
    } catch (error) {
      console.warn('[app] 恢复会话失败', error);
    }
    if (disposed) return;
    state.restored = true;
    followSession(currentSession());
    if (label === 'main') startMainWindow();
  }

  function startMainWindow(): void {
    state.guestMode = state.session === null;
    const linked = deepLinkTab(new URLSearchParams(window.location.search).get('view'));
    if (linked && !state.session) state.loginRequested = true;
    if (linked && state.session) state.tab = linked;
    if (state.session && readStored(WIDGET_OPEN_KEY) === '1') void openAux('widget');
    window.addEventListener(QUANT_PICK_EVENT, onQuantPick);
    stops.push(() => window.removeEventListener(QUANT_PICK_EVENT, onQuantPick));
    stops.push(listen<unknown>(WIDGET_SELECT_EVENT, onWidgetSelect));
  }

  function followSession(next: Session | null): void {
    const previous = state.session;
    state.session = next;
    if (next) {
      state.loginRequested = false;
      closeSignInPrompt();
      if (previous && previous.account !== next.account) reset();
    } else if (previous) {
      reset();
      // Signed out on purpose: show the login view, not the guest board.
      state.guestMode = false;
    }
  }

  function reset(): void {
    void closeAuxWindows();
    switchTab('board');
    state.focusHostApply = false;
    clearAccountData();
    clearAccountNotice();
  }

  function switchTab(tab: TabKey): void {
    state.tab = tab;
    if (tab !== 'settings') state.focusHostApply = false;
    state.menuOpen = false;
  }

  /** The settings tab, scrolled to the host application or not. */
  function openSettings(focusHostApply: boolean): void {
    switchTab('settings');
    state.focusHostApply = focusHostApply;
  }

  function toggleMenu(): void {
    state.menuOpen = !state.menuOpen;
  }

  function closeMenu(): void {
    state.menuOpen = false;
  }

  async function openAux(aux: AuxLabel): Promise<void> {
    state.menuOpen = false;
    state.windowError = '';
    const failure = await openAuxWindow(aux);
    if (failure !== null) state.windowError = failure;
  }

  async function signOut(): Promise<void> {
    state.menuOpen = false;
    try {
      await logout();
    } catch (error) {
      console.warn('[app] 退出登录时出错', error);
    }
    // The session is gone from memory even when the secret store refused; follow it here
    // too, since the change listeners are skipped in that case.
    followSession(currentSession());
  }

  function requestLogin(): void {
    state.loginRequested = true;
  }

  function enterGuest(): void {
    state.guestMode = true;
    state.loginRequested = false;
  }

  async function exitApplication(): Promise<void> {
    try {
      await exitApp(0);
    } catch {
      await closeWindow(label).catch(() => {});
    }
  }

  function onQuantPick(): void {
    if (expert.value) switchTab('write');
    else removeStored([QUANT_PICK_KEY]);
  }

  function onWidgetSelect(matchId: unknown): void {
    if (typeof matchId !== 'number' && typeof matchId !== 'string') return;
    state.selectedMatchId = matchId;
    switchTab('board');
    focusWindow('main').catch(() => {});
  }

  if (getCurrentScope()) {
    onScopeDispose(() => {
      disposed = true;
      for (const stop of stops.splice(0)) stop();
    });
  }

  return {
    state,
    signedIn,
    expert,
    guest,
    tabs,
    content,
    start,
    switchTab,
    openSettings,
    toggleMenu,
    closeMenu,
    openAux,
    signOut,
    requestLogin,
    enterGuest,
    exitApplication,
  };
}

function suppressContextMenu(event: Event): void {
  event.preventDefault();
}
