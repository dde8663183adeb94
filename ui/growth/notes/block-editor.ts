// The block editor of notes: which blocks it offers and how a body travels between
// its stored Markdown (with picture lines) and the editor's document.
import { Editor, mergeAttributes, type Extensions } from '@tiptap/core';
import CodeBlock from '@tiptap/extension-code-block';
import HardBreak from '@tiptap/extension-hard-break';
import Image from '@tiptap/extension-image';
import Link from '@tiptap/extension-link';
import { TaskItem, TaskList } from '@tiptap/extension-list';
import Paragraph from '@tiptap/extension-paragraph';
import { Placeholder } from '@tiptap/extensions';
import { Markdown } from '@tiptap/markdown';
import StarterKit from '@tiptap/starter-kit';
import { isPictureAddress, pictureLine, splitBlocks } from '../../data/model/note-text';

export const EDITOR_PLACEHOLDER =
  'Write something, or press “/” for headings, lists, to-dos and pictures…';

// A paragraph line that starts like a block would read back as that block; its first
// mark is escaped. (Marks inside a line are escaped by the serialiser itself.)
const BLOCK_START = /^(#{1,6}(?=\s|$)|>|[-+](?=\s)|=+\s*$|-{3,}\s*$|\d+(?=[.)](?:\s|$)))/;

function escapeBlockStarts(markdown: string): string {
  return markdown
    .split('\n')
    .map((line) => {
      const found = BLOCK_START.exec(line);
      if (!found) return line;
      const mark = found[1]!;
      // A number keeps its digits; the dot or bracket after it is what makes a list.
      if (/^\d/.test(mark)) return `${mark}\\${line.slice(mark.length)}`;
      return `\\${line}`;
    })
    .join('\n');
}

const NoteParagraph = Paragraph.extend({
  renderMarkdown(node, helpers, context) {
    const rendered = this.parent?.(node, helpers, context) ?? '';
    return escapeBlockStarts(rendered);
  },
});

// One line per line break, as the plain editor writes it.
const NoteHardBreak = HardBreak.extend({
  renderMarkdown: () => '\n',
});

// The fence grows past the longest run of back-ticks inside, so code may hold fences.
const NoteCodeBlock = CodeBlock.extend({
  renderMarkdown(node, helpers) {
    const code = node.content ? helpers.renderChildren(node.content) : '';
    const longest = Math.max(0, ...(code.match(/`+/g) ?? []).map((run) => run.length));
    const fence = '`'.repeat(Math.max(3, longest + 1));
    const language = (node.attrs?.['language'] as string | null | undefined) ?? '';
    return `${fence}${language}\n${code}\n${fence}`;
  },
});

// An address typed as text reads back as a link; it is written back bare, as typed.
function isBareAddress(href: unknown, text: unknown): boolean {
  return typeof href === 'string' && /^https?:\/\/\S+$/.test(href) && text === href;
}

const NoteLink = Link.extend({
  renderMarkdown(node, helpers, context) {
    const href = String(node.attrs?.['href'] ?? '');
    const text = helpers.renderChildren(node);
    const meta = context?.meta as { markText?: unknown } | undefined;
    if (isBareAddress(href, meta?.markText)) return text;
    return `[${text}](${href})`;
  },
});

// Text is written with only the escapes that keep it text: the serialiser's own marks
// escaping, plus entities only where the characters would read back as an entity or a
// tag ("Tom & Jerry" stays as written).
function encodeText(text: string): string {
  return text
    .replace(/&(?=#?[A-Za-z0-9]+;)/g, '&amp;')
    .replace(/<(?=[A-Za-z/!?])/g, '&lt;')
    .replace(/([\\`*_[\]~])/g, '\\$1');
}

interface TextEncoder {
  codeTypes: Set<string>;
  encodeTextForMarkdown(
    text: string,
    node: { marks?: unknown[] },
    parent?: { type?: string },
  ): string;
}

function useMinimalEscapes(editor: Editor): void {
  // The serialiser keeps its text encoding on its manager; ours replaces it for this editor.
  const storage = editor.storage as unknown as { markdown?: { manager?: TextEncoder } };
  const manager = storage.markdown?.manager;
  if (!manager) return;
  manager.encodeTextForMarkdown = (text, node, parent) => {
    const marks = (node.marks ?? []) as (string | { type: string; attrs?: { href?: unknown } })[];
    const bare = marks.some(
      (mark) =>
        typeof mark !== 'string' && mark.type === 'link' && isBareAddress(mark.attrs?.href, text),
    );
    const inCode =
      bare ||
      (parent?.type !== undefined && manager.codeTypes.has(parent.type)) ||
      marks.some((mark) => manager.codeTypes.has(typeof mark === 'string' ? mark : mark.type));
    return inCode ? text : encodeText(text);
  };
}

export interface PictureOptions {
  /** Turns a stored address into one the page can load (our server's paths made absolute). */
  resolve: (address: string) => string;
}

// Pictures are blocks of their own, only from allowed addresses; any other picture
// markup stays text. They load lazily and send no referrer.
const NotePicture = Image.extend<PictureOptions & { allowBase64: boolean }>({
  addOptions() {
    return { ...this.parent!(), allowBase64: true, resolve: (address: string) => address };
  },
  parseHTML() {
    return [
      {
        tag: 'img[src]',
        getAttrs: (el) =>
          isPictureAddress((el as HTMLElement).getAttribute('src')) ? null : false,
      },
    ];
  },
  renderHTML({ HTMLAttributes }) {
    const src = String(HTMLAttributes['src'] ?? '');
    return [
      'img',
      mergeAttributes(HTMLAttributes, {
        src: this.options.resolve(src),
        loading: 'lazy',
        referrerpolicy: 'no-referrer',
        draggable: 'false',
      }),
    ];
  },
  parseMarkdown(token, helpers) {
    const src = typeof token.href === 'string' ? token.href : '';
    if (!isPictureAddress(src)) return helpers.createTextNode(String(token.raw ?? ''));
    return helpers.createNode('image', { src, alt: token.text ?? '' });
  },
  renderMarkdown(node) {
    const attrs = node.attrs ?? {};
    return pictureLine(String(attrs['alt'] ?? ''), String(attrs['src'] ?? ''));
  },
});

export function noteExtensions(resolve: PictureOptions['resolve'] = (a) => a): Extensions {
  return [
    StarterKit.configure({
      paragraph: false,
      hardBreak: false,
      codeBlock: false,
      underline: false,
      link: false,
      heading: { levels: [1, 2, 3] },
    }),
    NoteLink.configure({ openOnClick: false, autolink: true, linkOnPaste: true }),
    NoteParagraph,
    NoteHardBreak,
    NoteCodeBlock,
    TaskList,
    TaskItem.configure({ nested: true }),
    NotePicture.configure({ resolve }),
    Placeholder.configure({
      placeholder: ({ node }) =>
        node.type.name === 'heading' ? `Heading ${node.attrs['level']}` : EDITOR_PLACEHOLDER,
    }),
    Markdown.configure({ markedOptions: { gfm: true, breaks: true } }),
  ];
}

/** A body as the editor reads it: every picture line a paragraph of its own. */
export function editorMarkdown(body: string): string {
  return splitBlocks(body)
    .map((block) => (block.kind === 'text' ? block.text : pictureLine(block.alt, block.url)))
    .join('\n\n');
}

/** The editor's document as a body: Markdown, three or more line breaks made two, trimmed. */
export function bodyOf(editor: Editor): string {
  return editor
    .getMarkdown()
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

export function loadBody(editor: Editor, body: string): void {
  editor.commands.setContent(editorMarkdown(body), { contentType: 'markdown', emitUpdate: false });
}

export function createNoteEditor(options: {
  element: HTMLElement;
  body: string;
  resolve?: PictureOptions['resolve'];
  editorProps?: ConstructorParameters<typeof Editor>[0] extends infer O
    ? O extends { editorProps?: infer P }
      ? P
      : never
    : never;
  onUpdate?: () => void;
  onSelectionUpdate?: () => void;
  onFocus?: () => void;
  onBlur?: () => void;
}): Editor {
  const editor = new Editor({
    element: options.element,
    extensions: noteExtensions(options.resolve),
    content: editorMarkdown(options.body),
    contentType: 'markdown',
    ...(options.editorProps ? { editorProps: options.editorProps } : {}),
    ...(options.onUpdate ? { onUpdate: options.onUpdate } : {}),
    ...(options.onSelectionUpdate ? { onSelectionUpdate: options.onSelectionUpdate } : {}),
    ...(options.onFocus ? { onFocus: options.onFocus } : {}),
    ...(options.onBlur ? { onBlur: options.onBlur } : {}),
  });
  useMinimalEscapes(editor);
  return editor;
}
