// The writing studio's state and actions: the match, market and selection, the article body
// with its generation, data digest and quant reasons, the templates and style learning, the
// consent to publish, the preview and the copy. The match field, the odds reference and the
// message line are composables of their own; this one ties them together and owns the
// quant-pick listener. A generation belongs to the page, not to the studio (see
// article-generation): while one runs, the match, the pick and the body it rests on are
// locked, and a studio opened meanwhile or afterwards takes up the draft it left.

import { computed, nextTick, onScopeDispose, reactive, ref, watch } from 'vue';
import { api, currentSession, getAccessToken, refreshSession } from '../../platform/client';
import { readStored } from '../../app/page-storage';
import { matchEndpoints } from '../../match/endpoints';
import type { Match } from '../../match/match';
import { QUANT_PICK_STORAGE_KEY, readCarriedPick, type CarriedPick } from '../../match/quant-pick';
import { zoneState } from '../../time';
import {
  addCustomTemplate,
  AGENT_UNAVAILABLE_TEXT,
  CLOUD_PRICE_CENTS,
  type CloudArticleFields,
  fetchCloudTemplate,
  learnStyle,
  listTemplates,
  loadArticleModule,
  readSyncConsent,
  removeCustomTemplate,
  requestCloudArticle,
  resolveAgentBase,
  templateStyle,
  writeSyncConsent,
} from '../prompt';
import { elapsedSeconds, generation, runGeneration } from './article-generation';
import { copyText } from './copy-text';
import { takeAnnouncedPick, QUANT_PICK_EVENT } from './pick-inbox';
import { resolvePick } from './quant-apply';
import {
  OPENING_LINE_KEY,
  readDraft,
  readText,
  saveDraft,
  saveText,
  TEMPLATE_ID_KEY,
  writtenMatches,
} from './studio-storage';
import { appendParagraph, errorText, generateButton, previewText } from './studio-texts';
import { matchTitle } from './match-search';
import { useMatchPicker } from './use-match-picker';
import { useOddsReference } from './use-odds-reference';
import { useStudioMessage } from './use-studio-message';
import { isMarketKey, lineOfPick, marketLabel, MARKETS, selectionLabelOf, selectionOf } from './write-markets';

export const BUILTIN_TEMPLATE_ID = 'veteran';
export const MY_TEMPLATE_NAME = '我的模版';
export const PICK_WHILE_GENERATING_TEXT = '正在生成文章，量化首选未带入；生成结束后请重新带入';

// The last pick applied in this page, so that reopening the studio never applies it twice.
let lastAppliedTs: number | null = null;

