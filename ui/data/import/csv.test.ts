import { describe, expect, it } from 'vitest';
import { parseCsv } from './csv';

describe('parseCsv', () => {
  it.each<[string, string, string[][]]>([
    [
      'plain rows with LF',
      'a,b\nc,d\n',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    [
      'CRLF line ends',
      'a,b\r\nc,d\r\n',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    [
      'lone CR line ends',
      'a,b\rc,d',
      [
        ['a', 'b'],
        ['c', 'd'],
      ],
    ],
    ['a last record without a line end', 'a\nlast,one', [['a'], ['last', 'one']]],
    ['a byte-order mark before the header', '\ufeffTYPE,CONTENT\n', [['TYPE', 'CONTENT']]],
    [
      'commas, doubled quotes and line breaks inside quotes',
      'x,"one, two","say ""hi""","line\r\nbreak"\n',
      [['x', 'one, two', 'say "hi"', 'line\r\nbreak']],
    ],
    ['blank records dropped, blank fields kept', 'a,,b\n\n , ,\n\r\nc\n', [['a', '', 'b'], ['c']]],
    ['an empty quoted field', '"",x\n', [['', 'x']]],
    ['a quote inside a bare field is text', 'it"s,ok\n', [['it"s', 'ok']]],
    ['an unclosed quote keeps the rest', 'a,"open\nrest', [['a', 'open\nrest']]],
    ['nothing at all', '', []],
  ])('%s', (_name, text, records) => {
    expect(parseCsv(text)).toEqual(records);
  });
});
