// Runs the end-to-end tests one file at a time and closes with "N passed, N failed"
// (and ", N skipped" when a test was skipped).
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';

const dir = new URL('.', import.meta.url).pathname;
const files = readdirSync(dir)
  .filter((f) => f.endsWith('.test.mjs'))
  .map((f) => join(dir, f));

let passed = 0;
let failed = 0;
let skipped = 0;
const stream = run({ files, concurrency: 1 });
stream.on('test:pass', (event) => {
  // A skipped test (or suite) is reported as passing; it is counted apart.
  if (event.skip) skipped += 1;
  else if (event.details.type !== 'suite') passed += 1;
});
stream.on('test:fail', (event) => {
  if (event.details.type !== 'suite') failed += 1;
});
const report = stream.compose(new spec());
report.on('end', () => {
  console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
  process.exitCode = failed > 0 || passed === 0 ? 1 : 0;
});
report.pipe(process.stdout, { end: false });
