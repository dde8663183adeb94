// The eight kinds of list: what each looks like, its verb for "done", its categories
// and whether its items get target days.
export type ListType =
  'bucket' | 'goals' | 'watch' | 'travel' | 'reading' | 'study' | 'learning' | 'custom';

export interface ListKind {
  type: ListType;
  name: string;
  hint: string;
  emoji: string;
  color: string;
  placeholder: string;
  doneWord: string;
  categories: readonly string[];
  dated: boolean;
  ideas: readonly string[];
}

export const LIST_KINDS: readonly ListKind[] = [
  {
    type: 'bucket',
    name: 'Bucket list',
    hint: 'Things to do in your life',
    emoji: '🌟',
    color: '#f59e0b',
    placeholder: 'Add something to do one day',
    doneWord: 'Done',
    categories: ['Adventure', 'Experience', 'Skill', 'Giving', 'Fun'],
    dated: false,
    ideas: [
      'See the northern lights',
      'Learn to swim',
      'Run a half marathon',
      'Watch a sunrise from a mountain',
    ],
  },
  {
    type: 'goals',
    name: 'Long-term goals',
    hint: 'Goals for the next 6 months, a year or more',
    emoji: '🎯',
    color: '#0d9488',
    placeholder: 'Add a goal',
    doneWord: 'Achieved',
    categories: ['Health', 'Career', 'Money', 'Learning', 'Family', 'Personal'],
    dated: true,
    ideas: [
      'Save an emergency fund',
      'Get promoted',
      'Read 24 books this year',
      'Get fit enough to run 10 km',
    ],
  },
  {
    type: 'watch',
    name: 'Watch list',
    hint: 'Movies and shows to watch',
    emoji: '🎬',
    color: '#e11d48',
    placeholder: 'Add a movie or show',
    doneWord: 'Watched',
    categories: ['Movie', 'Series', 'Documentary', 'Anime'],
    dated: false,
    ideas: [],
  },
  {
    type: 'travel',
    name: 'Travel list',
    hint: 'Places to visit',
    emoji: '✈️',
    color: '#0284c7',
    placeholder: 'Add a place',
    doneWord: 'Visited',
    categories: ['City', 'Country', 'Nature', 'Beach', 'Mountains'],
    dated: true,
    ideas: [],
  },
  {
    type: 'reading',
    name: 'Reading list',
    hint: 'Books and articles to read',
    emoji: '📚',
    color: '#7c3aed',
    placeholder: 'Add a book or article',
    doneWord: 'Read',
    categories: ['Book', 'Article', 'Podcast', 'Course notes'],
    dated: false,
    ideas: [],
  },
  {
    type: 'study',
    name: 'Study plan',
    hint: 'Topics to cover before an exam or a date',
    emoji: '📝',
    color: '#2563eb',
    placeholder: 'Add a topic or chapter',
    doneWord: 'Studied',
    categories: ['Topic', 'Chapter', 'Practice', 'Revision', 'Mock test'],
    dated: true,
    ideas: [],
  },
  {
    type: 'learning',
    name: 'Learning list',
    hint: 'Skills, courses and languages to learn',
    emoji: '🧠',
    color: '#16a34a',
    placeholder: 'Add a skill or course',
    doneWord: 'Learned',
    categories: ['Skill', 'Course', 'Language', 'Tutorial', 'Certification'],
    dated: false,
    ideas: [],
  },
  {
    type: 'custom',
    name: 'My list',
    hint: 'Anything else you want to tick off',
    emoji: '✅',
    color: '#64748b',
    placeholder: 'Add an item',
    doneWord: 'Done',
    categories: [],
    dated: false,
    ideas: [],
  },
];

/** The kind a list's `area` names; a list naming no kind is a custom one. */
export function listKind(area: string | null | undefined): ListKind {
  return LIST_KINDS.find((k) => k.type === area) ?? LIST_KINDS[LIST_KINDS.length - 1]!;
}
