// Suggestions for the word being typed in the composer: projects after "@", labels
// after "#".
import type { Project } from '../../data/records';
import { normaliseName } from '../../data/model/names';
import { composerProjects } from './merge';

export const MAX_SUGGESTIONS = 7;

/** The word that ends at the caret (from the last whitespace before it) and where it starts. */
export function wordAtCaret(text: string, caret: number): { word: string; start: number } {
  const before = text.slice(0, caret);
  const start =
    Math.max(before.lastIndexOf(' '), before.lastIndexOf('\t'), before.lastIndexOf('\n')) + 1;
  return { word: before.slice(start), start };
}

/** Up to seven projects whose name contains the query or whose key starts with it; prefixes first. */
export function suggestProjects(projects: readonly Project[], query: string): Project[] {
  const q = normaliseName(query);
  const hits: [Project, boolean][] = [];
  for (const p of projects) {
    const name = normaliseName(p.name);
    const keyHit = !!p.key && p.key.toLowerCase().startsWith(q);
    if (name.includes(q) || keyHit) hits.push([p, name.startsWith(q) || keyHit]);
  }
  // A stable sort keeps the given order within each group.
  return hits
    .sort((a, b) => Number(b[1]) - Number(a[1]))
    .slice(0, MAX_SUGGESTIONS)
    .map(([p]) => p);
}

/** Up to seven known labels whose normalised form contains the query. */
export function suggestLabels(labels: readonly string[], query: string): string[] {
  const q = normaliseName(query);
  return labels.filter((l) => normaliseName(l).includes(q)).slice(0, MAX_SUGGESTIONS);
}

/** Whether the query names no known label (ignoring case), so "New label …" is offered. */
export function offersNewLabel(labels: readonly string[], query: string): boolean {
  return query !== '' && !labels.some((l) => l.toLowerCase() === query.toLowerCase());
}

/**
 * Replaces the word at the caret (through its end) with an inserted text followed by
 * a space; gives the new text and the caret after the insertion.
 */
export function replaceWord(
  text: string,
  caret: number,
  insert: string,
): { text: string; caret: number } {
  const { start } = wordAtCaret(text, caret);
  const rest = text.slice(caret);
  const end = caret + (/^\S*/.exec(rest)?.[0].length ?? 0);
  const after = text.slice(end).replace(/^[ \t]+/, '');
  const head = `${text.slice(0, start)}${insert} `;
  return { text: head + after, caret: head.length };
}

/** How a project is written after "@": whitespace runs become "_". */
export const projectToken = (name: string) => `@${name.trim().replace(/\s+/g, '_')}`;

/** One line of the composer's suggestion list. */
export type Suggestion =
  | { kind: 'project'; project: Project }
  | { kind: 'label'; label: string }
  | { kind: 'new-label'; label: string };

export interface Suggestions {
  heading: string;
  entries: Suggestion[];
}

/**
 * What the list offers for the word being typed: projects to move to after "@", labels
 * (and a new one) after "#"; nothing for other words or when nothing matches.
 */
export function suggestionsFor(
  word: string,
  projects: readonly Project[],
  labels: readonly string[],
): Suggestions | undefined {
  if (word.startsWith('@')) {
    const found = suggestProjects(composerProjects(projects), word.slice(1));
    if (found.length === 0) return undefined;
    return {
      heading: 'Move to project',
      entries: found.map((project) => ({ kind: 'project', project })),
    };
  }
  if (word.startsWith('#')) {
    const q = word.slice(1);
    const entries: Suggestion[] = suggestLabels(labels, q).map((label) => ({
      kind: 'label',
      label,
    }));
    if (offersNewLabel(labels, q)) entries.push({ kind: 'new-label', label: q });
    if (entries.length === 0) return undefined;
    return { heading: 'Add label', entries };
  }
  return undefined;
}
