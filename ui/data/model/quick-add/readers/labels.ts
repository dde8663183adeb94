// Labels: "#name", kept as typed; each one adds a label.
import type { Reader } from './state';

export const readLabel: Reader = ({ raw, lower }, i, state) => {
  const t = lower[i]!;
  if (!t.startsWith('#') || t.length === 1) return 0;
  state.labels.push(raw[i]!.slice(1));
  return 1;
};
