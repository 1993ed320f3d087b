import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import type { ApplicationStatus } from './application-status';
import AppHostStatusCard from './AppHostStatusCard.vue';

describe('AppHostStatusCard', () => {
  it.each<[ApplicationStatus, string | null, string, string, string, string, 'apply' | 'retry']>([
    ['NONE', null, '需主播认证', '写分析和推流是两件事', '你已是认证专家，完成主播认证后即可开播（无需重复提交专家资质）。', '申请开播', 'apply'],
    ['PENDING', null, '需主播认证 · 审核中', '主播认证审核中', '你的开播申请正在审核，通过后将自动解锁推流，无需重复提交。', '查看申请状态', 'apply'],
    ['RESUBMITTED', null, '需主播认证 · 审核中', '主播认证审核中', '你的开播申请正在审核，通过后将自动解锁推流，无需重复提交。', '查看申请状态', 'apply'],
    ['REJECTED', '缺少解说样片', '主播认证未通过', '请按审核意见补充说明后重新提交', '审核意见：缺少解说样片', '重新申请开播', 'apply'],
    ['REJECTED', null, '主播认证未通过', '请按审核意见补充说明后重新提交', '请补充近期解说场次说明与常驻推流时段后重新提交。', '重新申请开播', 'apply'],
    ['ERROR', null, '状态校验失败', '暂时无法校验主播认证状态', '网络或服务暂不可用。为保障开播权限准确，当前已拦截推流入口，请稍后重试。', '重试校验', 'retry'],
  ])('for %s (comment %s) shows %s and its way forward', async (status, reviewComment, badge, heading, text, action, event) => {
    const card = mount(AppHostStatusCard, { props: { status, reviewComment } });

    expect(card.get('.app-gate-card__badge').text()).toBe(badge);
    expect(card.get('h2').text()).toBe(heading);
    expect(card.get('.app-gate-card__text').text()).toBe(text);
    expect(card.get('[data-action="primary"]').text()).toBe(action);
    expect(card.get('[data-action="back"]').text()).toBe('返回看盘');

    await card.get('[data-action="primary"]').trigger('click');
    await card.get('[data-action="back"]').trigger('click');
    expect(Object.keys(card.emitted())).toEqual(expect.arrayContaining([event, 'back']));
    expect(card.emitted(event === 'apply' ? 'retry' : 'apply')).toBeUndefined();
  });
});
