import { describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import App from './App.vue';

describe('App', () => {
  it.each([
    ['/?view=widget', 'widget', 'GOALSCOPE足球助手 · 实时比分'],
    ['/?view=radar', 'radar', 'GOALSCOPE足球助手 · 异动雷达'],
    ['/?view=stream', 'main', 'GOALSCOPE足球助手'],
    ['/', 'main', 'GOALSCOPE足球助手'],
  ])('takes its window role from %s', async (address, role, title) => {
    window.history.replaceState(null, '', address);
    const app = mount(App);

    expect(app.get('main').attributes('data-window')).toBe(role);
    expect(app.get('h1').text()).toBe('GOALSCOPE足球助手');
    expect(document.title).toBe(title);
    app.unmount();
  });
});
