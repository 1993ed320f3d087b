// What the settings view says about the user's applications and codes: the status labels,
// the texts of the host and expert blocks, the countdown form, and who may use the
// cross-side code. Plain data so the view only renders.

import type { ApplicationKind, ApplicationStatus } from '../app/application-status';
import { isExpertForSettings } from '../platform/client';

export const STATUS_LABELS: Readonly<Record<ApplicationStatus, string>> = {
  NONE: '未申请',
  PENDING: '审核中',
  RESUBMITTED: '复审中',
  REJECTED: '未通过',
  APPROVED: '已通过',
  ERROR: '状态校验失败',
};

export interface ApplicationTexts {
  /** `data-settings-section` of the block. */
  section: string;
  heading: string;
  fieldLabel: string;
  placeholder: string;
  submit: string;
  resubmit: string;
  pending: string;
  approved: string | null;
}

export const APPLICATION_TEXTS: Readonly<Record<ApplicationKind, ApplicationTexts>> = {
  host: {
    section: 'host-apply',
    heading: '主播认证',
    fieldLabel: '开播申请说明（至少 5 字） ',
    placeholder: '说明常驻推流时段与解说内容',
    submit: '提交主播认证',
    resubmit: '重新申请开播',
    pending: '开播申请正在审核，通过后将自动解锁推流，无需重复提交。',
    approved: '主播认证已通过，可在账户菜单进入推流/直播间。',
  },
  expert: {
    section: 'expert-apply',
    heading: '申请成为认证专家（分析师）',
    fieldLabel: '申请说明（至少 5 字） ',
    placeholder: '介绍你的分析领域与输出计划',
    submit: '提交专家申请',
    resubmit: '重新提交专家申请',
    pending: '申请正在审核中，通过后将解锁写分析与主播认证入口，无需重复提交。',
    approved: null,
  },
};

export const REASON_MIN_CHARS = 5;
export const REASON_MAX_CHARS = 500;
export const REASON_TOO_SHORT_TEXT = '申请说明至少 5 个字';
export const SUBMITTED_TEXT = '已提交，等待平台审核';

/** The form shows for a status the user may still file against. */
export function showsApplicationForm(status: ApplicationStatus): boolean {
  return status === 'NONE' || status === 'REJECTED' || status === 'ERROR';
}

export function isUnderReview(status: ApplicationStatus): boolean {
  return status === 'PENDING' || status === 'RESUBMITTED';
}

/** The trimmed explanation to send, or null when it is too short to send at all. */
export function applicationReason(text: string): string | null {
  const trimmed = text.trim();
  return [...trimmed].length >= REASON_MIN_CHARS ? trimmed : null;
}

/** "当前账号：{account}（认证专家（分析师）|普通用户）" without the prefix. */
export function identityText(account: string, expert: boolean): string {
  return `${account}（${expert ? '认证专家（分析师）' : '普通用户'}）`;
}

/**
 * The cross-side code is for certified experts; a session that records no role at all is
 * judged by the platform's certification level.
 */
export function mayUseCrossSide(role: unknown, certLevel: string): boolean {
  return isExpertForSettings(role, certLevel);
}

/** Seconds as m:ss ("10:00", "9:59", "0:00"); negative counts as 0. */
export function formatCountdown(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
