// Issue types for team projects: the marks "!bug", "!story", "!epic", "!task" ("!issue"
// is a task), or any "type:name".
import type { Reader } from './state';

const TYPE_MARKS: Readonly<Record<string, string>> = {
  bug: 'bug',
  story: 'story',
  epic: 'epic',
  task: 'task',
  issue: 'task',
};

export const readIssueType: Reader = ({ lower }, i, state) => {
  const t = lower[i]!;
  const mark = /^!(\w+)$/.exec(t);
  if (mark && TYPE_MARKS[mark[1]!]) {
    state.type = TYPE_MARKS[mark[1]!]!;
    return 1;
  }
  const named = /^type:([a-z0-9_-]+)$/.exec(t);
  if (named) {
    state.type = named[1]!;
    return 1;
  }
  return 0;
};
