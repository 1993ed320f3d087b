// The tests' WHIP ingest against Chromium's own WebRTC: a picture offered with H.264 first
// arrives as H.264 frames, the relative Location ends the session, and an offer without the
// right Bearer is refused before any peer is made.

import { expect, test, type Page } from '@playwright/test';
import { startWhipEndpoint, type WhipEndpoint } from './whip-endpoint';

interface Offered {
  status: number;
  location: string | null;
  connected: boolean;
  deleteStatus: number | null;
}

/** Publishes a moving canvas from the page for a few seconds, then DELETEs the session. */
function publish(page: Page, url: string, authorization: string): Promise<Offered> {
  return page.evaluate(
    async ({ url, authorization }) => {
      const canvas = document.createElement('canvas');
      canvas.width = 320;
      canvas.height = 240;
      const context = canvas.getContext('2d')!;
      let hue = 0;
      const timer = setInterval(() => {
        context.fillStyle = `hsl(${(hue += 17)},80%,50%)`;
        context.fillRect(0, 0, 320, 240);
      }, 66);
      const peer = new RTCPeerConnection();
      const video = peer.addTransceiver(canvas.captureStream(15).getVideoTracks()[0]!, { direction: 'sendonly' });
      peer.addTransceiver('audio', { direction: 'sendonly' });
      const codecs = RTCRtpSender.getCapabilities('video')?.codecs ?? [];
      video.setCodecPreferences([
        ...codecs.filter((c) => c.mimeType === 'video/H264'),
        ...codecs.filter((c) => c.mimeType !== 'video/H264'),
      ]);
      await peer.setLocalDescription(await peer.createOffer());
      const reply = await fetch(url, {
        method: 'POST',
        headers: { 'Content-Type': 'application/sdp', Authorization: authorization },
        body: peer.localDescription!.sdp,
      });
      const location = reply.headers.get('Location');
      let connected = false;
      let deleteStatus: number | null = null;
      if (reply.status === 201) {
        await peer.setRemoteDescription({ type: 'answer', sdp: await reply.text() });
        for (let i = 0; i < 50 && peer.connectionState !== 'connected'; i++) await new Promise((r) => setTimeout(r, 100));
        connected = peer.connectionState === 'connected';
        await new Promise((r) => setTimeout(r, 2000));
        deleteStatus = (await fetch(new URL(location!, url), { method: 'DELETE' })).status;
      }
      clearInterval(timer);
      peer.close();
      return { status: reply.status, location, connected, deleteStatus };
    },
    { url, authorization },
  );
}

let endpoint: WhipEndpoint;

test.beforeEach(async ({ page }) => {
  endpoint = await startWhipEndpoint({ bearer: 'push-key' });
  // A document of the endpoint's own origin: Chromium keeps blank pages off loopback.
  await page.goto(new URL('/', endpoint.url).href);
});

test.afterEach(async () => {
  await endpoint.close();
});

test('an H.264 offer is answered with a relative Location, carries frames, and DELETE ends it', async ({ page }) => {
  const offered = await publish(page, endpoint.url, 'Bearer push-key');

  expect(offered).toMatchObject({ status: 201, connected: true, deleteStatus: 204 });
  expect(offered.location).toMatch(/^\/whip\/session\/[0-9a-f]+$/);
  expect(endpoint.sessions).toHaveLength(1);
  const [session] = endpoint.sessions;
  expect(session).toMatchObject({ videoCodec: 'h264', authorization: 'Bearer push-key', deleted: true });
  expect(session!.videoFrames).toBeGreaterThan(10);
});

test('an offer with a wrong Bearer is refused with 401 and makes no session', async ({ page }) => {
  const offered = await publish(page, endpoint.url, 'Bearer other');

  expect(offered).toMatchObject({ status: 401, connected: false });
  expect(endpoint.sessions).toHaveLength(0);
});