export function useWriteStudio() {
  const account = currentSession()?.account ?? '';
  const { message, ok, error } = useStudioMessage();
  const written = ref(writtenMatches(account));
  const generating = computed(() => generation.job !== null);
  const picker = useMatchPicker({ written, locked: generating, onError: error });
  const reference = useOddsReference();
  const templates = ref(listTemplates());

  const state = reactive({
    market: '',
    selection: '',
    body: '',
    templateId: initialTemplateId(),
    openingLine: readText(OPENING_LINE_KEY) ?? '',
    consent: readSyncConsent(account),
    pick: readCarriedPick(readStored(QUANT_PICK_STORAGE_KEY)) as CarriedPick | null,
    inserting: false,
    learning: false,
    styleOpen: false,
    styleText: '',
  });
  // While a quant pick is applied, the watchers below leave market, selection and body alone.
  let applying = false;
  let disposed = false;

  // The clock of the elapsed-time line; it ticks only while a generation runs.
  const now = ref(Date.now());
  let ticker: ReturnType<typeof setInterval> | null = null;
  const elapsed = computed(() => (generation.job ? elapsedSeconds(generation.job, now.value) : 0));

  const match = picker.selected;
  const matchId = computed(() => picker.state.selectedId);
  const isWritten = computed(() => matchId.value !== null && written.value.has(matchId.value));
  const line = computed(() => lineOfPick(state.market, reference.lines.value));
  const selectionChoices = computed(() => MARKETS.find((one) => one.key === state.market)?.selections ?? []);
  const generateState = computed(() =>
    generateButton({
      hasMatch: match.value !== null,
      market: state.market,
      selection: state.selection,
      written: isWritten.value,
      generating: generating.value,
    }),
  );
  const pickReasons = computed(() => state.pick?.reasonsText ?? '');
  const pickIsThisMatch = computed(() => state.pick !== null && state.pick.matchId === matchId.value);
  const preview = computed(() => {
    void zoneState.rev;
    return previewText({ match: match.value, market: state.market, selection: state.selection, line: line.value, body: state.body });
  });

  // The match the studio showed before the last change, and what a change of match cleared
  // from a typed body, so that the analyst can take the change back.
  let shownMatch: Match | null = null;
  const cleared = ref<{ match: Match; market: string; selection: string; body: string } | null>(null);

  watch(matchId, (id) => {
    if (!applying) {
      cleared.value =
        shownMatch && state.body.trim() !== ''
          ? { match: shownMatch, market: state.market, selection: state.selection, body: state.body }
          : null;
      state.market = '';
      state.selection = '';
      state.body = '';
      if (id === null) picker.clearSelection();
      if (cleared.value) ok(`已换场，${matchTitle(cleared.value.match)} 的正文已清空；可点「撤销换场」找回`);
    }
    shownMatch = match.value;
    void reference.rebuild(id);
  });
  watch(
    () => state.market,
    () => {
      if (!applying) state.selection = '';
    },
  );
  watch(
    () => state.templateId,
    (id) => saveText(TEMPLATE_ID_KEY, id),
  );
  watch(
    () => state.openingLine,
    (text) => saveText(OPENING_LINE_KEY, text),
  );
  watch(
    () => [matchId.value, state.market, state.selection, state.body] as const,
    ([id, market, selection, body]) =>
      saveDraft({ matchId: id ?? '', market, selection, reason: body, priceCents: CLOUD_PRICE_CENTS }),
  );

  function initialTemplateId(): string {
    const list = listTemplates();
    const stored = readText(TEMPLATE_ID_KEY);
    if (stored && list.some((one) => one.id === stored)) return stored;
    return list.find((one) => !one.builtin)?.id ?? BUILTIN_TEMPLATE_ID;
  }

  function setConsent(consent: boolean): void {
    state.consent = consent;
    if (account) writeSyncConsent(account, consent);
  }

  async function generate(): Promise<void> {
    const picked = match.value;
    if (!generateState.value.enabled || !picked) return;
    const fields: Omit<CloudArticleFields, 'token'> = {
      account,
      matchId: String(picked.id),
      market: state.market,
      selection: state.selection,
      marketLabel: marketLabel(state.market),
      selectionLabel: selectionLabelOf(state.market, state.selection, line.value),
      handicapLine: line.value,
      priceCents: CLOUD_PRICE_CENTS,
      quantNote: state.pick && state.pick.matchId === String(picked.id) ? state.pick.reasonsText : '',
      style: templateStyle(state.templateId),
    };
    const consent = state.consent;
    const job = {
      account,
      match: picked,
      market: state.market,
      selection: state.selection,
      openingLine: state.openingLine,
      startedAt: Date.now(),
    };
    await runGeneration(job, async () => {
      const base = await resolveAgentBase();
      if (!base) throw new Error(AGENT_UNAVAILABLE_TEXT);
      await refreshSession().catch(() => null);
      const token = (await getAccessToken().catch(() => null)) ?? '';
      return requestCloudArticle(base, { ...fields, token }, consent);
    });
  }

  /** A finished generation: its article goes into the body when this studio shows its match. */
  function takeOutcome(): void {
    const outcome = generation.outcome;
    if (!outcome || outcome.shown) return;
    outcome.shown = true;
    written.value = writtenMatches(account);
    if (outcome.body !== null && matchId.value === outcome.matchId) state.body = outcome.body;
    if (outcome.message.kind === 'ok') ok(outcome.message.text);
    else error(outcome.message.text);
  }

  watch(() => generation.outcome?.seq, takeOutcome);
  watch(
    generating,
    (running) => {
      if (ticker !== null) clearInterval(ticker);
      ticker = null;
      now.value = Date.now();
      if (running) ticker = setInterval(() => (now.value = Date.now()), 1_000);
    },
    { immediate: true },
  );

  /** Back to the match, pick and body a change of match cleared. */
  async function undoClear(): Promise<void> {
    const before = cleared.value;
    if (!before || generating.value) return;
    cleared.value = null;
    await preset(before.match, before.market, before.selection, before.body);
  }

  /** Selects a match with its market, selection and (when given) body, leaving the watchers' clearing out. */
  async function preset(picked: Match, market: string, selection: string, body?: string): Promise<void> {
    applying = true;
    picker.select(picked);
    state.market = market;
    state.selection = selection;
    if (body !== undefined) state.body = body;
    await nextTick();
    applying = false;
  }

  /**
   * On opening: the running generation's match and pick, else the stored draft's, when its
   * match is still upcoming. The body comes back with it.
   */
  async function restoreDraft(): Promise<void> {
    const draft = readDraft();
    const job = generation.job;
    if (job) {
      const body = draft && draft.matchId === String(job.match.id) ? draft.reason : undefined;
      await preset(job.match, job.market, job.selection, body);
      return;
    }
    // Nothing to restore, or the analyst has chosen a match while the lists were loading.
    if (!draft || picker.state.selectedId !== null) return;
    const listed = [...picker.upcoming.value, ...picker.topLeague.value].find((row) => String(row.id) === draft.matchId);
    const found = listed ?? (await readMatch(draft.matchId).catch(() => null));
    if (disposed || !found || typeof found !== 'object' || (found.status && found.status !== 'NS')) return;
    const market = isMarketKey(draft.market) ? draft.market : '';
    await preset(found, market, market ? selectionOf(market, draft.selection) : '', draft.reason);
  }

  async function insertData(): Promise<void> {
    const picked = match.value;
    if (!picked || state.inserting || generating.value) return;
    state.inserting = true;
    try {
      const { gatherContext } = await loadArticleModule();
      const digest = await gatherContext(picked);
      state.body = appendParagraph(state.body, digest);
      ok('已插入平台数据，可在此基础上改写');
    } catch (failure) {
      error(errorText(failure));
    } finally {
      state.inserting = false;
    }
  }

  function insertReasons(): void {
    if (!pickReasons.value || generating.value) return;
    state.body = appendParagraph(state.body, pickReasons.value);
    ok('已插入量化理由（保留原有正文）');
  }

  async function readMatch(id: string): Promise<Match | null> {
    const token = await getAccessToken();
    return api<Match | null>('GET', matchEndpoints.match(id), { token });
  }

  async function applyPick(): Promise<void> {
    state.pick = readCarriedPick(readStored(QUANT_PICK_STORAGE_KEY));
    const pick = state.pick;
    if (generating.value) {
      if (pick && pick.ts !== lastAppliedTs) error(PICK_WHILE_GENERATING_TEXT);
      return;
    }
    const applied = await resolvePick(pick, lastAppliedTs, picker.upcoming.value, readMatch);
    if (disposed) return;
    if (applied && generating.value) {
      error(PICK_WHILE_GENERATING_TEXT);
    } else if (applied) {
      lastAppliedTs = applied.ts;
      await preset(applied.match, applied.market, applied.selection);
      ok('已带入量化首选：比赛/玩法/选项已预选');
    } else if (pick && pick.ts !== lastAppliedTs) {
      error('量化理由已就绪；该场暂不可取（网络或权限）');
    }
  }

  function onQuantPick(): void {
    takeAnnouncedPick();
    void applyPick();
  }

  function removeMyTemplate(): void {
    const selected = templates.value.find((one) => one.id === state.templateId);
    if (!selected || selected.builtin) return;
    removeCustomTemplate(selected.id);
    templates.value = listTemplates();
    state.templateId = BUILTIN_TEMPLATE_ID;
  }

  async function learn(): Promise<void> {
    if (state.learning || state.styleText.trim() === '') return;
    state.learning = true;
    try {
      const style = await learnStyle(state.styleText, state.consent);
      if (disposed) return;
      const created = addCustomTemplate(MY_TEMPLATE_NAME, style);
      templates.value = listTemplates();
      state.templateId = created.id;
      state.styleOpen = false;
      ok('已提炼你的写作风格并生成「我的模版」');
    } catch (failure) {
      error(errorText(failure));
    } finally {
      state.learning = false;
    }
  }

  async function copy(): Promise<void> {
    if (!match.value) return;
    try {
      await copyText(preview.value);
      ok('已复制全文，可粘贴到你自己的平台');
    } catch {
      error('复制失败，请手动选择预览文本复制');
    }
  }

  async function start(): Promise<void> {
    window.addEventListener(QUANT_PICK_EVENT, onQuantPick);
    void resolveAgentBase()
      .then((base) => fetchCloudTemplate(base))
      .catch(() => null);
    await picker.load();
    if (disposed) return;
    await restoreDraft();
    if (disposed) return;
    takeOutcome();
    // The shell opens the studio in answer to a carried pick, after the event has passed.
    if (!disposed && takeAnnouncedPick()) await applyPick();
  }

  onScopeDispose(() => {
    disposed = true;
    if (ticker !== null) clearInterval(ticker);
    window.removeEventListener(QUANT_PICK_EVENT, onQuantPick);
    reference.cancel();
  });

  return {
    state,
    picker,
    reference,
    templates,
    message,
    match,
    isWritten,
    line,
    selectionChoices,
    generateState,
    generating,
    elapsed,
    cleared,
    undoClear,
    pickReasons,
    pickIsThisMatch,
    preview,
    start,
    setConsent,
    generate,
    insertData,
    insertReasons,
    removeMyTemplate,
    learn,
    copy,
  };
}

