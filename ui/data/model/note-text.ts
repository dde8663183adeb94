// The text of note bodies, task descriptions and dreams: Markdown where a picture is a
// line of its own, "![alt](url)". This module splits such text into text and picture
// blocks, reads it as plain text for search, snippets and titles, and swaps long
// inline picture data for short names ("picture-1") while a plain editor shows it.

/** Stored picture paths, https addresses and inline pictures of the accepted types. */
const URL_PATTERN = String.raw`/v1/images/[0-9a-fA-F-]{36}|https://[^\s)]+|data:image/(?:png|jpe?g|webp|gif);base64,[A-Za-z0-9+/=]+`;
const PICTURE_LINE = new RegExp(String.raw`^\s*!\[([^\]\n]*)\]\((${URL_PATTERN})\)\s*$`);
const PICTURE_ADDRESS = new RegExp(String.raw`^(?:${URL_PATTERN})$`);
const SHORT_LINE = /^(\s*!\[[^\]\n]*\]\()(picture-\d+)(\)\s*)$/;

export type Block = { kind: 'text'; text: string } | { kind: 'picture'; alt: string; url: string };

export interface Picture {
  alt: string;
  url: string;
}

/** Whether an address may be shown as a picture: our server's, https or inline data. */
export function isPictureAddress(url: string | null | undefined): boolean {
  return !!url && PICTURE_ADDRESS.test(url);
}

/** A picture written as a line: the alt text loses its brackets so the line reads back. */
export function pictureLine(alt: string, url: string): string {
  return `![${alt.replace(/[[\]]/g, '')}](${url})`;
}

/** The picture on a line, when the whole line is one. */
export function pictureOf(line: string): Picture | undefined {
  const match = PICTURE_LINE.exec(line);
  return match ? { alt: match[1]!, url: match[2]! } : undefined;
}

/** Text blocks (trimmed of empty lines at both ends, empty ones dropped) and pictures, in order. */
export function splitBlocks(text: string): Block[] {
  const blocks: Block[] = [];
  let lines: string[] = [];
  const flush = () => {
    while (lines.length > 0 && lines[0]!.trim() === '') lines.shift();
    while (lines.length > 0 && lines[lines.length - 1]!.trim() === '') lines.pop();
    if (lines.length > 0) blocks.push({ kind: 'text', text: lines.join('\n') });
    lines = [];
  };
  for (const line of text.split(/\r?\n/)) {
    const picture = pictureOf(line);
    if (picture) {
      flush();
      blocks.push({ kind: 'picture', ...picture });
    } else {
      lines.push(line);
    }
  }
  flush();
  return blocks;
}

/** Each picture once, in order of first appearance. */
export function picturesIn(text: string): Picture[] {
  const seen = new Set<string>();
  const pictures: Picture[] = [];
  for (const block of splitBlocks(text)) {
    if (block.kind === 'picture' && !seen.has(block.url)) {
      seen.add(block.url);
      pictures.push({ alt: block.alt, url: block.url });
    }
  }
  return pictures;
}

export function hasPictures(text: string): boolean {
  return text.split(/\r?\n/).some((line) => pictureOf(line) !== undefined);
}

/** Deletes every picture line with that url. */
export function removePicture(text: string, url: string): string {
  return text
    .split(/\r?\n/)
    .filter((line) => pictureOf(line)?.url !== url)
    .join('\n');
}

/**
 * Short names for inline pictures. One instance lives as long as an editor, so the
 * same data keeps its name ("picture-{n}", numbered in order of first appearance).
 */
export class PictureNames {
  private readonly byData = new Map<string, string>();
  private readonly byName = new Map<string, string>();

  nameFor(data: string): string {
    let name = this.byData.get(data);
    if (!name) {
      name = `picture-${this.byData.size + 1}`;
      this.byData.set(data, name);
      this.byName.set(name, data);
    }
    return name;
  }

