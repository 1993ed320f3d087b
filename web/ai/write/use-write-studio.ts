// The writing studio's state and actions: the match, market and selection, the article body
// with its generation, data digest and quant reasons, the templates and style learning, the
// consent to publish, the preview and the copy. The match field, the odds reference and the
// message line are composables of their own; this one ties them together and owns the
// quant-pick listener.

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
import { copyText } from './copy-text';
import { takeAnnouncedPick, QUANT_PICK_EVENT } from './pick-inbox';
import { resolvePick } from './quant-apply';
import {
  markWritten,
  OPENING_LINE_KEY,
  readText,
  saveDraft,
  saveText,
  TEMPLATE_ID_KEY,
  writtenMatches,
} from './studio-storage';
import { appendParagraph, bodyOfArticle, errorText, generateButton, generationMessage, previewText } from './studio-texts';
import { useMatchPicker } from './use-match-picker';
import { useOddsReference } from './use-odds-reference';
import { useStudioMessage } from './use-studio-message';
import { lineOfPick, marketLabel, MARKETS, selectionLabelOf } from './write-markets';

export const BUILTIN_TEMPLATE_ID = 'veteran';
export const MY_TEMPLATE_NAME = '我的模版';

// The last pick applied in this page, so that reopening the studio never applies it twice.
let lastAppliedTs: number | null = null;

export function useWriteStudio() {
  const account = currentSession()?.account ?? '';
  const { message, ok, error } = useStudioMessage();
  const written = ref(writtenMatches(account));
  const picker = useMatchPicker({ written, onError: error });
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
    generating: false,
    inserting: false,
    learning: false,
    styleOpen: false,
    styleText: '',
  });
  // While a quant pick is applied, the watchers below leave market, selection and body alone.
  let applying = false;
  let disposed = false;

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
      generating: state.generating,
    }),
  );
  const pickReasons = computed(() => state.pick?.reasonsText ?? '');
  const pickIsThisMatch = computed(() => state.pick !== null && state.pick.matchId === matchId.value);
  const preview = computed(() => {
    void zoneState.rev;
    return previewText({ match: match.value, market: state.market, selection: state.selection, line: line.value, body: state.body });
  });

  watch(matchId, (id) => {
    if (!applying) {
      state.market = '';
      state.selection = '';
      state.body = '';
      if (id === null) picker.clearSelection();
    }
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
    state.generating = true;
    try {
      const base = await resolveAgentBase();
      if (!base) throw new Error(AGENT_UNAVAILABLE_TEXT);
      await refreshSession().catch(() => null);
      const token = (await getAccessToken().catch(() => null)) ?? '';
      const reply = await requestCloudArticle(
        base,
        {
          account,
          matchId: String(picked.id),
          token,
          market: state.market,
          selection: state.selection,
          marketLabel: marketLabel(state.market),
          selectionLabel: selectionLabelOf(state.market, state.selection, line.value),
          handicapLine: line.value,
          priceCents: CLOUD_PRICE_CENTS,
          quantNote: state.pick && state.pick.matchId === String(picked.id) ? state.pick.reasonsText : '',
          style: templateStyle(state.templateId),
        },
        state.consent,
      );
      if (disposed) return;
      state.body = bodyOfArticle(reply.article, state.openingLine);
      if (account) markWritten(account, String(picked.id));
      written.value = writtenMatches(account);
      const outcome = generationMessage(reply);
      if (outcome.kind === 'ok') ok(outcome.text);
      else error(outcome.text);
    } catch (failure) {
      error(errorText(failure));
    } finally {
      state.generating = false;
    }
  }

  async function insertData(): Promise<void> {
    const picked = match.value;
    if (!picked || state.inserting) return;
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
    if (!pickReasons.value) return;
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
    const applied = await resolvePick(pick, lastAppliedTs, picker.upcoming.value, readMatch);
    if (disposed) return;
    if (applied) {
      applying = true;
      picker.select(applied.match);
      state.market = applied.market;
      state.selection = applied.selection;
      lastAppliedTs = applied.ts;
      await nextTick();
      applying = false;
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
    // The shell opens the studio in answer to a carried pick, after the event has passed.
    if (!disposed && takeAnnouncedPick()) await applyPick();
  }

  onScopeDispose(() => {
    disposed = true;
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

