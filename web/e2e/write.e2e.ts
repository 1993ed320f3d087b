// The writing studio as the demo expert meets it in Chromium, against the real host in
// browser mode and the stand-in (platform, cloud agent and model service in one): a pick
// carried from the board's quant tab preselects an upcoming match, one press has the agent
// write and publish the article, the preview shows it and the copy puts it on the clipboard;
// the match is then written and cannot be picked again on this computer. The analyst can
// refuse publishing, and style learning adds "我的模版". A generation held at the agent
// keeps its match, pick and body locked, and outlives the studio when the analyst switches
// tabs: the article and the written mark are there when the studio opens again. Pictures go to
// GSCOPE_SCREENSHOT_DIR when set (docs/screenshots keeps the reviewed ones), else beside
// the other test results.

import path from 'node:path';
import { expect, test, type BrowserContext, type Page } from '@playwright/test';
import { demoAccounts, demoPasswordArgs, navTab, openApp, signIn, standin } from './app-page';
import { openHarness, useHostStack, type HostStack } from './fixtures';

const accounts = demoAccounts();
const stack = useHostStack({ standinArgs: demoPasswordArgs(accounts) });

interface MatchRecord {
  id: string;
  homeTeamName: string;
  homeTeamNameI18n?: string | null;
  awayTeamName: string;
  awayTeamNameI18n?: string | null;
  leagueName?: string | null;
  leagueNameI18n?: string | null;
}

interface GenerateRequest {
  account: string;
  matchId: string;
  token: string;
  consent: boolean;
  market: string;
  selection: string;
  marketLabel: string;
  selectionLabel: string;
  handicapLine: number | null;
  priceCents: number;
  quantNote: string;
  style: string;
}

const studio = (page: Page) => page.locator('[data-view="write"]');
const preview = (page: Page) => page.locator('[data-write="preview"]');
const generateButton = (page: Page) => page.locator('[data-write="generate"]');
const message = (page: Page) => page.locator('.write-view__message');
const matchField = (page: Page) => page.getByLabel('比赛（输入队名 / 联赛搜索）');

test.beforeEach(async () => {
  expect((await standin(stack(), 'POST', '/__test/agent/reset')).status).toBe(200);
});

async function picture(page: Page, name: string): Promise<void> {
  const size = page.viewportSize()!;
  const file = `${name}-${size.width}x${size.height}.png`;
  const dir = process.env.GSCOPE_SCREENSHOT_DIR;
  await page.screenshot({ path: dir ? path.resolve(dir, file) : test.info().outputPath(file) });
}

/** Visible texts and controls of the studio that cover one another or are cut off; empty when sound. */
function layoutFaults(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const root = document.querySelector('[data-view="write"]')!;
    const pieces = [...root.querySelectorAll<HTMLElement>('*')].filter((el) => {
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return false;
      const ownText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '');
      return el.matches('button, input, select, textarea') || ownText;
    });
    const name = (el: HTMLElement) => `${el.tagName.toLowerCase()}「${(el.textContent || el.getAttribute('placeholder') || '').trim().slice(0, 16)}」`;
    const faults: string[] = [];
    for (const el of pieces) {
      const scrolls = ['auto', 'scroll'].includes(getComputedStyle(el).overflowY) || el.matches('textarea, select');
      if (!scrolls && el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== 'visible') faults.push(`${name(el)} is cut off`);
    }
    if (root.getBoundingClientRect().right > document.documentElement.clientWidth + 1) faults.push('the studio is wider than the window');
    // The match list is a pop-up over the form: its rows are checked among themselves only.
    const layer = (el: HTMLElement) => (el.closest('.write-match__list') ? 'pop-up' : 'form');
    pieces.forEach((a, i) => {
      const ra = a.getBoundingClientRect();
      for (const b of pieces.slice(i + 1)) {
        if (a.contains(b) || b.contains(a) || layer(a) !== layer(b)) continue;
        const rb = b.getBoundingClientRect();
        const overlap = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left) > 1 && Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top) > 1;
        if (overlap) faults.push(`${name(a)} covers ${name(b)}`);
      }
    });
    return faults;
  });
}

function displayName(name: string, i18n: string | null | undefined): string {
  return i18n ? i18n : name;
}

function title(match: MatchRecord): string {
  return `${displayName(match.homeTeamName, match.homeTeamNameI18n)} vs ${displayName(match.awayTeamName, match.awayTeamNameI18n)}`;
}

