// How one recorded change of an issue reads: "changed priority from P3 to P1",
// "assigned it to Ann". Notifications and activity use the same words.

export interface FieldChange {
  field: string;
  from?: unknown;
  to?: unknown;
}

const FIELD_WORDS: Record<string, string> = {
  dueDate: 'due date',
};

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function isEmpty(value: unknown): boolean {
  return (
    value === null || value === undefined || value === '' || (Array.isArray(value) && !value.length)
  );
}

function valueWord(field: string, value: unknown): string {
  if (value === null || value === undefined || value === '') return 'none';
  if (Array.isArray(value)) return value.length ? value.map(String).join(', ') : 'none';
  if (field === 'priority' && typeof value === 'number') return `P${value}`;
  if (field === 'dueDate' && typeof value === 'string') {
    const day = DAY.exec(value);
    if (day) {
      // A day is a calendar date, read at local midnight.
      const date = new Date(Number(day[1]), Number(day[2]) - 1, Number(day[3]));
      return date.toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
    }
  }
  return typeof value === 'object' ? JSON.stringify(value) : String(value as string | number);
}

export function changePhrase(change: FieldChange): string {
  const { field, from, to } = change;
  if (field === 'completed') return isEmpty(to) || to === false ? 'reopened it' : 'completed it';
  if (field === 'description') return 'edited the description';
  if (field === 'assignee')
    return isEmpty(to) ? 'unassigned it' : `assigned it to ${valueWord(field, to)}`;
  const word = FIELD_WORDS[field] ?? field;
  if (isEmpty(from)) return `set ${word} to ${valueWord(field, to)}`;
  if (isEmpty(to)) return `cleared ${word}`;
  return `changed ${word} from ${valueWord(field, from)} to ${valueWord(field, to)}`;
}

/** The entries of a `changes` list that have a field name; anything else is skipped. */
export function readChanges(value: unknown): FieldChange[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (c): c is FieldChange =>
      typeof c === 'object' && c !== null && typeof (c as { field?: unknown }).field === 'string',
  );
}
