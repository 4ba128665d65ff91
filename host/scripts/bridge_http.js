// window.lprHost over HTTP, for the browser shell. A success answers with the
// command's JSON value, or with the raw bytes of a file (resolved as a
// Uint8Array); any failure, the server's refusals included, rejects with the
// plain text of the answer. A call every few seconds tells the server the
// page is still open.
(() => {
  'use strict';
  if (window.top !== window) return;
  const secret = location.hash.slice(1);

  /** @param {unknown} error */
  const failureText = (error) => (error instanceof Error && error.message ? error.message : String(error));

  /**
   * @param {string} path
   * @param {string} body
   */
  const post = (path, body) =>
    fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Lpr-Secret': secret },
      body,
      cache: 'no-store',
    });

  /**
   * @param {string} command
   * @param {Record<string, unknown>} [args]
   * @returns {Promise<unknown>}
   */
  const invoke = (command, args) => {
    /** @type {string} */
    let body;
    try {
      body = JSON.stringify({ command: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(failureText(error));
    }
    return post('/lpr-host/call', body).then(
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
