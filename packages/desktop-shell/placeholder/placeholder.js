// Stands in for the interface until ui/dist exists: shows the store's task count and drives the
// window through the host's own commands, so the shell can be tried on its own.
const host = window.__VANTLE_HOST__;
const status = document.getElementById('status');
const tasks = document.getElementById('tasks');

if (!host) {
  status.textContent = 'Running outside the desktop host.';
} else {
  host
    .invoke('list_tasks', {})
    .then((list) => {
      tasks.textContent = `${list.length} task${list.length === 1 ? '' : 's'} in the local store.`;
    })
    .catch((error) => {
      tasks.textContent = `Something went wrong: ${error.message}`;
    });
  host.listen('quick-add', () => {
    status.textContent = 'Quick add requested.';
  });
  const bind = (id, command) =>
    document.getElementById(id).addEventListener('click', () => host.invoke(command, {}));
  bind('minimize', 'window_minimize');
  bind('maximize', 'window_toggle_maximize');
  bind('close', 'window_hide');
  document.querySelector('[data-drag-region]').addEventListener('mousedown', (event) => {
    if (event.button === 0 && event.target.closest('button') === null)
      host.invoke('window_start_drag', {});
  });
}
