// window.lprHost over HTTP, for the browser shell. A call with content sends
// those bytes as the request's body and the call itself, as ASCII-only JSON,
// in a header. A success answers with the command's JSON value, or with the
// raw bytes of a file (resolved as a Uint8Array); any failure, the server's
// refusals included, rejects with the plain text of the answer. A call every few seconds tells the server the
// page is still open.
(() => {
  'use strict';
  if (window.top !== window) return;
  const secret = location.hash.slice(1);

  /** @param {unknown} error */
  const failureText = (error) => (error instanceof Error && error.message ? error.message : String(error));

  /**
   * @param {string} path
   * @param {string | Uint8Array<ArrayBuffer>} body
   * @param {string} [call] the call's JSON text, for a body of content
   */
  const post = (path, body, call) =>
    fetch(path, {
      method: 'POST',
      headers:
        call === undefined
          ? { 'Content-Type': 'application/json', 'X-Lpr-Secret': secret }
          : { 'Content-Type': 'application/octet-stream', 'X-Lpr-Secret': secret, 'X-Lpr-Call': call },
      body,
      cache: 'no-store',
    });

  /** JSON text with every character beyond ASCII escaped, as a header may carry it. @param {string} json */
  const asciiJson = (json) =>
    json.replace(/[\u007f-\uffff]/g, (character) => `\\u${character.charCodeAt(0).toString(16).padStart(4, '0')}`);

  /**
   * @param {string} command
   * @param {Record<string, unknown>} [args]
   * @param {Uint8Array} [content]
   * @returns {Promise<unknown>}
   */
  const invoke = (command, args, content) => {
    /** @type {string} */
    let message;
    try {
      message = JSON.stringify({ command: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(failureText(error));
    }
    if (content !== undefined && !(content instanceof Uint8Array)) {
      return Promise.reject('the content of a host call must be a Uint8Array');
    }
    const sent =
      content === undefined
        ? post('/lpr-host/call', message)
        : post('/lpr-host/call', /** @type {Uint8Array<ArrayBuffer>} */ (content), asciiJson(message));
    return sent.then(
      async (response) => {
        if (!response.ok) throw await response.text();
        if (response.headers.get('Content-Type') === 'application/octet-stream') {
          return new Uint8Array(await response.arrayBuffer());
        }
        return response.json();
      },
      (error) => {
        throw failureText(error);
      },
    );
  };

  Object.defineProperty(window, 'lprHost', { value: Object.freeze({ invoke }), enumerable: true });
  setInterval(() => {
    post('/lpr-host/alive', '{}').catch(() => {});
  }, 5000);
})();
