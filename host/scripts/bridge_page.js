// The page's end of the bridge: window.lprHost.invoke(command, args, content)
// gives a promise of the host's answer; `content`, a Uint8Array, goes beside
// the call as bytes (a file to save), never as JSON text. Calls go over the
// message port that the host's own world hands to this frame
// (bridge_host_world.js); they wait for it if the page calls first. The host answers with a JSON envelope, so that
// a failure reaches the page as the plain text the host gave, never as an
// Error object: {"ok":true,"value":V}, {"ok":false,"error":"text"}, or, for a
// file's content, {"ok":true,"bytesAt":"address","size":N}, a one-time
// address of the program's own whose content resolves as a Uint8Array of N
// bytes. The program's part in the web process, when there, gives this frame
// alone a function that takes the content in a few large pieces; without it
// the address is fetched. A call with content cannot go as a script message:
// it is POSTed to the page's own scheme with the secret the host's world
// sends first over the port, the call in a header, and answered with the
// same envelope.
// @ts-check
(() => {
  if (window.top !== window) return;
  /** @typedef {{ id: number, message: string }} Call */
  /** @typedef {{ resolve: (value: unknown) => void, reject: (reason: unknown) => void }} Waiting */
  /** @type {Map<number, Waiting>} */
  const waiting = new Map();
  /** @type {Call[]} */
  const unsent = [];
  /** @type {MessagePort | null} */
  let port = null;
  let nextId = 1;

  /** @param {unknown} error */
  const plainText = (error) =>
    typeof error === 'string' ? error : String(error instanceof Error ? error.message : error);

  const lost = 'No se pudo leer el archivo: the content did not reach the page whole';

  // Kept here and taken off the window before the page's own code runs.
  const takeHostBytes = window.lprTakeHostBytes;
  delete window.lprTakeHostBytes;

  // The content is copied piece by piece into room made for it first, so
  // the page never holds it twice (whole response, then its copy).
  /** @param {string} address @param {number} size @returns {Promise<Uint8Array>} */
  const fetchBytes = async (address, size) => {
    if (takeHostBytes) {
      return new Promise((resolve, reject) => takeHostBytes(address, size, resolve, () => reject(lost)));
    }
    const response = await fetch(address, { cache: 'no-store' });
    if (!response.ok || !response.body) throw lost;
    const bytes = new Uint8Array(size);
    const reader = response.body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > size) throw lost;
      bytes.set(value, filled);
      filled += value.length;
    }
    if (filled !== size) throw lost;
    return bytes;
  };

  /** @param {string} reply */
  const unwrap = async (reply) => {
    const envelope = JSON.parse(reply);
    if (!envelope.ok) throw envelope.error;
    if (typeof envelope.bytesAt !== 'string') return envelope.value;
    return fetchBytes(envelope.bytesAt, Number(envelope.size));
  };

  /** @type {(secret: string) => void} */
  let takeSecret = () => {};
  /** @type {Promise<string>} */
  const secretArrived = new Promise((resolve) => (takeSecret = resolve));

  /** JSON text with every character beyond ASCII escaped, as a header may carry it. @param {string} json */
  const asciiJson = (json) =>
    json.replace(/[\u007f-\uffff]/g, (character) => `\\u${character.charCodeAt(0).toString(16).padStart(4, '0')}`);

  /** @param {string} message @param {Uint8Array} content @returns {Promise<unknown>} */
  const sendWithContent = async (message, content) => {
    const secret = await secretArrived;
    const response = await fetch('/.host/call', {
      method: 'POST',
      headers: { 'Content-Type': 'application/octet-stream', 'X-Lpr-Secret': secret, 'X-Lpr-Call': asciiJson(message) },
      body: /** @type {Uint8Array<ArrayBuffer>} */ (content),
      cache: 'no-store',
    });
    return unwrap(await response.text());
  };

  /** @param {MessageEvent} event */
  const answer = (event) => {
    if (typeof event.data?.secret === 'string') {
      takeSecret(event.data.secret);
      return;
    }
    const { id, reply, failure } = event.data;
    const call = waiting.get(id);
    if (!call) return;
    waiting.delete(id);
    if (typeof reply !== 'string') {
      call.reject(String(failure));
      return;
    }
    unwrap(reply).then(call.resolve, (reason) => call.reject(plainText(reason)));
  };

  // Only the port this very window posts to itself, once: a frame inside
  // the page cannot post as this window.
  window.addEventListener(
    'message',
    (event) => {
      if (port !== null || event.source !== window || event.data !== 'lpr-host-port' || event.ports.length !== 1)
        return;
      event.stopImmediatePropagation();
      port = event.ports[0];
      port.onmessage = answer;
      for (const call of unsent.splice(0)) port.postMessage(call);
    },
    true,
  );

  /**
   * @param {string} command
   * @param {Record<string, unknown>} [args]
   * @param {Uint8Array} [content]
   * @returns {Promise<unknown>}
   */
  const invoke = (command, args, content) => {
    let message;
    try {
      message = JSON.stringify({ command: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(plainText(error));
    }
    if (content !== undefined) {
      if (!(content instanceof Uint8Array)) return Promise.reject('the content of a host call must be a Uint8Array');
      return sendWithContent(message, content).catch((reason) => {
        throw plainText(reason);
      });
    }
    return new Promise((resolve, reject) => {
      const call = { id: nextId++, message };
      waiting.set(call.id, { resolve, reject });
      if (port) port.postMessage(call);
      else unsent.push(call);
    });
  };
  Object.defineProperty(window, 'lprHost', { value: Object.freeze({ invoke }), enumerable: true });
})();