  /** Inline picture data replaced by short names; other lines unchanged. */
  shorten(text: string): string {
    return text
      .split('\n')
      .map((line) => {
        const picture = pictureOf(line);
        if (!picture || !picture.url.startsWith('data:')) return line;
        return line.replace(picture.url, () => this.nameFor(picture.url));
      })
      .join('\n');
  }

  /** Short names on picture lines turned back into their data. Unknown names stay. */
  expand(text: string): string {
    return text
      .split('\n')
      .map((line) => {
        const match = SHORT_LINE.exec(line);
        const data = match ? this.byName.get(match[2]!) : undefined;
        return match && data ? `${match[1]}${data}${match[3]}` : line;
      })
      .join('\n');
  }
}

/**
 * Puts a picture line at the caret on a line of its own, adding line breaks before
 * and after unless they are there. Returns the text and the caret after the line.
 */
export function insertPictureLine(
  text: string,
  caret: number,
  url: string,
): { text: string; caret: number } {
  const at = Math.min(Math.max(0, caret), text.length);
  const before = text.slice(0, at);
  const after = text.slice(at);
  const lead = before === '' || before.endsWith('\n') ? '' : '\n';
  const tail = after.startsWith('\n') ? '' : '\n';
  const line = `![](${url})`;
  const head = `${before}${lead}${line}${tail}`;
  return { text: `${head}${after}`, caret: head.length };
}

const FENCE_OR_RULE = /^\s*(?:```|(?:-[ \t]*){3,}$|(?:\*[ \t]*){3,}$)/;
const LINE_MARKS: readonly RegExp[] = [
  /^#{1,6} /,
  /^> ?/,
  /^\s*(?:[-*+]|\d+[.)]) \[[ xX]\] /,
  /^\s*(?:[-*+]|\d+[.)]) /,
];
const OUTSIDE = String.raw`[\p{L}\p{N}*]`;
const INLINE_MARKS: readonly [RegExp, string][] = [
  [/\*\*(.+?)\*\*/g, '$1'],
  [/__(.+?)__/g, '$1'],
  [/~~(.+?)~~/g, '$1'],
  [new RegExp(String.raw`(?<!${OUTSIDE})\*([^*\n]+?)\*(?!${OUTSIDE})`, 'gu'), '$1'],
  [new RegExp(String.raw`(?<!${OUTSIDE})_([^_\n]+?)_(?!${OUTSIDE})`, 'gu'), '$1'],
  [/`([^`\n]+)`/g, '$1'],
  [/\[([^\]\n]*)\]\([^)\s]*\)/g, '$1'],
  [/[ \t]{2,}$/, ''],
];

function plainLine(line: string): string {
  let text = line;
  for (const mark of LINE_MARKS) text = text.replace(mark, '');
  for (const [mark, keep] of INLINE_MARKS) text = text.replace(mark, keep);
  return text;
}

/** The text blocks read as plain text: block and inline marks gone, fences and rules dropped. */
export function plainText(body: string): string {
  const lines: string[] = [];
  for (const block of splitBlocks(body)) {
    if (block.kind !== 'text') continue;
    for (const line of block.text.split('\n')) {
      if (!FENCE_OR_RULE.test(line)) lines.push(plainLine(line));
    }
  }
  return lines.join('\n');
}

/** The title a note shows: its own, else its first line of text (80 characters), else "Untitled". */
export function shownTitle(note: { title: string; body: string }): string {
  const own = note.title.trim();
  if (own) return own;
  const first = plainText(note.body)
    .split('\n')
    .find((line) => line.trim() !== '');
  return first ? first.trim().slice(0, 80) : 'Untitled';
}

/** The addresses of a body's picture blocks, in order; the first is its thumbnail. */
export function picturesOf(body: string): string[] {
  return splitBlocks(body).flatMap((block) => (block.kind === 'picture' ? [block.url] : []));
}
