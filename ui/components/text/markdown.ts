// Markdown text blocks of descriptions as sanitised HTML. Nothing from data reaches
// the page without passing DOMPurify and then a strict allow-list of our own.
import DOMPurify, { type DOMPurify as Purifier } from 'dompurify';
import { marked } from 'marked';

const TAGS = [
  'p',
  'br',
  'hr',
  'strong',
  'em',
  'del',
  's',
  'code',
  'pre',
  'blockquote',
  'ul',
  'ol',
  'li',
  'a',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'table',
  'thead',
  'tbody',
  'tr',
  'th',
  'td',
  'img',
  'input',
  'span',
];
const ATTRS = ['href', 'title', 'alt', 'src', 'start', 'type', 'checked', 'disabled', 'align'];
const SAFE_ADDRESS = /^(?:https?:|mailto:|#|\/(?!\/)|[^:]*$)/i;
// Pictures inside text come only from inline data or our own server, so showing a
// note reaches no other site.
const SAFE_PICTURE =
  /^(?:data:image\/(?:png|jpe?g|webp|gif);base64,[A-Za-z0-9+/=]+|\/v1\/images\/[0-9a-fA-F-]{36})$/;

let purifier: Purifier | undefined;

function purify(): Purifier {
  // An instance of our own, so its configuration does not reach other users.
  purifier ??= DOMPurify(window);
  return purifier;
}

/**
 * The second pass: only listed tags and attributes stay, links must be web, mail or
 * relative, pictures inline data or our server's, check boxes of task lists stay disabled, links open outside.
 */
function allowList(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const el of [...template.content.querySelectorAll('*')]) {
    const tag = el.tagName.toLowerCase();
    if (!TAGS.includes(tag) || (tag === 'input' && el.getAttribute('type') !== 'checkbox')) {
      el.remove();
      continue;
    }
    for (const attr of [...el.attributes]) {
      const value = attr.value.trim();
      const unsafeAddress =
        (attr.name === 'href' && !SAFE_ADDRESS.test(value)) ||
        (attr.name === 'src' && !SAFE_PICTURE.test(value));
      if (!ATTRS.includes(attr.name) || unsafeAddress) el.removeAttribute(attr.name);
    }
    if (tag === 'img') {
      if (!el.hasAttribute('src')) {
        el.remove();
        continue;
      }
      el.setAttribute('loading', 'lazy');
      el.setAttribute('referrerpolicy', 'no-referrer');
    }
    if (tag === 'input') el.setAttribute('disabled', '');
    if (tag === 'a') {
      el.setAttribute('target', '_blank');
      el.setAttribute('rel', 'noopener noreferrer');
    }
  }
  return template.innerHTML;
}

/** Markdown text rendered and sanitised, safe for {@html}. */
export function renderMarkdown(text: string): string {
  const html = marked.parse(text, { async: false, gfm: true, breaks: true });
  const clean = purify().sanitize(html, { ALLOWED_TAGS: TAGS, ALLOWED_ATTR: ATTRS });
  return allowList(clean);
}
