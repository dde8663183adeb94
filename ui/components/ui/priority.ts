// The colours of the four task priorities, kept in one place so every view agrees:
// 1 red, 2 orange, 3 blue, 4 no priority (neutral grey).

export const PRIORITIES = [1, 2, 3, 4] as const;

export interface PriorityLook {
  /** Text and icons, e.g. the flag in a menu. */
  text: string;
  /** An outline in the priority's colour. */
  border: string;
  /** The round check button of a task row: the outline and a light tint inside it. */
  ring: string;
  /** A thin bar at the left edge of a chip. */
  edge: string;
  /** A pressed priority toggle. */
  pressed: string;
}

const LOOKS: Readonly<Record<1 | 2 | 3 | 4, PriorityLook>> = {
  1: {
    text: 'text-red-500',
    border: 'border-red-500',
    ring: 'border-red-500 bg-red-500/10',
    edge: 'border-l-red-500',
    pressed: 'bg-red-500/15 text-red-600 border-red-500/40 dark:text-red-400',
  },
  2: {
    text: 'text-orange-500',
    border: 'border-orange-500',
    ring: 'border-orange-500 bg-orange-500/10',
    edge: 'border-l-orange-500',
    pressed: 'bg-orange-500/15 text-orange-600 border-orange-500/40 dark:text-orange-400',
  },
  3: {
    text: 'text-blue-500',
    border: 'border-blue-500',
    ring: 'border-blue-500 bg-blue-500/10',
    edge: 'border-l-blue-500',
    pressed: 'bg-blue-500/15 text-blue-600 border-blue-500/40 dark:text-blue-400',
  },
  4: {
    text: 'text-muted-foreground',
    border: 'border-muted-foreground/50',
    ring: 'border-muted-foreground/50',
    edge: 'border-l-transparent',
    pressed: 'bg-muted text-foreground border-border',
  },
};

/** Whether a priority is one of the three that carry a colour. */
export const hasPriority = (priority: number) => priority >= 1 && priority <= 3;

/** The classes of a priority; anything outside 1-3 looks like no priority. */
export function priorityLook(priority: number): PriorityLook {
  return hasPriority(priority) ? LOOKS[priority as 1 | 2 | 3] : LOOKS[4];
}
