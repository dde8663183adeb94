// Links to web, mail and telephone addresses that would open a new window (target="_blank",
// Ctrl/Shift/middle click) go to the system's default program instead of the web view.
(() => {
  'use strict';
  const host = window.__VANTLE_HOST__;
  if (!host) return;
  const external = /^(https?:\/\/|mailto:|tel:)/i;

  const onClick = (event) => {
    if (event.defaultPrevented) return;
    const middle = event.type === 'auxclick' && event.button === 1;
    if (event.type === 'click' && event.button !== 0) return;
    if (event.type === 'auxclick' && !middle) return;
    const target = event.target instanceof Element ? event.target : null;
    const link = target && target.closest('a[href]');
    if (!link) return;
    const url = link.href;
    if (typeof url !== 'string' || !external.test(url)) return;
    const newWindow =
      middle || link.target === '_blank' || event.ctrlKey || event.shiftKey || event.metaKey;
    if (!newWindow) return;
    event.preventDefault();
    host.invoke('open_url', { url }).catch(() => {});
  };
  document.addEventListener('click', onClick, true);
  document.addEventListener('auxclick', onClick, true);
})();
