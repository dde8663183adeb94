import { fireEvent, render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import { PRIORITIES, priorityLook, PriorityToggle } from './priority-toggle';

describe('priority colours', () => {
  // Every look of a priority uses the one hue, so no view can drift to another shade.
  it.each([
    [1, 'red'],
    [2, 'orange'],
    [3, 'blue'],
  ])('priority %i is %s in every look', (priority, hue) => {
    const look = priorityLook(priority);
    for (const classes of Object.values(look)) expect(classes).toContain(`-${hue}-`);
  });

  it('no priority, and anything outside 1-3, has no hue', () => {
    for (const p of [4, 0, 5, Number.NaN]) {
      expect(priorityLook(p)).toEqual(priorityLook(4));
      expect(Object.values(priorityLook(p)).join(' ')).not.toMatch(/-(red|orange|blue)-/);
    }
  });
});

describe('PriorityToggle', () => {
  it('presses the current priority and reports only a change', async () => {
    const onchange = vi.fn();
    render(PriorityToggle, { props: { value: 2, onchange } });
    const buttons = PRIORITIES.map((p) => screen.getByRole('button', { name: `Priority ${p}` }));
    expect(buttons.map((b) => b.getAttribute('aria-pressed'))).toEqual([
      'false',
      'true',
      'false',
      'false',
    ]);
    expect(buttons[1]!.className).toContain('text-orange-600');
    await fireEvent.click(buttons[1]!);
    expect(onchange).not.toHaveBeenCalled();
    await fireEvent.click(buttons[0]!);
    expect(onchange).toHaveBeenCalledExactlyOnceWith(1);
  });
});
