// The page's platform client and its bridge, bundled for the client burst benchmark.
export { api } from '../web/platform/client';
export { invokeCommand } from '../web/platform/bridge';
