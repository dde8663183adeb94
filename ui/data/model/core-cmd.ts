// Test helper: runs commands of the real core through `vantle-cmd` on a private data
// folder, so the interface's repeat arithmetic can be checked against the core's.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const CANDIDATES = [
  process.env['VANTLE_CMD'],
  resolve(__dirname, '../../../build/src/cmd/vantle-cmd'),
  resolve(__dirname, '../../../build/vantle-cmd'),
  resolve(__dirname, '../../../build-core/src/cmd/vantle-cmd'),
].filter((p): p is string => !!p);

/** The built `vantle-cmd`: $VANTLE_CMD, else the usual build folders; undefined when absent. */
export const vantleCmd = CANDIDATES.find((p) => existsSync(p));

export interface CoreRun {
  /** Runs one command; resolves to its JSON result or throws with the core's message. */
  run(command: string, args?: unknown): unknown;
  close(): void;
}

export function openCore(cmd: string): CoreRun {
  const dir = mkdtempSync(join(tmpdir(), 'vantle-repeat-'));
  return {
    run(command, args) {
      try {
        const out = execFileSync(
          cmd,
          args === undefined ? [command] : [command, JSON.stringify(args)],
          {
            env: { ...process.env, XDG_DATA_HOME: dir },
            encoding: 'utf8',
            stdio: ['ignore', 'pipe', 'pipe'],
          },
        );
        return JSON.parse(out);
      } catch (err) {
        const stderr = (err as { stderr?: string }).stderr ?? String(err);
        throw new Error(stderr.trim());
      }
    },
    close: () => rmSync(dir, { recursive: true, force: true }),
  };
}
