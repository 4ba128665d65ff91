// window.lprHost over HTTP. A success answers with the command's JSON value,
// or with the raw bytes of a file (resolved as a Uint8Array); any failure,
// the server's refusals included, rejects with the plain text of the answer.
// A call every few seconds tells the server the page is still open.
#include "host/browser_bridge_script.hpp"

namespace lpr::host {

std::string_view browserBridgeScript() {
  return R"js((() => {
  'use strict';
  if (window.top !== window) return;
  const secret = location.hash.slice(1);
  const post = (path, body) => fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Lpr-Secret': secret },
    body,
    cache: 'no-store',
  });
  const invoke = (command, args) => {
    let body;
    try {
      body = JSON.stringify({ command: String(command), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String((error && error.message) || error));
    }
    return post('/lpr-host/call', body).then(
      async (response) => {
        if (!response.ok) throw await response.text();
        if (response.headers.get('Content-Type') === 'application/octet-stream') {
          return new Uint8Array(await response.arrayBuffer());
        }
        return response.json();
      },
      (error) => { throw String((error && error.message) || error); });
  };
  Object.defineProperty(window, 'lprHost', { value: Object.freeze({ invoke }), enumerable: true });
  setInterval(() => { post('/lpr-host/alive', '{}').catch(() => {}); }, 5000);
})();
)js";
}

}  // namespace lpr::host
