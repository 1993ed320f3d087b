// Test host for the writing services: the platform stand-in of the other page tests, plus the
// two model commands, answered by what a test scripts and recorded with their arguments.

import { HostStandIn } from '../../platform/host-stand-in';

export type ModelAnswer = string | Error | ((args: Record<string, unknown>) => string | Error);

export class PromptTestHost extends HostStandIn {
  llmAnswer: ModelAnswer = 'answer';
  agentAnswer: ModelAnswer = '{"code":0,"data":{"article":"正文","mode":"base","published":true}}';

  readonly invokeAll = async (name: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    if (name === 'llm_generate') return this.answer(name, args, this.llmAnswer);
    if (name === 'agent_generate') return this.answer(name, args, this.agentAnswer);
    return this.invoke(name, args);
  };

  /** Arguments of every call of one command, in order. */
  argsOf(name: string): Record<string, unknown>[] {
    return this.commands.filter((call) => call.name === name).map((call) => call.args);
  }

  private answer(name: string, args: Record<string, unknown>, scripted: ModelAnswer): string {
    this.commands.push({ name, args: structuredClone(args), at: Date.now() });
    const result = typeof scripted === 'function' ? scripted(args) : scripted;
    if (result instanceof Error) throw result;
    return result;
  }
}
