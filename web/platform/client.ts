// The front door of the platform client: the command wrapper, the REST client, the session
// and the account operations, in one import. Importing it also installs the client's auth
// recovery (see account.ts).

export { invokeCommand } from './bridge';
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
