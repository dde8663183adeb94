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
  ])('drops %s', (_, text) => {
    const html = renderMarkdown(text);
    expect(html).not.toMatch(/onerror|onload|<script|javascript:|<iframe|<style/i);
    const box = rendered(text);
    for (const el of box.querySelectorAll('*')) {
      for (const attr of el.attributes) expect(attr.name.startsWith('on')).toBe(false);
    }
  });
});
