// The "/" menu of the block editor: its commands and when it opens.
import type { Editor } from '@tiptap/core';

export type SlashAction =
  | 'paragraph'
  | 'heading1'
  | 'heading2'
  | 'heading3'
  | 'todo'
  | 'bullet'
  | 'numbered'
  | 'quote'
  | 'code'
  | 'divider'
  | 'picture';

export interface SlashCommand {
  label: string;
  hint: string;
  keys: string;
  action: SlashAction;
}

export const SLASH_COMMANDS: readonly SlashCommand[] = [
  { label: 'Text', hint: 'Plain paragraph', keys: 'p paragraph text', action: 'paragraph' },
  { label: 'Heading 1', hint: 'Big section heading', keys: 'h1 heading title', action: 'heading1' },
  { label: 'Heading 2', hint: 'Medium heading', keys: 'h2 heading subtitle', action: 'heading2' },
  { label: 'Heading 3', hint: 'Small heading', keys: 'h3 heading', action: 'heading3' },
  {
    label: 'To-do list',
    hint: 'Track tasks with checkboxes',
    keys: 'todo task check checkbox',
    action: 'todo',
  },
  { label: 'Bulleted list', hint: 'A simple list', keys: 'bullet list ul', action: 'bullet' },
  {
    label: 'Numbered list',
    hint: 'A list with numbers',
    keys: 'number ordered list ol',
    action: 'numbered',
  },
  { label: 'Quote', hint: 'Set a quote apart', keys: 'quote blockquote', action: 'quote' },
  { label: 'Code', hint: 'A block of code', keys: 'code snippet', action: 'code' },
  {
    label: 'Divider',
    hint: 'A line between sections',
    keys: 'divider line hr separator',
    action: 'divider',
  },
  {
    label: 'Picture',
    hint: 'Upload a photo or screenshot',
    keys: 'image picture photo upload',
    action: 'picture',
  },
];

/** The query after a "/" that starts the text or follows a blank, when the caret is there. */
export function slashQuery(textBefore: string): string | undefined {
  const found = /(?:^|\s)\/([A-Za-z0-9-]{0,20})$/.exec(textBefore);
  return found ? found[1] : undefined;
}

/** The commands whose "{label} {keys}" holds the query; "Picture" only with pictures. */
export function matchingCommands(query: string, pictures: boolean): SlashCommand[] {
  const needle = query.toLowerCase();
  return SLASH_COMMANDS.filter(
    (c) =>
      (pictures || c.action !== 'picture') && `${c.label} ${c.keys}`.toLowerCase().includes(needle),
  );
}

/** Applies a command other than "picture" to the block at the caret. */
export function runSlashAction(editor: Editor, action: Exclude<SlashAction, 'picture'>): void {
  const chain = editor.chain().focus();
  switch (action) {
    case 'paragraph':
      chain.setParagraph().run();
      return;
    case 'heading1':
      chain.setHeading({ level: 1 }).run();
      return;
    case 'heading2':
      chain.setHeading({ level: 2 }).run();
      return;
    case 'heading3':
      chain.setHeading({ level: 3 }).run();
      return;
    case 'todo':
      chain.toggleTaskList().run();
      return;
    case 'bullet':
      chain.toggleBulletList().run();
      return;
    case 'numbered':
      chain.toggleOrderedList().run();
      return;
    case 'quote':
      chain.toggleBlockquote().run();
      return;
    case 'code':
      chain.toggleCodeBlock().run();
      return;
    case 'divider':
      chain.setHorizontalRule().run();
      return;
  }
}
