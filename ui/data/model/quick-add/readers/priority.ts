// Priorities: "p1" to "p4".
import type { Reader } from './state';

export const readPriority: Reader = ({ lower }, i, state) => {
  const t = lower[i]!;
  if (!/^p[1-4]$/.test(t)) return 0;
  state.priority = Number(t[1]);
  return 1;
};
