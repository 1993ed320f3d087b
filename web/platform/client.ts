// The front door of the platform client: the command wrapper and host events, the REST
// client, the session and the account operations, in one import. Views reach the platform
// only through here (window operations come from shell.ts). Importing it changes nothing:
// the page's start-up installs the token renewal (installTokenRenewal).

export { emitTo, hasHostBridge, invokeCommand, listen, type EventHandler } from './bridge';
export { exitApp, restartApp } from './shell';
export * from './api-client';
export { endpoints, type Endpoints } from './endpoints';
export * from './client-role';
export * from './session';
export * from './account';
export * from './account-error';
export * from './avatar-upload';
export * from './cross-side';
export * from './email-binding';
