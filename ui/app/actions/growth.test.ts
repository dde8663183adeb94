import { describe, expect, it, vi } from 'vitest';
import { STARTER_AFFIRMATIONS } from './growth';
import { setup, TODAY, TOMORROW } from './test-actions';

describe('daily goals', () => {
  it('celebrates a goal that reaches its target and keeps the count', async () => {
    const t = await setup();
    const goal = await t.store.goals.add({ title: 'Water', kind: 'count', target: 2 });
    await t.start();
    await t.actions.setGoalCount(goal.id, TODAY, 1);
    expect([t.sounds, t.confetti]).toEqual([[], []]);
    await t.actions.setGoalCount(goal.id, TODAY, 2);
    expect([t.sounds, t.confetti]).toEqual([['goal'], [0.4]]);
    expect((await t.store.goals.list()).checks).toEqual([
      { goalId: goal.id, day: TODAY, count: 2 },
    ]);
    // Going past the target again celebrates nothing more.
    await t.actions.setGoalCount(goal.id, TODAY, 3);
    expect(t.sounds).toEqual(['goal']);
    expect(t.toasts).toEqual([]);
  });

  it('a perfect day needs at least two goals due that day, all done', async () => {
    const t = await setup();
    const a = await t.store.goals.add({ title: 'Read' });
    const b = await t.store.goals.add({ title: 'Walk' });
    await t.start();
    await t.actions.setGoalCount(a.id, TODAY, 1);
    await t.actions.setGoalCount(b.id, TODAY, 1);
    expect(t.sounds).toEqual(['goal', 'dayDone']);
    expect(t.confetti).toEqual([0.4, 1]);
    expect(t.toasts.map((x) => x.text)).toEqual([
      'Every daily goal done today. That’s a perfect day!',
    ]);
  });

  it('puts the goal book back and says so when saving fails', async () => {
    const t = await setup();
    const goal = await t.store.goals.add({ title: 'Read' });
    await t.start();
    vi.spyOn(t.store.goals, 'setCheck').mockRejectedValue(new Error('boom'));
    const pending = t.actions.setGoalCount(goal.id, TODAY, 1);
    expect(t.root.goalBook.checks).toHaveLength(1);
    expect(await pending).toBe(false);
    expect(t.root.goalBook.checks).toEqual([]);
    expect(t.reported).toEqual(["Couldn't save that: boom"]);
    expect([t.sounds, t.confetti]).toEqual([[], []]);
  });
});

describe('notes', () => {
  it('removes a list item with "Undo" that adds it back', async () => {
    const t = await setup();
    const list = await t.store.notes.add({ kind: 'list', title: 'Books' });
    const item = await t.store.notes.add({
      kind: 'item',
      parentId: list.id,
      title: 'Dune',
      body: 'again',
      area: 'fun',
      targetDate: TOMORROW,
      achievedOn: TODAY,
    });
    await t.start();
    await t.actions.deleteListItem(item);
    expect(t.root.notes.map((n) => n.title)).toEqual(['Books']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Removed “Dune”']);
    await t.undo();
    expect(t.root.notes.find((n) => n.kind === 'item')).toMatchObject({
      parentId: list.id,
      title: 'Dune',
      body: 'again',
      area: 'fun',
      targetDate: TOMORROW,
      achievedOn: TODAY,
    });
  });

  it('asks before deleting a list, naming its items', async () => {
    const t = await setup();
    const list = await t.store.notes.add({ kind: 'list', title: 'Books' });
    await t.store.notes.add({ kind: 'item', parentId: list.id, title: 'Dune' });
    const empty = await t.store.notes.add({ kind: 'list', title: 'Films' });
    await t.start();
    const close = vi.fn();
    await t.actions.deleteList(list, close);
    await t.actions.deleteList(empty);
    expect(t.asked.map((q) => q[1])).toEqual([
      'Its 1 item go too. To keep them out of sight instead, archive the list.',
      'To keep it out of sight instead, archive it.',
    ]);
    expect(close).toHaveBeenCalledOnce();
    expect(t.root.notes).toEqual([]);
  });

  it('deletes an affirmation without asking and "Undo" adds it again', async () => {
    const t = await setup();
    const note = await t.store.notes.add({ kind: 'affirmation', title: 'I am calm.' });
    const dream = await t.store.notes.add({ kind: 'dream', title: 'Sail' });
    await t.start();
    await t.actions.deleteNote(note);
    expect(t.asked).toEqual([]);
    await t.undo();
    await t.actions.deleteNote(dream);
    expect(t.asked).toEqual([
      ['Delete this dream?', 'Archive it instead to keep it out of sight.', 'Delete dream', 'true'],
    ]);
    expect(t.root.notes.map((n) => [n.kind, n.title])).toEqual([['affirmation', 'I am calm.']]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Affirmation deleted']);
  });

  it('celebrates a dream that comes true, once it is saved', async () => {
    const t = await setup();
    const dream = await t.store.notes.add({ kind: 'dream', title: 'Sail' });
    await t.start();
    await t.actions.updateNote(dream, { achievedOn: TODAY });
    await t.actions.updateNote({ ...dream, achievedOn: TODAY }, { achievedOn: TODAY });
    expect([t.sounds, t.confetti]).toEqual([['dream'], [1]]);
  });

  it('keeps one gratitude note per day and seeds affirmations only once', async () => {
    const t = await setup();
    await t.start();
    await t.actions.saveGratitude(TODAY, ['', '']);
    expect(t.root.notes).toEqual([]);
    await t.actions.saveGratitude(TODAY, ['Sun', 'Tea']);
    await t.actions.saveGratitude(TODAY, ['Sun', 'Tea', 'Friends']);
    expect(t.root.notes.map((n) => [n.kind, n.day, n.body])).toEqual([
      ['gratitude', TODAY, 'Sun\nTea\nFriends'],
    ]);

    await t.actions.seedAffirmations();
    await t.actions.seedAffirmations();
    const affirmations = t.root.notes.filter((n) => n.kind === 'affirmation');
    expect(affirmations.map((n) => n.title)).toEqual(STARTER_AFFIRMATIONS);
  });
});
