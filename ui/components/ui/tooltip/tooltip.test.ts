import { fireEvent, render, screen } from '@testing-library/svelte';
import { expect, it } from 'vitest';
import TooltipHarness from './TooltipHarness.svelte';

it('shows its text while the trigger has the focus, and hides it on Escape', async () => {
  render(TooltipHarness, { props: { text: 'Done (Esc)' } });
  const trigger = screen.getByRole('button', { name: 'Stop' });
  expect(screen.queryByText('Done (Esc)')).toBeNull();
  await fireEvent.focus(trigger);
  expect((await screen.findByText('Done (Esc)')).closest('[data-tooltip-content]')).toBeTruthy();
  await fireEvent.keyDown(document.body, { key: 'Escape' });
  await expect.poll(() => screen.queryByText('Done (Esc)')).toBeNull();
});
