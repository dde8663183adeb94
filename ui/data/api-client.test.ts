// @vitest-environment node
// The server client against the real vantle-server on loopback.
import { describe, expect, it, vi } from 'vitest';
import { ApiClient } from './api-client';
import { ApiError, isPermanent } from './api-error';
import { link } from './model/link';
import { PASSWORD, vantleServer, type TestServer, useTestServer } from './model/test-server';
import { ServerStore } from './server-store';
import { memoryVault } from './session-vault';

// Sign-ups hash passwords with argon2id: slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

let server: TestServer;
useTestServer((started) => (server = started));

describe('isPermanent', () => {
  it.each([
    [400, 'validation', true],
    [404, 'not_found', true],
    [422, 'unknown', true],
    [401, 'unauthorized', false],
    [408, 'unknown', false],
    [429, 'rate_limited', false],
    [403, 'email_unverified', false],
    [500, 'internal', false],
    [503, 'unknown', false],
  ])('status %i code %s → %s', (status, code, permanent) => {
    expect(isPermanent(new ApiError(status, code, 'm'))).toBe(permanent);
  });
  it('a failure without an answer is not permanent', () => {
    expect(isPermanent(new TypeError('fetch failed'))).toBe(false);
  });
});

describe.skipIf(!vantleServer)('ApiClient against vantle-server', () => {
  it('sends its headers, answers 204 with nothing and turns an error body into ApiError', async () => {
    const net = link();
    const { api } = await server.account(net.fetch);
    const store = new ServerStore(api);
    const task = await store.addTask({ title: 'Headers' });
    expect(await store.deleteTask(task.id)).toBeUndefined();
    const sent = net.sent.find((r) => r.method === 'DELETE')!;
    expect(sent.headers).toMatchObject({
      'x-vantle-client': 'test',
      'x-vantle-version': '0.0.0',
      'x-vantle-instance': api.instance,
      'content-type': 'application/json',
      authorization: `Bearer ${api.accessToken}`,
    });
    const refused = await store.updateTask(task.id, { title: 'x' }).catch((e: unknown) => e);
    expect(refused).toBeInstanceOf(ApiError);
    expect(refused).toMatchObject({ status: 404 });
  });

  it('shows the field messages of a refused sign-up, and "Request failed (502)" for a bare 502', async () => {
    const net = link();
    net.answer(
      (r) => r.path === '/v1/site',
      () => new Response('<html>bad gateway</html>', { status: 502 }),
    );
    const api = await ApiClient.open({
      baseUrl: server.url,
      client: 'test',
      version: '0.0.0',
      vault: memoryVault(),
      fetch: net.fetch,
    });
    const err = (await api
      .signup('not an address', 'Al', 'short')
      .catch((e: unknown) => e)) as ApiError;
    expect(err).toBeInstanceOf(ApiError);
    expect(err.status).toBe(400);
    expect(Object.keys(err.fields).sort()).toEqual(expect.arrayContaining(['email', 'password']));
    await expect(api.site()).rejects.toThrow('Request failed (502)');
  });

  it('two calls refused with 401 at once share one refresh, then both succeed', async () => {
    const { api, email } = await server.account();
    await api.settled();
    const net = link();
    // The same sign-in with an access token the server no longer knows.
    const session = { ...(await sessionOf(email)), accessToken: 'stale-token' };
    const again = await ApiClient.open({
      baseUrl: server.url,
      client: 'test',
      version: '0.0.0',
      vault: memoryVault(JSON.stringify(session)),
      fetch: net.fetch,
    });
    const [a, b] = await Promise.all([
      again.request<unknown[]>('GET', '/tasks'),
      again.request<unknown[]>('GET', '/projects'),
    ]);
    expect(a).toEqual([]);
    expect(b).toHaveLength(1);
    expect(net.sent.filter((r) => r.path === '/v1/auth/refresh')).toHaveLength(1);
    expect(again.accessToken).not.toBe('stale-token');
  });

  it('a refused refresh forgets the session and signs out', async () => {
    const { email } = await server.account();
    const vault = memoryVault(
      JSON.stringify({ ...(await sessionOf(email)), accessToken: 'x', refreshToken: 'y' }),
    );
    const api = await ApiClient.open({ baseUrl: server.url, client: 't', version: '0', vault });
    let signedOut = 0;
    api.onSignedOut = () => signedOut++;
    await expect(api.request('GET', '/tasks')).rejects.toMatchObject({ status: 401 });
    await api.settled();
    expect(signedOut).toBe(1);
    expect(api.signedIn).toBe(false);
    expect(await vault.load()).toBeNull();
  });

  it('moves to a healthy fallback when the address gives no answer', async () => {
    const { email } = await server.account();
    const api = await ApiClient.open({
      baseUrl: 'http://127.0.0.1:9',
      fallbacks: [server.url],
      client: 't',
      version: '0',
      vault: memoryVault(),
    });
    const session = await api.login(email, PASSWORD);
    expect(session.user.email).toBe(email);
    expect(api.serverUrl).toBe(server.url);
  });
});

/** A fresh sign-in's session, as the vault keeps it. */
async function sessionOf(email: string): Promise<Record<string, unknown>> {
  const vault = memoryVault();
  const api = await ApiClient.open({ baseUrl: server.url, client: 't', version: '0', vault });
  await api.login(email, PASSWORD);
  await api.settled();
  return JSON.parse((await vault.load())!) as Record<string, unknown>;
}
