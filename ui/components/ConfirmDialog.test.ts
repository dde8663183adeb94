import { render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import { ConfirmState } from '../data/confirm.svelte';
import ConfirmDialog from './ConfirmDialog.svelte';

describe('ConfirmDialog', () => {
  it('answers yes through the confirm button and no through Cancel', async () => {
    const confirm = new ConfirmState();
    render(ConfirmDialog, { props: { state: confirm } });

    const yes = confirm.ask(
      'Delete “Home”?',
      'Every task in it is deleted too.',
      'Delete project',
      true,
    );
    (await screen.findByRole('button', { name: 'Delete project' })).click();
    expect(await yes).toBe(true);

    const no = confirm.ask('Delete “Work”?', 'This can’t be undone.', 'Delete', true);
    expect(await screen.findByText('This can’t be undone.')).toBeTruthy();
    (await screen.findByRole('button', { name: 'Cancel' })).click();
    expect(await no).toBe(false);
  });

  it('a new question answers the open one with no', async () => {
    const confirm = new ConfirmState();
    const first = confirm.ask('First', '', 'OK');
    const second = confirm.ask('Second', '', 'OK');
    expect(await first).toBe(false);
    confirm.answer(true);
    expect(await second).toBe(true);
  });
});
