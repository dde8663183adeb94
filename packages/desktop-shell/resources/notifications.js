// Replaces the page's Notification with one shown by the desktop's notification service.
// Permission counts as granted: the desktop host never asks.
(() => {
  'use strict';
  const host = window.__VANTLE_HOST__;
  if (!host) return;

  class HostNotification extends EventTarget {
    static get permission() {
      return 'granted';
    }

    static requestPermission(callback) {
      if (typeof callback === 'function') callback('granted');
      return Promise.resolve('granted');
    }

    constructor(title, options = {}) {
      super();
      if (arguments.length === 0) throw new TypeError('Notification needs a title');
      this.title = String(title);
      this.body = options.body === undefined ? '' : String(options.body);
      this.tag = options.tag === undefined ? '' : String(options.tag);
      this.icon = options.icon === undefined ? '' : String(options.icon);
      this.data = options.data === undefined ? null : options.data;
      this.silent = Boolean(options.silent);
      this.onshow = null;
      this.onerror = null;
      this.onclick = null;
      this.onclose = null;
      host.invoke('notification_show', { title: this.title, body: this.body, tag: this.tag }).then(
        () => this.#fire('show'),
        () => this.#fire('error'),
      );
    }

    close() {
      this.#fire('close');
    }

    #fire(type) {
      const event = new Event(type);
      this.dispatchEvent(event);
      const handler = this['on' + type];
      if (typeof handler === 'function') handler.call(this, event);
    }
  }

  Object.defineProperty(window, 'Notification', {
    value: HostNotification,
    writable: true,
    configurable: true,
  });
})();
