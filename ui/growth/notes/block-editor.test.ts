import { describe, expect, it } from 'vitest';
import { bodyOf, createNoteEditor } from './block-editor';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const ID = '0123abcd-0123-4567-89ab-0123456789ab';

function roundTrip(body: string): string {
  const editor = createNoteEditor({ element: document.createElement('div'), body });
  try {
    return bodyOf(editor);
  } finally {
    editor.destroy();
  }
}

describe('a body through the block editor and back', () => {
  it.each([
    ['headings', '# One\n\n## Two\n\n### Three'],
    ['a paragraph with marks', 'Some **bold**, *italic*, ~~struck~~ and `code` text'],
    ['line breaks inside a paragraph', 'first line\nsecond line'],
    ['a link', 'see [the site](https://a.example/path?q=1)'],
    ['a bulleted list', '- one\n- two'],
    ['nested lists', '- a\n- b\n  - c\n    - d\n- e'],
    ['a numbered list', '1. one\n2. two\n3. three'],
    ['to-dos, nested', '- [ ] open\n- [x] done\n  - [ ] nested'],
    ['a quote', '> quoted line'],
    ['code with a language', '```ts\nconst a = 1;\n```'],
    ['code with back-ticks inside', '```\nuse `x` or ``y``\n```'],
    ['code holding a fence', '````\n```\nnot the end\n```\n````'],
    ['a divider between paragraphs', 'before\n\n---\n\nafter'],
    ['a picture', `![](${PNG})`],
    ['a picture on our server', `![receipt](/v1/images/${ID})`],
    ['a picture with an odd alt text', `![a (b) & "c" \`d\`](${PNG})`],
    ['pictures between text', `text\n\n![one](${PNG})\n\n![two](https://a.example/p.png)\n\nmore`],
    ['escaped emphasis', '\\*not emphasis\\*'],
    ['an escaped heading mark', '\\# not a heading'],
    ['an escaped list number', '1\\. not a list'],
    ['an escaped dash', '\\- not a bullet'],
    ['an escaped quote mark', '\\> not a quote'],
    ['underscores inside words', 'snake\\_case\\_name'],
    ['escaped brackets', '\\[not a link\\](https://a.example)'],
    ['a hash without a blank', '#tag and 3.5 and a-b'],
    ['ampersands and angle brackets', 'Tom & Jerry, 3 < 4 > 2'],
    ['a bare address', 'see https://a.example/a_b?c=1&d=2'],
  ])('keeps %s', (_, body) => {
    expect(roundTrip(body)).toBe(body);
  });

  it.each([
    ['a bare asterisk is escaped', 'a * b', 'a \\* b'],
    ['html the editor knows becomes marks', 'use <b>bold</b>', 'use **bold**'],
    ['a script the editor does not know is dropped', 'a <script>alert(1)</script> b', 'a  b'],
    [
      'a picture line inside text gets blank lines around it',
      `a\n![](${PNG})\nb`,
      `a\n\n![](${PNG})\n\nb`,
    ],
    ['brackets leave an alt text', `![a [b] c](${PNG})`, `![a b c](${PNG})`],
    [
      'a plain-http picture line stays text',
      '![x](http://a.example/p.png)',
      '!\\[x\\](http://a.example/p.png)',
    ],
    ['runs of empty lines become one', 'a\n\n\n\nb', 'a\n\nb'],
  ])('normalises: %s', (_, body, saved) => {
    expect(roundTrip(body)).toBe(saved);
    // What it saves reads back unchanged.
    expect(roundTrip(saved)).toBe(saved);
  });
});
