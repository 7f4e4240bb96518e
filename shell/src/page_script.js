// Runs in an isolated world of every page, the only place that reaches the shell's bridge.
// A click on a link that targets a new window opens the address with the system's default handler
// instead; the window itself stays where it is.
// The server's state reaches the interface's own scripts through the shared document: the root
// element's data-pimlow-server attribute ("running", "ended", "restarting") and a
// "pimlow-server-state" event on window at each change. A "pimlow-restart-server" event on window
// asks the shell to start the server again.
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

  const onRoot = (show) => {
    if (document.documentElement) show(document.documentElement);
    else document.addEventListener('DOMContentLoaded', () => show(document.documentElement), { once: true });
  };
  const showServerState = (state) =>
    onRoot((root) => {
      root.dataset.pimlowServer = state;
      window.dispatchEvent(new Event('pimlow-server-state'));
    });
  // Without a sequencer no keyboard can be heard: data-pimlow-midi-sequencer is "absent".
  const showMidiInputs = (names, sequencer) =>
    onRoot((root) => {
      root.dataset.pimlowMidiInputs = JSON.stringify(names);
      root.dataset.pimlowMidiSequencer = sequencer ? 'present' : 'absent';
      window.dispatchEvent(new Event('pimlow-midi-inputs'));
    });
  bridge.then((shell) => {
    showServerState(shell.serverState);
    shell.serverStateChanged.connect(() => showServerState(shell.serverState));
    showMidiInputs(shell.midiInputs, shell.midiSequencer);
    shell.midiInputsChanged.connect(() => showMidiInputs(shell.midiInputs, shell.midiSequencer));
    shell.midiMessage.connect((message) => window.postMessage({ pimlowMidi: message }, location.origin));
  });
  window.addEventListener('pimlow-restart-server', () => bridge.then((shell) => shell.restartServer()));
})();
