// The web build's service worker: shows what the server pushes and, on a click, brings a Vantle
// page forward to open the task. Pushed text is shown as text, never as markup.
self.addEventListener('push', (event) => {
  let data = {};
  try {
    data = event.data ? event.data.json() : {};
  } catch {
    // A payload we cannot read still tells the person something arrived.
  }
  const text = (value, fallback) => (typeof value === 'string' && value ? value : fallback);
  const taskId = typeof data.taskId === 'string' ? data.taskId : null;
  event.waitUntil(
    self.registration.showNotification(text(data.title, 'Vantle'), {
      body: text(data.body, ''),
      tag: data.id === undefined ? undefined : `vantle-${String(data.id)}`,
      data: { taskId },
    }),
  );
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  const taskId = event.notification.data && event.notification.data.taskId;
  event.waitUntil(
    (async () => {
      const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
      const page = pages[0];
      if (page) {
        await page.focus();
        if (taskId) page.postMessage({ type: 'open-task', taskId });
        return;
      }
      const scope = self.registration.scope;
      await self.clients.openWindow(taskId ? `${scope}?task=${encodeURIComponent(taskId)}` : scope);
    })(),
  );
});
