// The live machinery in one import: the feed and the per-match streams, the subscription
// manager, the reading of live payloads, and the rule that says when a view polls instead.

export * from './live-timing';
export { openFeed, type LiveFeed, type FeedMessageHandler, type ConnectionHandler } from './live-feed';
export { openMatchStream, type StreamKind } from './match-stream';
export { classifyPayload, type LivePayload, type LiveUpdate, type LiveOddsUpdate } from './live-payload';
export { applyLiveUpdate } from './live-update';
export { LiveSubscriptionManager, type LiveSubscriptionHandlers } from './live-subscriptions';
export * from './poll-decision';
