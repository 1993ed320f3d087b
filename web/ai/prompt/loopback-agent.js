// A loopback HTTP server standing in for the cloud agent's GET /templates in unit tests. In
// plain JavaScript so that the page's type check never takes in the Node types it uses.

import { createServer } from 'node:http';

/** Starts the server; `handle(method, url)` answers with {status, body} or null (never answer). */
export async function startLoopbackAgent(handle) {
  const server = createServer((request, response) => {
    response.setHeader('Access-Control-Allow-Origin', '*');
    // The test DOM asks before every cross-origin read; a browser sends a plain GET at once.
    if (request.method === 'OPTIONS') {
      response.writeHead(204, { 'Access-Control-Allow-Methods': 'GET', 'Access-Control-Allow-Headers': '*' });
      response.end();
      return;
    }
    const reply = handle(request.method, request.url);
    if (reply === null) return;
    response.writeHead(reply.status, { 'Content-Type': 'application/json' });
    response.end(reply.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    close() {
      server.closeAllConnections();
      server.close();
    },
  };
}
