// The host's end of the bridge. It runs in a script world of the host's own,
// in the page's main frame only: the one place where the host's message
// handler exists. It hands the page's world one end of a message channel
// (see bridge_page.js) and carries each call across, as JSON text. A call
// with content goes from the page's world to the host's scheme itself, with
// the secret this world hands over first.
// @ts-check
(() => {
  const handler = window.webkit?.messageHandlers?.lprHost;
  if (window.top !== window || !handler) return;
  const channel = new MessageChannel();
  // First over the port: the secret that calls with content carry.
  channel.port1.postMessage({ secret: contentCallSecret });
  channel.port1.onmessage = (event) => {
    const call = event.data;
    if (typeof call !== 'object' || call === null) return;
    const { id, message } = call;
    if (typeof id !== 'number' || typeof message !== 'string') return;
    handler.postMessage(message).then(
      (reply) => channel.port1.postMessage({ id, reply: String(reply) }),
      (error) => channel.port1.postMessage({ id, failure: String(error instanceof Error ? error.message : error) }),
    );
  };
  window.postMessage('lpr-host-port', '*', [channel.port2]);
})();
