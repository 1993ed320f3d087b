import { describe, expect, it } from 'vitest';
import { relaySocketUrl } from './relay-address';

const TARGET = 'rtmp://live.example.com/app/k?a=1&b=2';
const Q = `target=${encodeURIComponent(TARGET)}&token=t%2B1%2F2%3D`;

describe('relay socket address', () => {
  it.each([
    ['https://agent.example.com/base/', `wss://agent.example.com/base/stream?${Q}`],
    ['  http://127.0.0.1:8787  ', `ws://127.0.0.1:8787/stream?${Q}`],
    ['https://agent.example.com:8443/a/b///', `wss://agent.example.com:8443/a/b/stream?${Q}`],
    ['HTTPS://Agent.Example.com/', `wss://agent.example.com/stream?${Q}`],
    ['https://agent.example.com/base?x=1#top', `wss://agent.example.com/base/stream?${Q}`],
  ])('%j', (base, address) => {
    expect(relaySocketUrl(base, TARGET, 't+1/2=')).toBe(address);
  });

  it('keeps the encoded target and token readable by the agent', () => {
    const url = new URL(relaySocketUrl('https://a.example.com/x', TARGET, '令牌 &='));
    expect(url.searchParams.get('target')).toBe(TARGET);
    expect(url.searchParams.get('token')).toBe('令牌 &=');
  });

  it.each([
    ['', 'agent 地址不正确'],
    ['agent.example.com/base', 'agent 地址不正确'],
    ['ftp://agent.example.com', 'agent 地址仅支持 http/https'],
    ['wss://agent.example.com', 'agent 地址仅支持 http/https'],
  ])('%j fails with %j', (base, text) => {
    expect(() => relaySocketUrl(base, TARGET, 't')).toThrow(text);
  });
});
