// A three-way merge of the browser store's blob, for when another tab wrote while this one
// held changes in memory. Records are never changed in place, so a record that is not the
// very object it was in the base has been changed by this tab.
import type { Blob_ } from './browser-store';

interface Keyed {
  id: string;
}

function mergeList<T extends Keyed>(
  base: readonly T[] | undefined,
  ours: readonly T[] | undefined,
  theirs: readonly T[] | undefined,
): T[] {
  const before = new Map((base ?? []).map((r) => [r.id, r]));
  const mine = new Map((ours ?? []).map((r) => [r.id, r]));
  const result: T[] = [];
  const placed = new Set<string>();
  for (const record of theirs ?? []) {
    const old = before.get(record.id);
    const own = mine.get(record.id);
    placed.add(record.id);
    if (old && !own) continue; // deleted here
    result.push(own && own !== old ? own : record);
  }
  for (const own of ours ?? []) {
    if (placed.has(own.id)) continue;
    const old = before.get(own.id);
    // Kept when this tab made or changed it; a record the other tab deleted stays deleted.
    if (!old || old !== own) result.push(own);
  }
  return result;
}

/** `ours` and `theirs` both grew from `base` (absent when nothing was stored). */
export function mergeBlobs(base: Blob_ | undefined, ours: Blob_, theirs: Blob_): Blob_ {
  const blob: Blob_ = {
    ...theirs,
    tasks: mergeList(base?.tasks, ours.tasks, theirs.tasks),
    projects: mergeList(base?.projects, ours.projects, theirs.projects),
  };
  if (ours.sections || theirs.sections) {
    blob.sections = mergeList(base?.sections, ours.sections, theirs.sections);
  }
  const settings = ours.settings !== base?.settings ? ours.settings : theirs.settings;
  if (settings) blob.settings = settings;
  return blob;
}
