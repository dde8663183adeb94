// The typed bridge: what it sends and how it fails at run time, what the compiler
// refuses, and that its command list is the one the host's sources answer.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { hostBridge, onOpenTask, type DesktopHost } from './host';
import type { CoreCommands, ShellCommands } from './host-commands';

function recordingHost(reply: (cmd: string) => unknown = () => null) {
  const calls: [string, object][] = [];
  const listeners: [string, (payload: unknown) => void][] = [];
  const raw: DesktopHost = {
    invoke: async (cmd, args) => {
      calls.push([cmd, args]);
      return reply(cmd);
    },
    listen: (event, handler) => {
      listeners.push([event, handler]);
      return () => listeners.splice(listeners.length - 1, 1);
    },
  };
  return { bridge: hostBridge(raw), calls, listeners };
}

describe('hostBridge', () => {
  it('sends the command and its arguments unchanged, an empty object when it takes none', async () => {
    const { bridge, calls } = recordingHost((cmd) => (cmd === 'read_cache' ? '{"v":1}' : null));
    expect(await bridge.invoke('read_cache', { name: 'account-u1' })).toBe('{"v":1}');
    await bridge.invoke('list_tasks');
    await bridge.invoke('set_due_count', { count: null });
    expect(calls).toEqual([
      ['read_cache', { name: 'account-u1' }],
      ['list_tasks', {}],
      ['set_due_count', { count: null }],
    ]);
  });

  it("rejects with the host's text unchanged, whatever the host rejected with", async () => {
    for (const failure of [new Error('disk I/O error'), 'title is required', 42]) {
      const raw: DesktopHost = {
        invoke: () => Promise.reject(failure),
        listen: () => () => undefined,
      };
      const err = await hostBridge(raw)
        .invoke('add_task', { input: { title: ' ' } })
        .catch((e: unknown) => e);
      expect(err).toBeInstanceOf(Error);
      expect((err as Error).message).toBe(
        failure instanceof Error ? failure.message : `${failure}`,
      );
    }
  });

  it('hands event payloads to the handler and stops on the returned function', () => {
    const { bridge, listeners } = recordingHost();
    const got: unknown[] = [];
    const stop = bridge.listen('quick-add', (payload) => got.push(payload));
    listeners[0]![1](null);
    expect(listeners.map(([event]) => event)).toEqual(['quick-add']);
    expect(got).toEqual([null]);
    stop();
    expect(listeners).toEqual([]);
  });

  it('opens a task only for an "open-task" payload that names one', () => {
    const { bridge, listeners } = recordingHost();
    const opened: string[] = [];
    const stop = onOpenTask(bridge, (id) => opened.push(id));
    expect(listeners.map(([event]) => event)).toEqual(['open-task']);
    for (const payload of [{ taskId: 't1' }, null, {}, { taskId: 7 }, { taskId: '' }, 'x'])
      listeners[0]![1](payload);
    expect(opened).toEqual(['t1']);
    stop();
    expect(listeners).toEqual([]);
    // Without the host nothing is subscribed.
    expect(onOpenTask(undefined, () => undefined)()).toBeUndefined();
  });

  it('refuses wrong names and shapes when type-checked', async () => {
    const { bridge, calls } = recordingHost();
    // Each line below is a compile error; the check fails if one of them stops being one.
    // @ts-expect-error an unknown command
    await bridge.invoke('list_task');
    // @ts-expect-error arguments are required
    await bridge.invoke('update_task');
    // @ts-expect-error a wrong argument name
    await bridge.invoke('search_tasks', { q: 'milk' });
    // @ts-expect-error a wrong argument type
    await bridge.invoke('add_section', { projectId: 1, name: 'S' });
    // @ts-expect-error an argument the command does not take
    await bridge.invoke('list_tasks', { all: true });
    // @ts-expect-error the result is a flag, not text
    const enabled: string = await bridge.invoke('autostart_is_enabled');
    // @ts-expect-error an unknown event
    bridge.listen('quickadd', () => undefined);
    void enabled;
    // The bridge checks nothing itself: the compiler is the guard.
    expect(calls.map(([cmd]) => cmd)).toEqual([
      'list_task',
      'update_task',
      'search_tasks',
      'add_section',
      'list_tasks',
      'autostart_is_enabled',
    ]);
  });
});

// Every key of the maps, once; the compiler keeps these lists equal to the maps.
const CORE: Record<keyof CoreCommands, true> = {
  list_tasks: true,
  search_tasks: true,
  add_task: true,
  update_task: true,
  delete_task: true,
  list_projects: true,
  list_archived_projects: true,
  add_project: true,
  update_project: true,
  delete_project: true,
  list_sections: true,
  add_section: true,
  delete_section: true,
  list_goals: true,
  save_goal: true,
  delete_goal: true,
  set_goal_check: true,
  list_notes: true,
  save_note: true,
  delete_note: true,
  import_growth: true,
  read_cache: true,
  write_cache: true,
  set_due_count: true,
  quit_app: true,
};
const SHELL: Record<keyof ShellCommands, true> = {
  window_minimize: true,
  window_toggle_maximize: true,
  window_hide: true,
  window_start_drag: true,
  autostart_enable: true,
  autostart_disable: true,
  autostart_is_enabled: true,
  open_url: true,
  notification_show: true,
  secret_get: true,
  secret_set: true,
  secret_delete: true,
  server_address_set: true,
};

/** The snake_case string literals of a host source: its command names. */
function commandNames(path: string): string[] {
  const text = readFileSync(resolve(__dirname, '../..', path), 'utf8');
  return [...new Set([...text.matchAll(/"([a-z]+(?:_[a-z]+)+)"/g)].map((m) => m[1]!))].sort();
}

describe('the command maps', () => {
  it('name exactly the commands the core and the window answer', () => {
    expect(Object.keys(CORE).sort()).toEqual(
      commandNames('packages/desktop-core/src/commands.cpp'),
    );
    expect(Object.keys(SHELL).sort()).toEqual(
      commandNames('packages/desktop-shell/src/host_commands.cpp'),
    );
  });
});
