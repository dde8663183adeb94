// Daily goals kept in the web view's local storage, for back ends that have no
// goals of their own (the native store and the browser store).
import {
  makeGoal,
  newId,
  nowInstant,
  patchGoal,
  type DailyGoal,
  type GoalBook,
  type GoalCheck,
  type GoalPatch,
  type NewGoal,
} from './records';
import { isObject, pageStorage, readJson, writeJson } from './storage';
import type { GoalStore } from './store';

const isGoalBook = (v: unknown): v is GoalBook =>
  isObject(v) && Array.isArray(v['goals']) && Array.isArray(v['checks']);

export class LocalGoals implements GoalStore {
  constructor(
    private readonly key: string,
    private readonly storage: Storage | undefined = pageStorage(),
  ) {}

  private read(): GoalBook {
    const book = readJson(this.key, { goals: [], checks: [] }, isGoalBook, this.storage);
    return { goals: book.goals.map((g) => ({ ...g })), checks: book.checks.map((c) => ({ ...c })) };
  }

  private write(book: GoalBook): void {
    writeJson(this.key, book, this.storage);
  }

  async list(): Promise<GoalBook> {
    return this.read();
  }

  async add(input: NewGoal): Promise<DailyGoal> {
    const book = this.read();
    const goal = makeGoal(input, newId(), nowInstant(), book.goals);
    book.goals.push(goal);
    this.write(book);
    return { ...goal };
  }

  async update(id: string, patch: GoalPatch): Promise<DailyGoal> {
    const book = this.read();
    const index = book.goals.findIndex((g) => g.id === id);
    const current = book.goals[index];
    if (!current) throw new Error('Goal not found');
    const goal = patchGoal(current, patch, nowInstant());
    book.goals[index] = goal;
    this.write(book);
    return { ...goal };
  }

  async delete(id: string): Promise<void> {
    const book = this.read();
    this.write({
      goals: book.goals.filter((g) => g.id !== id),
      checks: book.checks.filter((c) => c.goalId !== id),
    });
  }

  async setCheck(goalId: string, day: string, count: number): Promise<void> {
    const book = this.read();
    const checks: GoalCheck[] = book.checks.filter((c) => !(c.goalId === goalId && c.day === day));
    if (count > 0) checks.push({ goalId, day, count });
    this.write({ goals: book.goals, checks });
  }
}
