// An article generation outlives the studio that started it. The agent may take minutes to
// write and publish, and the studio is created anew each time its tab is shown: an analyst who
// looks at the board meanwhile must still find the article, and the match marked as written
// (so it is not generated and published a second time), when they come back. The running job
// and its last outcome live here for the page's life; the outcome is stored (written mark and
// draft) before any studio sees it, and the studio shows the job while it runs.

import { reactive } from 'vue';
import { CLOUD_PRICE_CENTS, type CloudArticleReply } from '../prompt';
import type { Match } from '../../match/match';
import { markWritten, saveDraft } from './studio-storage';
import { bodyOfArticle, errorText, generationMessage, type StudioMessage } from './studio-texts';

/** The host waits this long for the agent (its own limit for the call). */
export const GENERATION_LIMIT_SECONDS = 200;

export interface GenerationJob {
  account: string;
  match: Match;
  market: string;
  selection: string;
  /** Taken when the job starts, so that a later edit cannot change what the reply becomes. */
  openingLine: string;
  /** Date.now() at the start. */
  startedAt: number;
}

export interface GenerationOutcome {
  /** Counts outcomes, so that a studio can tell a new one from the one it has shown. */
  seq: number;
  matchId: string;
  market: string;
  selection: string;
  /** The new body; null when the generation failed (the body stays as it was). */
  body: string | null;
  message: StudioMessage;
  /** Whether a studio has shown the message. */
  shown: boolean;
}

export const generation = reactive({
  job: null as GenerationJob | null,
  outcome: null as GenerationOutcome | null,
});

let seq = 0;

/**
 * Runs one generation: `ask` sends the request and reads the agent's reply. Does nothing
 * while another runs. The article is kept as the account's draft for the match and the match
 * is marked as written before the outcome is published.
 */
export async function runGeneration(job: GenerationJob, ask: () => Promise<CloudArticleReply>): Promise<void> {
  if (generation.job) return;
  generation.job = job;
  const matchId = String(job.match.id);
  const settled = { matchId, market: job.market, selection: job.selection };
  try {
    const reply = await ask();
    const body = bodyOfArticle(reply.article, job.openingLine);
    if (job.account) markWritten(job.account, matchId);
    saveDraft({ ...settled, reason: body, priceCents: CLOUD_PRICE_CENTS });
    generation.outcome = { seq: ++seq, ...settled, body, message: generationMessage(reply), shown: false };
  } catch (failure) {
    generation.outcome = { seq: ++seq, ...settled, body: null, message: { kind: 'error', text: errorText(failure) }, shown: false };
  } finally {
    generation.job = null;
  }
}

/** Whole seconds since the job started. */
export function elapsedSeconds(job: GenerationJob, now = Date.now()): number {
  return Math.max(0, Math.floor((now - job.startedAt) / 1000));
}
