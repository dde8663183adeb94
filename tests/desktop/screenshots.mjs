// Screenshots of the real desktop window for the README: My day, the plan view and the command
// palette, on a store seeded with a plausible week. Run by scripts/screenshots.sh under Xvfb.
// Usage: node tests/desktop/screenshots.mjs BUILD_DIR OUT_DIR
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { freshHome, localDay, openSession, paths, run, sleep } from './lib.mjs';

const P = paths(process.argv[2] || 'build');
const out = process.argv[3] || 'docs/screenshots';
mkdirSync(out, { recursive: true });

const home = freshHome();
const wd = await openSession(P.vantle, home.env);
try {
  const add = (input) => wd.invoke('add_task', { input });
  const project = (await wd.invoke('add_project', { name: 'Home', color: '#10b981' })).value;
  const work = (await wd.invoke('add_project', { name: 'Work', color: '#6366f1' })).value;
  const seed = [
    { title: 'Pay rent', dueDate: localDay(0), priority: 1, labels: ['bills'], projectId: project.id },
    { title: 'Call the bank about the card', dueDate: localDay(-1), priority: 2 },
    { title: 'Review the launch checklist', dueDate: localDay(0), priority: 2, projectId: work.id },
    { title: 'Water the plants', dueDate: localDay(0), recurrence: 'daily', projectId: project.id },
    { title: 'Book the dentist', dueDate: localDay(1), priority: 3 },
    { title: 'Write the quarterly report', dueDate: localDay(2), priority: 1, projectId: work.id },
    { title: 'Plan the weekend trip', dueDate: localDay(3), labels: ['travel'] },
    { title: 'Standup notes', dueDate: localDay(4), recurrence: 'weekdays', projectId: work.id },
    { title: 'Read a chapter', dueDate: null },
  ];
  for (const input of seed) await add(input);
  const done = (await add({ title: 'Morning run', dueDate: localDay(0) })).value;
  await wd.invoke('update_task', { id: done.id, patch: { completedAt: new Date().toISOString() } });

  const shot = async (name) => {
    await sleep(800);
    writeFileSync(join(out, name), await wd.screenshot());
    console.log(`wrote ${join(out, name)}`);
  };
  const key = (k) => run('xdotool', ['key', k]);
  await wd.exec(`location.reload(); return true;`);
  await sleep(1500);
  await shot('my-day.png');
  await key('3');
  await shot('plan.png');
  await key('1');
  await sleep(300);
  await key('ctrl+k');
  await sleep(1000);
  await run('xdotool', ['type', '--delay', '40', 'pay']);
  await shot('command-palette.png');
} finally {
  await wd.close();
}
