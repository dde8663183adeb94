// axe-core run inside a page: the rule violations of the elements a selector names.
import { readFileSync } from 'node:fs';

const AXE = readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

/**
 * Violations as { id, impact, target } for every failing node.
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 * @param {Record<string, { enabled: boolean }>} [rules]
 * @returns {Promise<{ id: string, impact: string, target: string }[]>}
 */
export async function axeNodes(page, selector, rules = {}) {
  await page.evaluate(AXE);
  return page.evaluate(async ([sel, ruleSet]) => {
    // @ts-expect-error axe is installed on the page just above.
    const result = await window.axe.run({ include: [sel] }, { rules: ruleSet });
    return result.violations.flatMap((/** @type {any} */ v) =>
      v.nodes.map((/** @type {any} */ n) => ({
        id: v.id,
        impact: v.impact ?? 'minor',
        target: n.target.join(' '),
      })),
    );
  }, /** @type {const} */ ([selector, rules]));
}

/**
 * Violations as "rule: target" lines, the form tests compare with [].
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 * @param {Record<string, { enabled: boolean }>} [rules]
 */
export async function axeViolations(page, selector, rules) {
  return (await axeNodes(page, selector, rules)).map((v) => `${v.id}: ${v.target}`);
}
