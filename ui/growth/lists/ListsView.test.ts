import { fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it, vi } from 'vitest';
import { AppRootState } from '../../app/app-root.svelte';
import { createAppContext } from '../../app/create-app-context';
import TestHarness from '../../components/TestHarness.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import { todayClock } from '../../data/today-clock.svelte';
import ListsView from './ListsView.svelte';

async function setup() {
  const store = new BrowserStore('vantle-lists-view-test');
  const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
  await root.reload();
  const ctx = createAppContext(root, todayClock, new ConfirmState(), new SvelteSet());
  render(TestHarness, { props: { ctx, view: ListsView } });
  return { store, root };
}

async function createFrom(kindName: string, expectedName: string) {
  await fireEvent.click(screen.getAllByRole('button', { name: 'New list' })[0]!);
  const dialog = await screen.findByRole('dialog');
  await fireEvent.click(within(dialog).getByRole('button', { name: new RegExp(kindName) }));
  const name = (await within(dialog).findByRole('textbox', {
    name: 'List name',
  })) as HTMLInputElement;
  expect(name.value).toBe(expectedName);
  await fireEvent.click(within(dialog).getByRole('button', { name: 'Create list' }));
  await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
}

describe('Lists page', () => {
  it('starts from the gallery, proposes free names and shows ideas until an item exists', async () => {
    const { root } = await setup();
    expect(
      screen.getByRole('button', { name: /Bucket list Things to do in your life/ }),
    ).toBeTruthy();
    await createFrom('Bucket list', 'Bucket list');
    const list = await screen.findByRole('region', { name: 'List' });
    expect(within(list).getByText(/Things to do in your life · 0 of 0 done/)).toBeTruthy();
    const idea = within(list).getByRole('button', { name: '+ Learn to swim' });
    await fireEvent.click(idea);
    await within(list).findByRole('button', { name: 'Mark done: Learn to swim' });
    expect(within(list).queryByRole('button', { name: '+ Run a half marathon' })).toBeNull();

    await createFrom('Bucket list', 'Bucket list 2');
    expect(root.notes.filter((n) => n.kind === 'list').map((n) => [n.title, n.area])).toEqual([
      ['Bucket list', 'bucket'],
      ['Bucket list 2', 'bucket'],
    ]);
  });

  it('adds an item with a category and a target, then marks it visited', async () => {
    // Reduced motion: the page has no canvas for the celebration's confetti.
    vi.spyOn(window, 'matchMedia').mockImplementation(
      (query) => ({ matches: query.includes('reduce') }) as MediaQueryList,
    );
    const { root } = await setup();
    await createFrom('Travel list', 'Travel list');
    const list = await screen.findByRole('region', { name: 'List' });
    await fireEvent.click(within(list).getByRole('button', { name: 'City' }));
    await fireEvent.click(within(list).getByRole('button', { name: '1 year' }));
    const field = within(list).getByRole('textbox', { name: 'Add a place' });
    await fireEvent.input(field, { target: { value: '  Lisbon  ' } });
    await fireEvent.click(within(list).getByRole('button', { name: 'Add' }));
    const check = await within(list).findByRole('button', { name: 'Mark visited: Lisbon' });
    const item = root.notes.find((n) => n.kind === 'item')!;
    expect([item.title, item.area, item.targetDate === null]).toEqual(['Lisbon', 'City', false]);
    expect(within(list).getByRole('region', { name: 'Within a year' })).toBeTruthy();
    await fireEvent.click(check);
    await within(list).findByRole('button', { name: 'Not visited yet: Lisbon' });
    expect(within(list).getByText('Visited · 1')).toBeTruthy();
  });
});
