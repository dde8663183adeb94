// The project: "@name", kept as typed; a later one replaces an earlier one.
import type { Reader } from './state';

export const readProject: Reader = ({ raw, lower }, i, state) => {
  const t = lower[i]!;
  if (!t.startsWith('@') || t.length === 1) return 0;
  state.project = raw[i]!.slice(1);
  return 1;
};
