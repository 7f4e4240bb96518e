// Runs in an isolated world of every page, the only place that reaches the shell's bridge; the
// interface's own scripts share the document with it, not its variables. `bridgeNames` (the bridge's names,
// page_bridge_names.json, which the interface reads too) is defined before it.
//
// What the shell tells the page goes through the shared document:
// - each of `bridgeNames.states` is a property of the bridge: its value is kept in the root element's data
//   attribute (text as it is, anything else as JSON), with the event on window at each change;
// - each of `bridgeNames.messages` is a signal of the bridge: each of its values is posted to the window as
//   {[key]: value};
// - each of `bridgeNames.requests` is a slot of the bridge, called when its event fires on window.
//
// A click on a link that leaves the server's pages asks for a new window instead of leaving: the shell
// hands its address to the system's browser when the click was the user's, once per click.
(() => {
  const bridge = new Promise((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => resolve(channel.objects.pimlowShell));
  });

  document.addEventListener('click', (event) => {
    if (event.defaultPrevented) return;
    const start = event.target instanceof Element ? event.target : null;
    const link = start && start.closest('a');
    if (!link) return;
    const address = link.href;
    if (!/^(https?:|mailto:)/.test(address) || new URL(address).origin === location.origin) return;
    event.preventDefault();
    window.open(address, '_blank', 'noopener');
  });

  const onRoot = (show) => {
    if (document.documentElement) show(document.documentElement);
    else document.addEventListener('DOMContentLoaded', () => show(document.documentElement), { once: true });
  };
  bridge.then((shell) => {
    for (const [property, { attribute, event }] of Object.entries(bridgeNames.states)) {
      const show = () =>
        onRoot((root) => {
          const value = shell[property];
          root.dataset[attribute] = typeof value === 'string' ? value : JSON.stringify(value);
          window.dispatchEvent(new Event(event));
        });
      show();
      shell[`${property}Changed`].connect(show);
    }
    for (const [signal, key] of Object.entries(bridgeNames.messages)) {
      shell[signal].connect((value) => window.postMessage({ [key]: value }, location.origin));
    }
  });
  for (const [slot, event] of Object.entries(bridgeNames.requests)) {
    window.addEventListener(event, () => bridge.then((shell) => shell[slot]()));
  }
})();
