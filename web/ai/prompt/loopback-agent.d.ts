export interface LoopbackReply {
  status: number;
  body: string;
}

export interface LoopbackAgent {
  base: string;
  close(): void;
}

export function startLoopbackAgent(handle: (method: string, url: string) => LoopbackReply | null): Promise<LoopbackAgent>;
