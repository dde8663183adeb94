// Injected by the desktop host at document start, into the top frame of app://vantle only.
// The marker object is how the interface knows it runs in the desktop host.
(() => {
  'use strict';
  // The web process extension's call function, when it is loaded: taken and removed before any of the
  // page's scripts run, so only the marker object can use it.
  const direct = window.__VANTLE_HOST_CHANNEL__;
  delete window.__VANTLE_HOST_CHANNEL__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.vantle;
  if (!channel || Object.prototype.hasOwnProperty.call(window, '__VANTLE_HOST__')) return;

  // Captured now so that later changes to the page's globals cannot reroute calls.
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const addListener = window.addEventListener.bind(window);
  const removeListener = window.removeEventListener.bind(window);
  const PromiseType = Promise;
  const ErrorType = Error;
  // Through the extension a reply arrives already parsed, in this page's engine, from its UTF-8 bytes; a
  // script message's reply is a string the program builds and serialises, far slower for a long list.
  // Either way it is data: parsed as JSON, never evaluated.
  const send =
    typeof direct === 'function'
      ? (body) =>
          new PromiseType((resolve, reject) =>
            direct(body, resolve, (message) => reject(new ErrorType(message))),
          )
      : (body) => post(body).then((text) => (typeof text === 'string' ? parse(text) : null));

  const host = Object.freeze({
    // JSON text both ways: key order survives, and a value JSON cannot carry rejects here
    // instead of leaving the promise pending forever.
    invoke(command, args) {
      let body;
      try {
        body = stringify({ cmd: String(command), args: args === undefined ? null : args });
      } catch (error) {
        return Promise.reject(error);
      }
      return send(body);
    },
    listen(event, handler) {
      const name = 'vantle:' + String(event);
      const forward = (e) => handler(e.detail === undefined ? null : e.detail);
      addListener(name, forward);
      return () => removeListener(name, forward);
    },
  });
  Object.defineProperty(window, '__VANTLE_HOST__', {
    value: host,
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