/** Upcoming matches of the Premier League, with recent form on both sides (so the quant tab has a pick). */
async function upcomingTopMatches(s: HostStack): Promise<MatchRecord[]> {
  const list = await standin<{ data: { records: MatchRecord[] } }>(s, 'GET', `/matches?status=NS&pageSize=100&keyword=${encodeURIComponent('英超')}`);
  const cases = await standin<{ data: { noHistory: Array<{ matchId: string }>; thinHistory: Array<{ matchId: string }> } }>(s, 'GET', '/__test/matchday/cases');
  const thin = new Set([...cases.body.data.noHistory, ...cases.body.data.thinHistory].map((one) => one.matchId));
  const rows = list.body.data.records.filter((row) => !thin.has(row.id));
  expect(rows.length).toBeGreaterThan(2);
  return rows;
}

async function generateRequests(s: HostStack): Promise<GenerateRequest[]> {
  const { body } = await standin<{ data: { generate: GenerateRequest[] } }>(s, 'GET', '/__test/agent/requests');
  return body.data.generate;
}

/** While on, the agent holds every /generate reply (after logging its request) until it is turned off. */
async function holdGenerate(s: HostStack, on: boolean): Promise<void> {
  expect((await standin(s, 'POST', '/__test/agent/hold', { body: { generate: on } })).status).toBe(200);
}

async function writtenHere(page: Page, account: string): Promise<string[]> {
  return page.evaluate((name) => JSON.parse(localStorage.getItem('aa-written-matches') ?? '{}')[name] ?? [], account);
}

/** Opens the studio and chooses the match and the pick from the lists. */
async function choosePick(page: Page, match: MatchRecord, market: string, selection: string): Promise<void> {
  await navTab(page, '写分析').click();
  await matchField(page).fill(displayName(match.homeTeamName, match.homeTeamNameI18n));
  const row = page.locator(`.write-match__row[data-match-id="${match.id}"]`);
  await expect(row).toBeVisible({ timeout: 15_000 });
  await row.click();
  await expect(matchField(page)).toHaveValue(title(match));
  await page.getByLabel('玩法').selectOption(market);
  await page.getByLabel('选项').selectOption(selection);
}

async function openAsExpert(page: Page): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 820 });
  await openApp(page, stack());
  await signIn(page, accounts.expert.account, accounts.expert.password);
}

async function carryFromBoard(page: Page, context: BrowserContext, id: string): Promise<void> {
  await expect(page.locator('.mt-row[data-id]').first()).toBeVisible({ timeout: 15_000 });
  const widget = await context.newPage();
  await openHarness(widget, stack(), 'widget');
  await widget.evaluate((matchId) => window.gscopeHarness.emitTo('main', 'widget://select', matchId), id);
  await widget.close();
  await expect(page.locator(`.board-match-header[data-match-id="${id}"]`)).toBeVisible();
  await page.locator('.board-tab[data-tab="quant"]').click();
  const carry = page.locator('[data-panel="quant"] [data-analyst-entry="quant-carry"]');
  await expect(carry).toBeVisible({ timeout: 15_000 });
  await carry.click();
}

