// Names as people type them, compared loosely.
import type { Project } from '../records';

/** Lower case without whitespace, underscores or hyphens: "My_Project" and "my project" meet. */
export function normaliseName(text: string): string {
  return text.toLowerCase().replace(/[\s_-]+/g, '');
}

/** Projects whose normalised name, or whose key in lower case, equals the name asked for. */
export function findProjectsByName(projects: readonly Project[], name: string): Project[] {
  const wanted = normaliseName(name);
  if (!wanted) return [];
  return projects.filter(
    (p) => normaliseName(p.name) === wanted || (!!p.key && p.key.toLowerCase() === wanted),
  );
}
