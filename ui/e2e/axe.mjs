// axe-core run inside a page: the rule violations of the elements a selector names.
import { readFileSync } from 'node:fs';

const AXE = readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

/**
 * Violations as { id, impact, target } for every failing node.
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 * @param {Record<string, { enabled: boolean }>} [rules]
 * @param {string[]} [exclude] selectors of elements left out of the run
 * @returns {Promise<{ id: string, impact: string, target: string }[]>}
 */
export async function axeNodes(page, selector, rules = {}, exclude = []) {
  await page.evaluate(AXE);
  return page.evaluate(async ([sel, ruleSet, left]) => {
    const context = { include: [sel], exclude: left.map((s) => [s]) };
    // @ts-expect-error axe is installed on the page just above.
    const result = await window.axe.run(context, { rules: ruleSet });
    return result.violations.flatMap((/** @type {any} */ v) =>
      v.nodes.map((/** @type {any} */ n) => ({
        id: v.id,
        impact: v.impact ?? 'minor',
        target: n.target.join(' '),
      })),
    );
  }, /** @type {const} */ ([selector, rules, exclude]));
}

/**
 * Violations as "rule: target" lines, the form tests compare with [].
 * @param {import('playwright-core').Page} page
 * @param {string} selector
 * @param {Record<string, { enabled: boolean }>} [rules]
 * @param {string[]} [exclude]
 */
export async function axeViolations(page, selector, rules, exclude) {
  return (await axeNodes(page, selector, rules, exclude)).map((v) => `${v.id}: ${v.target}`);
}
