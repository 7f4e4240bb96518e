// Runs in an isolated world of every page: a click on a link that targets a new window opens the
// address with the system's default handler instead; the window itself stays where it is.
(() => {
  const bridge = new Promise((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => resolve(channel.objects.pimlowShell));
  });
  document.addEventListener('click', (event) => {
    const start = event.target instanceof Element ? event.target : null;
    if (!start || !document.body || !document.body.contains(start)) return;
    const link = start.closest('a');
    if (!link) return;
    const address = link.href;
    if (address && /^(https?:\/\/|mailto:|tel:)/.test(address) && link.target === '_blank') {
      event.preventDefault();
      bridge.then((shell) => shell.open(address));
    }
  });
})();
