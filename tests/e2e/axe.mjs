// A second opinion on the page's accessibility: axe-core run inside the page as it stands.
//
//   const found = await axeCheck(page, 'jobs analysed');   // throws on serious or critical findings
//
// The page forbids every script but its own (its Content-Security-Policy), so the library is not
// loaded from a URL: its source is evaluated through the browser driver, which the policy does
// not govern, and the page's own policy stays as the application ships it.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

export const failingImpacts = ['serious', 'critical'];

// Runs axe-core over the whole document and resolves with its violations, each as
// { id, impact, help, nodes: [{ target, summary }] }.
export async function axeViolations(page) {
  // A string is evaluated as a script of the driver's own (an eval inside the page would be
  // refused by the policy).
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary ?? '' })),
    }));
  });
}

// One line per finding, with the elements it names, for a failure message.
export function describeViolations(state, violations) {
  return violations.map((v) => `[${state}] ${v.impact} ${v.id}: ${v.help}\n` +
    v.nodes.map((n) => `    ${n.target}\n      ${n.summary.replace(/\n/g, '\n      ')}`).join('\n')).join('\n');
}

// Fails when axe-core finds a serious or critical violation in the page's present state; prints
// every finding of those levels first. Resolves with all violations, the lesser ones included.
export async function axeCheck(page, state) {
  const violations = await axeViolations(page);
  const failing = violations.filter((v) => failingImpacts.includes(v.impact));
  if (failing.length) {
    const text = describeViolations(state, failing);
    console.log(text);
    throw new Error(`axe-core: ${failing.length} serious or critical rule(s) broken in "${state}"\n${text}`);
  }
  return violations;
}
