// A link that would open a new window (target="_blank", Ctrl/Shift/middle click) goes to the host
// instead, which opens it in the system's default program when its policy counts the address as
// external (web, mail, telephone) and refuses it otherwise. There is never a second window.
(() => {
  'use strict';
  const host = window.__VANTLE_HOST__;
  if (!host) return;
  const onClick = (event) => {
    if (event.defaultPrevented) return;
    const middle = event.type === 'auxclick' && event.button === 1;
    if (event.type === 'click' && event.button !== 0) return;
    if (event.type === 'auxclick' && !middle) return;
    const target = event.target instanceof Element ? event.target : null;
    const link = target && target.closest('a[href]');
    if (!link || link.hasAttribute('download')) return;
    const url = link.href;
    if (typeof url !== 'string' || url === '') return;
    const newWindow =
      middle || link.target === '_blank' || event.ctrlKey || event.shiftKey || event.metaKey;
    if (!newWindow) return;
    event.preventDefault();
    host.invoke('open_url', { url }).catch(() => {});
  };
  document.addEventListener('click', onClick, true);
  document.addEventListener('auxclick', onClick, true);
})();
