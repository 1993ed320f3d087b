// The push clients with the page's own bridge, as one script for the browser tests: the
// clients call the host through the same bridge module the test drives.
export { invokeCommand } from '../platform/bridge';
export { startLocalPush } from '../stream/local-push-client';
export { startWhipPush } from '../stream/whip-client';
export { canvasPixelReader } from '../stream/canvas-pixels';
export { createFrameMessage } from '../stream/push-local';
