import { describe, expect, it } from 'vitest';
import { renderMarkdown } from './markdown';

function rendered(text: string): HTMLElement {
  const box = document.createElement('div');
  box.innerHTML = renderMarkdown(text);
  return box;
}

describe('markdown text blocks', () => {
  it('renders emphasis, lists and links that open outside', () => {
    const box = rendered('**Call** the bank\n\n- one\n- two\n\n[site](https://a.example)');
    expect(box.querySelector('strong')?.textContent).toBe('Call');
    expect(box.querySelectorAll('li')).toHaveLength(2);
    const link = box.querySelector('a')!;
    expect(link.getAttribute('href')).toBe('https://a.example');
    expect(link.getAttribute('rel')).toBe('noopener noreferrer');
  });

  it.each([
    ['an image with an error handler', '<img src=x onerror=alert(1)>'],
    ['a script tag', 'hi <script>window.hit = 1</script> there'],
    ['a script link', '[click](javascript:alert(1))'],
    ['an svg with onload', '<svg onload=alert(1)></svg>'],
    ['an iframe', '<iframe src="https://a.example"></iframe>'],
    ['a style block', '<style>body{display:none}</style>'],
    ['a link with a script address in capitals', '[x](JaVaScRiPt:alert(1))'],
    ['a link with an encoded script address', '<a href="&#106;avascript:alert(1)">x</a>'],
    ['a reference link to a script', '[x][r]\n\n[r]: javascript:alert(1)'],
    ['a picture with a script address', '![x](javascript:alert(1))'],
    ['a form posting elsewhere', '<form action="https://a.example"><button>go</button></form>'],
    ['an object', '<object data="x.swf"></object>'],
    ['a math block with a link', '<math><mi xlink:href="javascript:alert(1)">x</mi></math>'],
    ['a details block with ontoggle', '<details open ontoggle=alert(1)>x</details>'],
    ['a link with an event handler', '<a href="https://a.example" onclick="alert(1)">x</a>'],
    ['a meta refresh', '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">'],
  ])('drops %s', (_, text) => {
    const html = renderMarkdown(text);
    expect(html).not.toMatch(/onerror|onload|<script|javascript:|<iframe|<style/i);
    const box = rendered(text);
    expect(box.querySelector('script,style,iframe,svg,form,object,meta,math,details')).toBeNull();
    for (const el of box.querySelectorAll('*')) {
      for (const attr of el.attributes) expect(attr.name.startsWith('on')).toBe(false);
    }
  });
});

describe('pictures inside text', () => {
  const ID = '0123abcd-0123-4567-89ab-0123456789ab';
  it.each([
    ['inline data', '![x](data:image/png;base64,AAAA)', 'data:image/png;base64,AAAA'],
    ['our server', `![x](/v1/images/${ID})`, `/v1/images/${ID}`],
    ['another site', '![x](https://tracker.example/p.png)', null],
    ['plain http', '![x](http://tracker.example/p.png)', null],
    ['an inline svg', '![x](data:image/svg+xml;base64,PHN2Zz4=)', null],
    ['a protocol-relative address', '<img src="//tracker.example/p.png">', null],
    ['a path on our server outside the pictures', '![x](/v1/me)', null],
  ])('from %s', (_, text, src) => {
    const img = rendered(text).querySelector('img');
    if (src === null) {
      expect(img).toBeNull();
    } else {
      expect(img?.getAttribute('src')).toBe(src);
      expect(img?.getAttribute('referrerpolicy')).toBe('no-referrer');
    }
  });
});