test('a carried quant pick is written, published, previewed and copied; the match is then written on this computer', async ({ page, context }) => {
  const [match] = await upcomingTopMatches(stack());
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: stack().origin });
  await openAsExpert(page);
  await carryFromBoard(page, context, match!.id);

  // The studio opens on the carried pick: match, market and selection preselected.
  await expect(studio(page)).toBeVisible();
  await expect(message(page)).toHaveText('已带入量化首选：比赛/玩法/选项已预选');
  await expect(matchField(page)).toHaveValue(title(match!));
  const carried = await page.evaluate(() => JSON.parse(localStorage.getItem('aa-quant-pick') ?? 'null'));
  await expect(page.getByLabel('玩法')).toHaveValue(carried.market);
  await expect(page.getByLabel('选项')).toHaveValue(carried.selection);
  await expect(page.getByRole('region', { name: '量化首选理由' })).toContainText('· 本场');
  await expect(page.getByRole('region', { name: '盘口参考' })).toContainText('→');
  await expect(preview(page)).toContainText(`【比赛】${title(match!)}`);
  await expect(page.locator('.write-consent')).toHaveText('已同意同步：用平台模型写稿并自动上架');

  await page.getByLabel('开场语（选填；有就加在每篇开头，没有就不加）').fill('大家好');
  await expect(generateButton(page)).toHaveText('一键生成文章');
  await generateButton(page).click();
  await expect(message(page)).toHaveText('云端首篇生成完成并已上架（base）', { timeout: 20_000 });

  const [sent] = await generateRequests(stack());
  expect(sent).toMatchObject({
    account: accounts.expert.account,
    matchId: match!.id,
    token: '***',
    consent: true,
    market: carried.market,
    selection: carried.selection,
    priceCents: 900,
    quantNote: carried.reasonsText,
    style: '',
  });
  expect(sent!.marketLabel).toBe(carried.market === 'WIN_DRAW_WIN' ? '胜平负' : '大小球');
  if (carried.market === 'TOTAL_GOALS') {
    expect(sent!.handicapLine).toEqual(expect.any(Number));
    expect(sent!.selectionLabel).toBe(`${carried.selection === 'OVER' ? '大' : '小'} ${sent!.handicapLine}`);
  } else {
    expect(sent!.handicapLine).toBeNull();
  }

  const body = await page.getByLabel('分析正文').inputValue();
  expect(body.startsWith('大家好 ')).toBe(true);
  expect(body).toContain('量化面板的首选理由也指向这个方向');
  const generated = await preview(page).textContent();
  expect(generated).toContain(`【推荐】${sent!.marketLabel} · ${sent!.selectionLabel}`);
  expect(generated!.endsWith(body)).toBe(true);
  await expect(generateButton(page)).toHaveText('本场已写');
  await expect(generateButton(page)).toBeDisabled();
  await expect(page.locator('.write-consent')).toContainText(' · 本场已写过（每账号每场一次）');

  // The quant reasons can be put in by hand too, after what is there.
  await page.getByRole('button', { name: '插入正文' }).click();
  await expect(message(page)).toHaveText('已插入量化理由（保留原有正文）');
  await expect(page.getByLabel('分析正文')).toHaveValue(`${body}\n\n${carried.reasonsText}`);
  const shown = await preview(page).textContent();
  expect(shown!.endsWith(carried.reasonsText)).toBe(true);

  await page.getByRole('button', { name: '一键复制' }).click();
  await expect(message(page)).toHaveText('已复制全文，可粘贴到你自己的平台');
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(shown);
  await page.mouse.move(1, 1);
  await picture(page, 'write-generated');
  expect(await layoutFaults(page)).toEqual([]);

  // Anew: the draft comes back with the written match; the match is out of the top-league
  // list, comes back only as the platform's search result, and cannot be picked again.
  await openApp(page, stack());
  await navTab(page, '写分析').click();
  await expect(matchField(page)).toHaveValue(title(match!));
  await expect(page.getByLabel('分析正文')).toHaveValue(`${body}\n\n${carried.reasonsText}`);
  await expect(generateButton(page)).toHaveText('本场已写');
  await matchField(page).click();
  await expect(page.locator('.write-match__row').first()).toBeVisible({ timeout: 15_000 });
  await expect(page.locator(`.write-match__row[data-match-id="${match!.id}"]`)).toHaveCount(0);
  await matchField(page).fill(displayName(match!.homeTeamName, match!.homeTeamNameI18n));
  const row = page.locator(`.write-match__row[data-match-id="${match!.id}"]`);
  await expect(row).toBeVisible({ timeout: 15_000 });
  await row.click();
  await expect(message(page)).toHaveText('本场已写过（每账号每场一次）');
  await expect(preview(page)).toHaveText(shown!);
  expect(await generateRequests(stack())).toHaveLength(1);
});

test('while the agent writes, the match, the pick and the body it rests on are locked, and the article lands on that match', async ({ page }) => {
  const [match] = await upcomingTopMatches(stack());
  await openAsExpert(page);
  await choosePick(page, match!, 'WIN_DRAW_WIN', 'HOME');
  await holdGenerate(stack(), true);
  await generateButton(page).click();
  await expect.poll(async () => (await generateRequests(stack())).length).toBe(1);

  await expect(generateButton(page)).toHaveText('生成中…');
  await expect(page.locator('[data-write="elapsed"]')).toContainText('（最长 200 秒）');
  await expect(matchField(page)).toBeDisabled();
  await expect(page.getByLabel('玩法')).toBeDisabled();
  await expect(page.getByLabel('选项')).toBeDisabled();
  await expect(page.getByLabel('分析正文')).not.toBeEditable();
  await expect(page.getByRole('button', { name: '插入数据' })).toBeDisabled();
  await expect(matchField(page)).toHaveValue(title(match!));
  await expect(page.locator('.write-match__list')).toHaveCount(0);

  await holdGenerate(stack(), false);
  await expect(message(page)).toHaveText('云端首篇生成完成并已上架（base）', { timeout: 20_000 });
  const body = await page.getByLabel('分析正文').inputValue();
  expect(body).toContain(displayName(match!.awayTeamName, match!.awayTeamNameI18n));
  await expect(preview(page)).toContainText(`【比赛】${title(match!)}`);
  await expect(page.getByLabel('分析正文')).toBeEditable();
  await expect(matchField(page)).toBeEnabled();
  expect(await writtenHere(page, accounts.expert.account)).toEqual([match!.id]);
});

