// Names as people type them, compared loosely.

/** Lower case without whitespace, underscores or hyphens: "My_Project" and "my project" meet. */
export function normaliseName(text: string): string {
  return text.toLowerCase().replace(/[\s_-]+/g, '');
}
