import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import type { NewGoal } from '../../data/records';
import DailyGoalEditor from './DailyGoalEditor.svelte';

function setup() {
  const saved: NewGoal[] = [];
  render(DailyGoalEditor, {
    props: { onSave: (input: NewGoal) => void saved.push(input), onCancel: () => undefined },
  });
  const title = screen.getByRole('textbox', { name: 'Goal' }) as HTMLInputElement;
  const submit = () => fireEvent.submit(screen.getByRole('form', { name: 'New daily goal' }));
  return { saved, title, submit };
}

describe('DailyGoalEditor', () => {
  it('saves what the title says, then empties itself for the next goal', async () => {
    const { saved, title, submit } = setup();
    expect(screen.getByRole('button', { name: 'Add goal' }).hasAttribute('disabled')).toBe(true);
    await fireEvent.input(title, { target: { value: 'Gym on mon, wed & fri at 18:30' } });
    expect(screen.getByText('Mon, Wed, Fri')).toBeTruthy();
    await submit();
    await fireEvent.input(title, { target: { value: 'Drink water 8 times a day' } });
    expect(screen.getByText('8 times a day')).toBeTruthy();
    await submit();
    expect(saved).toEqual([
      { title: 'Gym', days: 0b10101, kind: 'check', target: 1, remindAt: '18:30' },
      { title: 'Drink water', days: 127, kind: 'count', target: 8, remindAt: null },
    ]);
    expect(title.value).toBe('');
  });

  it('takes the parsed words over before a control changes, and keeps the limits', async () => {
    const { saved, title, submit } = setup();
    await fireEvent.input(title, { target: { value: 'Water 99 times' } });
    const raise = screen.getByRole('button', { name: 'Raise target' });
    await fireEvent.click(raise);
    expect(title.value).toBe('Water');
    expect((raise as HTMLButtonElement).disabled).toBe(true); // 100
    const lower = screen.getByRole('button', { name: 'Lower target' });
    for (let i = 0; i < 120; i++) await fireEvent.click(lower);
    expect(screen.getByText('2')).toBeTruthy();
    expect((lower as HTMLButtonElement).disabled).toBe(true);

    await fireEvent.click(screen.getByRole('button', { name: 'Choose days' }));
    for (const day of ['Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']) {
      await fireEvent.click(screen.getByRole('button', { name: day }));
    }
    // Monday is the only day left; pressing it changes nothing.
    await fireEvent.click(screen.getByRole('button', { name: 'Mon' }));
    expect(screen.getByRole('button', { name: 'Mon' }).getAttribute('aria-pressed')).toBe('true');
    expect(
      screen.getByText('Tap + each time. The goal is done at 2. Other days are rest days', {
        exact: false,
      }),
    ).toBeTruthy();
    await submit();
    expect(saved).toEqual([{ title: 'Water', days: 1, kind: 'count', target: 2, remindAt: null }]);
  });
});
