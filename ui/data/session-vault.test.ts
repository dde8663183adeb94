// The desktop vault keeps the session in the host's secret store only, and tells the
// person when that store fails.
import { afterEach, describe, expect, it } from 'vitest';
import { hostBridge } from './host';
import { secretVault } from './session-vault';

function keyringHost(failure?: string) {
  const kept = new Map<string, string>();
  const calls: string[] = [];
  const host = hostBridge({
    invoke: async (cmd, args) => {
      calls.push(cmd);
      if (failure) throw failure;
      const { key, value } = args as { key: string; value?: string };
      if (cmd === 'secret_get') return kept.get(key) ?? null;
      if (cmd === 'secret_set') kept.set(key, value!);
      if (cmd === 'secret_delete') kept.delete(key);
      return null;
    },
    listen: () => () => undefined,
  });
  return { host, kept, calls };
}

afterEach(() => localStorage.clear());

describe('secretVault', () => {
  it('keeps the session under "vantle-session" in the host and nowhere in local storage', async () => {
    const { host, kept } = keyringHost();
    const reports: string[] = [];
    const vault = secretVault(host, (m) => reports.push(m));
    expect(await vault.load()).toBeNull();
    await vault.save('{"accessToken":"a","refreshToken":"r"}');
    expect([...kept.keys()]).toEqual(['vantle-session']);
    expect(await secretVault(host, (m) => reports.push(m)).load()).toBe(
      '{"accessToken":"a","refreshToken":"r"}',
    );
    expect(localStorage.length).toBe(0);
    await vault.save(null);
    expect(kept.size).toBe(0);
    expect(await vault.load()).toBeNull();
    expect(reports).toEqual([]);
  });

  it('reports a keyring that cannot keep the session, and rejects every failure', async () => {
    const { host, calls } = keyringHost('the secret store could not keep the secret: locked');
    const reports: string[] = [];
    const vault = secretVault(host, (m) => reports.push(m));
    // Unreadable at start: the client treats it as no session, without a message.
    await expect(vault.load()).rejects.toThrow('locked');
    expect(reports).toEqual([]);
    await expect(vault.save('{}')).rejects.toThrow('locked');
    await expect(vault.save(null)).rejects.toThrow('locked');
    expect(calls).toEqual(['secret_get', 'secret_set', 'secret_delete']);
    expect(reports).toHaveLength(2);
    for (const message of reports) {
      expect(message).toContain(': the secret store could not keep the secret: locked');
    }
    expect(reports[0]).toContain("you'll need to sign in again next time");
    expect(localStorage.length).toBe(0);
  });
});
