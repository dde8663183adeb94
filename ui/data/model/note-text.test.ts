import { describe, expect, it } from 'vitest';
import {
  PictureNames,
  insertPictureLine,
  isPictureAddress,
  pictureLine,
  picturesOf,
  plainText,
  shownTitle,
  picturesIn,
  removePicture,
  splitBlocks,
} from './note-text';

const ID = '0123abcd-0123-4567-89ab-0123456789ab';
const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const GIF = 'data:image/gif;base64,R0lGODlh';

describe('splitting a description', () => {
  it('gives trimmed text blocks and picture blocks in order', () => {
    const text = [
      '',
      'Buy milk',
      '  ',
      `  ![receipt](/v1/images/${ID})  `,
      '',
      '',
      `![](${PNG})`,
      'second',
      'line',
      '',
    ].join('\n');
    expect(splitBlocks(text)).toEqual([
      { kind: 'text', text: 'Buy milk' },
      { kind: 'picture', alt: 'receipt', url: `/v1/images/${ID}` },
      { kind: 'picture', alt: '', url: PNG },
      { kind: 'text', text: 'second\nline' },
    ]);
  });

  it.each([
    ['a picture inside a sentence', `see ![x](https://a.example/p.png) here`],
    ['plain http', '![x](http://a.example/p.png)'],
    ['an https address with a space', '![x](https://a.example/p q.png)'],
    ['a short stored id', '![x](/v1/images/1234)'],
    ['an inline svg', '![x](data:image/svg+xml;base64,PHN2Zz4=)'],
    ['a script address', '![x](javascript:alert(1))'],
  ])('keeps %s as text', (_, line) => {
    expect(splitBlocks(line)).toEqual([{ kind: 'text', text: line }]);
  });
});

describe('short names for inline pictures', () => {
  it('the same inline picture pasted twice shows twice with the same short name', () => {
    const names = new PictureNames();
    const stored = `Look\n![](${PNG})\nand again\n![](${PNG})\n![b](${GIF})`;
    const shown = names.shorten(stored);
    expect(shown).toBe('Look\n![](picture-1)\nand again\n![](picture-1)\n![b](picture-2)');
    expect(names.expand(shown)).toBe(stored);
  });

  it('keeps names stable as pictures come and go, and leaves other addresses alone', () => {
    const names = new PictureNames();
    names.shorten(`![](${PNG})`);
    const shown = names.shorten(`![](https://a.example/x.png)\n![](${GIF})\n![](${PNG})`);
    expect(shown).toBe('![](https://a.example/x.png)\n![](picture-2)\n![](picture-1)');
    // A name typed into a sentence or unknown to the editor stays as typed.
    expect(names.expand('call picture-1\n![](picture-9)')).toBe('call picture-1\n![](picture-9)');
  });
});

describe('editing pictures', () => {
  it('removing a picture deletes every line with its url', () => {
    const text = `a\n![](${PNG})\nb\n ![again](${PNG}) \n![](${GIF})`;
    expect(removePicture(text, PNG)).toBe(`a\nb\n![](${GIF})`);
    expect(picturesIn(text).map((p) => p.url)).toEqual([PNG, GIF]);
  });

  it.each([
    ['into an empty field', '', 0, '![](U)\n', 7],
    ['mid-line gets breaks on both sides', 'abcd', 2, 'ab\n![](U)\ncd', 10],
    ['at a line start before a break', 'ab\n\ncd', 3, 'ab\n![](U)\ncd', 9],
    ['at the end', 'ab', 2, 'ab\n![](U)\n', 10],
  ])('inserts %s', (_, text, caret, result, after) => {
    expect(insertPictureLine(text, caret, 'U')).toEqual({ text: result, caret: after });
  });
});

describe('the plain-text reading', () => {
  it.each([
    ['a to-do with bold', '- [x] **Buy** milk', 'Buy milk'],
    ['an open numbered to-do', '2) [ ] call mum', 'call mum'],
    ['a heading', '### Plans', 'Plans'],
    ['a quote', '>quoted', 'quoted'],
    ['a bullet', '+ one', 'one'],
    ['a nested bullet', '    * deep', 'deep'],
    ['a numbered line', '12. twelfth', 'twelfth'],
    ['underscores and tildes', '__big__ and ~~gone~~', 'big and gone'],
    ['single marks clear of words', 'an *odd* _day_', 'an odd day'],
    ['single marks inside words stay', 'snake_case_name and 2*3*4', 'snake_case_name and 2*3*4'],
    ['code and links', 'run `make` at [the site](https://a.example)', 'run make at the site'],
    ['trailing blanks', 'line   ', 'line'],
    ['seven hashes are no heading', '####### x', '####### x'],
    ['a hash without a blank is no heading', '#tag', '#tag'],
  ])('reads %s', (_, line, text) => {
    expect(plainText(line)).toBe(text);
  });

  it('drops fences, rules and pictures and joins the text blocks', () => {
    const body = ['```', 'let a', '```', '---', '* * *', `![p](${PNG})`, 'after'].join('\n');
    expect(plainText(body)).toBe('let a\nafter');
  });

  it.each([
    ['its own title, trimmed', { title: '  Trip ', body: '# Other' }, 'Trip'],
    [
      'the first line of text after a blank line',
      { title: '', body: '\n## Shopping list\n- eggs' },
      'Shopping list',
    ],
    ['a long first line cut to 80', { title: ' ', body: 'x'.repeat(100) }, 'x'.repeat(80)],
    ['only a picture', { title: '', body: `![a](${PNG})\n---` }, 'Untitled'],
  ])('a note shows %s', (_, note, title) => {
    expect(shownTitle(note)).toBe(title);
  });
});

describe('picture lines and addresses', () => {
  it.each([
    [`/v1/images/${ID}`, true],
    ['https://a.example/p.png', true],
    [PNG, true],
    ['data:image/jpg;base64,AA==', true],
    ['http://a.example/p.png', false],
    ['https://a.example/p).png', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['data:text/html;base64,PGI+', false],
    ['javascript:alert(1)', false],
    [`/v1/images/${ID}/../x`, false],
  ])('%s may be a picture: %s', (url, allowed) => {
    expect(isPictureAddress(url)).toBe(allowed);
  });

  it('writes the alt text without brackets and reads the line back', () => {
    const line = pictureLine('a [b] ]c[', PNG);
    expect(line).toBe(`![a b c](${PNG})`);
    expect(picturesOf(`text\n${line}\n![x](http://a.example/p.png)\n![y](${GIF})`)).toEqual([
      PNG,
      GIF,
    ]);
  });
});