test('an article still being written when the analyst leaves the studio is kept, marked written and shown when the studio opens again', async ({ page }) => {
  const [, match] = await upcomingTopMatches(stack());
  await openAsExpert(page);
  await choosePick(page, match!, 'TOTAL_GOALS', 'OVER');
  await holdGenerate(stack(), true);
  await generateButton(page).click();
  await expect.poll(async () => (await generateRequests(stack())).length).toBe(1);

  // Away and back while it runs: the studio shows the running generation on its match.
  await navTab(page, '看盘').click();
  await expect(studio(page)).toHaveCount(0);
  await navTab(page, '写分析').click();
  await expect(matchField(page)).toHaveValue(title(match!));
  await expect(page.getByLabel('玩法')).toHaveValue('TOTAL_GOALS');
  await expect(page.getByLabel('选项')).toHaveValue('OVER');
  await expect(generateButton(page)).toHaveText('生成中…');
  await expect(matchField(page)).toBeDisabled();

  // Away again; the reply arrives while no studio is open.
  await navTab(page, '看盘').click();
  await expect(studio(page)).toHaveCount(0);
  await holdGenerate(stack(), false);
  await expect.poll(() => writtenHere(page, accounts.expert.account), { timeout: 20_000 }).toEqual([match!.id]);

  await navTab(page, '写分析').click();
  await expect(matchField(page)).toHaveValue(title(match!));
  await expect(message(page)).toHaveText('云端首篇生成完成并已上架（base）');
  await expect(generateButton(page)).toHaveText('本场已写');
  await expect(generateButton(page)).toBeDisabled();
  const body = await page.getByLabel('分析正文').inputValue();
  expect(body).toContain(displayName(match!.awayTeamName, match!.awayTeamNameI18n));
  await expect(preview(page)).toContainText(`【推荐】大小球 · 大`);
  expect(await generateRequests(stack())).toHaveLength(1);
});

test('an analyst who refuses publishing gets the article unpublished; a handicap pick sends the home line and previews the away line', async ({ page }) => {
  const rows = await upcomingTopMatches(stack());
  const match = rows[1]!;
  await openAsExpert(page);
  await navTab(page, '写分析').click();
  await matchField(page).click();
  const row = page.locator(`.write-match__row[data-match-id="${match.id}"]`);
  await expect(row).toBeVisible({ timeout: 15_000 });
  await expect(page.locator('.write-match__row').first()).toBeVisible();
  await page.mouse.move(1, 1);
  await picture(page, 'write-search');
  expect(await layoutFaults(page)).toEqual([]);
  await row.click();
  await expect(matchField(page)).toHaveValue(title(match));
  // The smallest window the application opens with holds the studio too.
  await page.setViewportSize({ width: 1024, height: 700 });
  expect(await layoutFaults(page)).toEqual([]);
  await page.setViewportSize({ width: 1280, height: 820 });

  await page.getByLabel('玩法').selectOption('HANDICAP');
  await page.getByLabel('选项').selectOption('AWAY');
  const note = page.locator('[data-write="line"]');
  await expect(note).toContainText(/盘口（自动取当前盘·主队视角）：[+-]?\d/);

  const consent = page.locator('.write-consent input');
  await consent.uncheck();
  await expect(page.locator('.write-consent')).toHaveText('未同意同步：仅生成不上架');
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('aa-sync-consent') ?? '{}'))).toEqual({ [accounts.expert.account]: false });

  await generateButton(page).click();
  await expect(message(page)).toHaveText('云端首篇生成完成；上架未成功：未同意同步，稿件未上架（稿件可复制）', { timeout: 20_000 });
  const [sent] = await generateRequests(stack());
  expect(sent).toMatchObject({ matchId: match.id, consent: false, market: 'HANDICAP', selection: 'AWAY', marketLabel: '让胜负', selectionLabel: '客队', quantNote: '' });
  const homeLine = sent!.handicapLine!;
  expect(typeof homeLine).toBe('number');
  const awayLine = -homeLine;
  const signed = awayLine > 0 ? `+${awayLine}` : awayLine === 0 ? '0' : String(awayLine);
  await expect(preview(page)).toContainText(`【推荐】让胜负 · 客队（盘口 ${signed}）`);
  const article = await page.getByLabel('分析正文').inputValue();
  expect(article).not.toBe('');
  await expect(generateButton(page)).toHaveText('本场已写');

  // The platform digest goes after the article, which stays as it was.
  await page.getByRole('button', { name: '插入数据' }).click();
  await expect(message(page)).toHaveText('已插入平台数据，可在此基础上改写', { timeout: 15_000 });
  const withDigest = await page.getByLabel('分析正文').inputValue();
  expect(withDigest.startsWith(`${article}\n\n`)).toBe(true);
  expect(withDigest).toContain('【盘口参考（初盘+当前；让球主队减、客队加）】');
  await expect(preview(page)).toContainText('【盘口参考（初盘+当前；让球主队减、客队加）】');
});

