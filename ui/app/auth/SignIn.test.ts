// The sign-in screens against the real vantle-server on loopback.
import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { ApiClient } from '../../data/api-client';
import { nodeFetch } from '../../data/model/node-fetch';
import { vantleServer, type TestServer, useTestServer } from '../../data/model/test-server';
import { memoryVault } from '../../data/session-vault';
import SignIn from './SignIn.svelte';

vi.setConfig({ testTimeout: 60_000 });
let server: TestServer;
useTestServer((started) => (server = started));

function open(address: string) {
  const ondone = vi.fn();
  const connect = (at: string) =>
    ApiClient.open({
      baseUrl: at,
      client: 'test',
      version: '0',
      vault: memoryVault(),
      fetch: nodeFetch,
    });
  render(SignIn, {
    props: { address, connect, localCount: 0, upload: async () => 0, ondone, oncancel: vi.fn() },
  });
  return ondone;
}

describe.skipIf(!vantleServer)('SignIn', () => {
  it('creates an account, confirms the mailed code and finishes signed in', async () => {
    const ondone = open(server.url);
    await fireEvent.click(screen.getByRole('tab', { name: 'Create account' }));
    expect(screen.getByRole('heading', { name: 'Create your Vantle account' })).toBeTruthy();
    const email = `screens-${Date.now()}@example.com`;
    await fireEvent.input(screen.getByLabelText('Name'), { target: { value: 'Ann Lee' } });
    await fireEvent.input(screen.getByLabelText('Email'), { target: { value: ` ${email} ` } });
    await fireEvent.input(screen.getByLabelText('Password'), {
      target: { value: 'correct horse battery' },
    });
    await fireEvent.click(screen.getByRole('button', { name: 'Create account' }));
    await screen.findByRole('heading', { name: 'Check your email' }, { timeout: 30_000 });
    expect(screen.getByText(/resend in 1:00/)).toBeTruthy();

    const code = await server.codeFor(email);
    // A pasted text with other characters fills the six boxes with its digits and submits.
    const first = screen.getByLabelText('Digit 1');
    await fireEvent.paste(first, {
      clipboardData: { getData: () => `${code.slice(0, 2)}-${code.slice(2, 4)} ${code.slice(4)}` },
    });
    await screen.findByText('Email confirmed', {}, { timeout: 10_000 });
    await vi.waitFor(() => expect(ondone).toHaveBeenCalledTimes(1), { timeout: 5000 });
    const api = ondone.mock.calls[0]![0] as ApiClient;
    expect(api.user).toMatchObject({ email, emailVerified: true });
  });

  it('names the address it could not reach and opens the server field', async () => {
    open('http://127.0.0.1:9');
    await fireEvent.input(screen.getByLabelText('Email'), { target: { value: 'a@example.com' } });
    await fireEvent.input(screen.getByLabelText('Password'), { target: { value: 'whatever1' } });
    await fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
    const alert = await screen.findByRole('alert', {}, { timeout: 20_000 });
    expect(alert.textContent).toContain(
      "Can't reach the Vantle server at http://127.0.0.1:9. Check the address and your connection.",
    );
    expect(screen.getByLabelText('Server')).toBeTruthy();
  });
});
