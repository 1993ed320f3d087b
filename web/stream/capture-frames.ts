// The host sends window frames at up to 15 a second, each to be decoded before it can be
// drawn. A slow decoder must not build a backlog of stale pictures, so one decode runs at a
// time and frames that arrive meanwhile are dropped, not queued. A frame whose decode ends
// after the capture stopped is released unseen; a frame that will not decode is skipped.

export interface FramePayload {
  seq?: number;
  w: number;
  h: number;
  data: string;
}

export interface FrameGate {
  /** Offers one frame event; it is decoded only when no other decode is running. */
  offer: (payload: unknown) => void;
  /** From now on nothing is delivered; a decode under way is released when it ends. */
  stop: () => void;
}

export function isFramePayload(payload: unknown): payload is FramePayload {
  if (payload === null || typeof payload !== 'object') return false;
  const { w, h, data } = payload as Partial<FramePayload>;
  return typeof data === 'string' && typeof w === 'number' && typeof h === 'number';
}

export function createFrameGate<Image>(
  decode: (base64: string) => Promise<Image>,
  release: (image: Image) => void,
  deliver: (image: Image, w: number, h: number) => void,
): FrameGate {
  let busy = false;
  let stopped = false;

  async function run(payload: FramePayload): Promise<void> {
    let image: Image;
    try {
      image = await decode(payload.data);
    } catch {
      return;
    }
    if (stopped) release(image);
    else deliver(image, payload.w, payload.h);
  }

  return {
    offer(payload) {
      if (stopped || busy || !isFramePayload(payload)) return;
      busy = true;
      void run(payload)
        .catch((error: unknown) => console.error('[capture] 画面处理出错', error))
        .finally(() => {
          busy = false;
        });
    },
    stop() {
      stopped = true;
    },
  };
}