test('style learning turns past articles into "我的模版", which the next article is written in', async ({ page, context }) => {
  const probe = await context.newPage();
  await openHarness(probe, stack(), 'main');
  const root = new URL(stack().apiBase).origin;
  await probe.evaluate(
    (config) => window.gscopeHarness.invokeCommand('llm_config_set', { config }),
    JSON.stringify({ baseUrl: `${root}/v1`, model: 'standin-writer', enableSearch: false, platformKey: 'platform-key', userKey: '' }),
  );
  await probe.close();

  const match = (await upcomingTopMatches(stack()))[2]!;
  await openAsExpert(page);
  await navTab(page, '写分析').click();
  await expect(page.getByLabel('生成模版（默认老模版；可学习你的风格生成「我的模版」）')).toHaveValue('veteran');
  await page.getByRole('button', { name: '自定义模版' }).click();
  const learn = page.getByRole('button', { name: '提炼并生成我的模版' });
  await expect(learn).toBeDisabled();
  await page.getByLabel('过往分析原文').fill('第一篇：曼城近10场8胜，主场压迫强。\n\n第二篇：阿森纳防守稳，客场小球。');
  await learn.click();
  await expect(message(page)).toHaveText('已提炼你的写作风格并生成「我的模版」', { timeout: 20_000 });
  const chooser = page.getByLabel('生成模版（默认老模版；可学习你的风格生成「我的模版」）');
  await expect(chooser.locator('option:checked')).toHaveText('我的模版');
  await expect(page.getByLabel('过往分析原文')).toHaveCount(0);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('aa-custom-templates') ?? '[]'));
  expect(stored).toHaveLength(1);
  expect(stored[0].style.length).toBeGreaterThan(0);

  // From the keyboard: the arrows walk the list, Enter picks.
  await matchField(page).fill(displayName(match.homeTeamName, match.homeTeamNameI18n));
  await expect(page.locator(`.write-match__row[data-match-id="${match.id}"]`)).toBeVisible({ timeout: 15_000 });
  const ids = await page.locator('.write-match__row').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-match-id')));
  for (let i = 0; i <= ids.indexOf(match.id); i++) await matchField(page).press('ArrowDown');
  await matchField(page).press('Enter');
  await expect(matchField(page)).toHaveValue(title(match));
  await expect(page.locator('.write-match__list')).toHaveCount(0);
  await page.getByLabel('玩法').selectOption('WIN_DRAW_WIN');
  await page.getByLabel('选项').selectOption('DRAW');
  await generateButton(page).click();
  await expect(message(page)).toHaveText('云端首篇生成完成并已上架（base）', { timeout: 20_000 });
  const [sent] = await generateRequests(stack());
  expect(sent).toMatchObject({ matchId: match.id, market: 'WIN_DRAW_WIN', selection: 'DRAW', selectionLabel: '平', handicapLine: null, style: stored[0].style });

  await page.getByRole('button', { name: '删除我的模版' }).click();
  await expect(chooser).toHaveValue('veteran');
  await expect(chooser.locator('option')).toHaveCount(1);
});
