// The host's page scripts. They run at document start in the page's own
// world, so the events and files they make are the page's ordinary ones.
#include "host/page_scripts.hpp"

namespace lpr::host {

// Returns two self-running JavaScript texts that do nothing in frames below the top one. The first
// listens for clicks and passes chosen links to window.lprHost, which it looks up at click time,
// so the bridge need not exist when the script starts. The second leaves an object on window whose
// methods take view coordinates and turn each call into drag events on the element there. The two
// share no state.
std::string_view linkScript() {
    // The listener sits on window in the bubbling phase, so handlers nearer the link normally run
    // first, and a click they cancelled is left alone. A link of another scheme, such as `file:`,
    // returns before preventDefault and keeps its usual behaviour. A rejected host call is
    // swallowed.
    return R"js((() => {
  if (window.top !== window) return;
  const handedToSystem = /^(https?|mailto|tel):$/i;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const start = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    const link = start && start.closest('a[href], area[href]');
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let address;
    try { address = new URL(link.href, document.baseURI); } catch (error) { return; }
    if (!handedToSystem.test(address.protocol)) return;
    event.preventDefault();
    if (window.lprHost) window.lprHost.invoke('open_external', { address: address.href }).catch(() => {});
  });
})();)js";
}

// `over` sends dragenter and then dragover, while `move` sends dragover alone. A point outside the
// view, such as (-1, 0), has no element, so its event goes to the body, or to the root element
// while there is no body.
std::string_view dropScript() {
    // The unreadable file has File's prototype, and its own properties hide the inherited getters,
    // which would throw on an object that is no real File. DataTransfer's item list accepts only
    // real files and the DragEvent constructor only real transfers, so the imitation transfer is
    // defined on the finished event. The property on window is neither writable nor configurable:
    // defining it a second time in one document throws.
    return R"js((() => {
  if (window.top !== window) return;
  const targetAt = (x, y) => document.elementFromPoint(x, y) || document.body || document.documentElement;
  const fire = (type, x, y, dataTransfer) => {
    const target = targetAt(x, y);
    if (!target) return;
    const event = new DragEvent(type, {
      bubbles: true, cancelable: true, composed: true,
      clientX: x, clientY: y, screenX: x, screenY: y, dataTransfer,
    });
    target.dispatchEvent(event);
  };
  const decode = (base64) => {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let index = 0; index < text.length; index += 1) bytes[index] = text.charCodeAt(index);
    return bytes;
  };
  const transferOf = (files) => {
    const transfer = new DataTransfer();
    transfer.dropEffect = 'copy';
    for (const file of files) transfer.items.add(file);
    return transfer;
  };
  // A file the system would not give: every read rejects as a vanished file
  // does in a browser, so the page reports it like any unreadable file.
  const unreadableFile = (name, reason) => {
    const failure = () => Promise.reject(new DOMException(reason, 'NotReadableError'));
    const file = Object.create(File.prototype);
    const own = {
      name, size: 0, type: '', lastModified: Date.now(), webkitRelativePath: '',
      arrayBuffer: failure, text: failure, bytes: failure,
      stream: () => new ReadableStream({ start(controller) { controller.error(new DOMException(reason, 'NotReadableError')); } }),
      slice: () => new Blob([]),
    };
    for (const [key, value] of Object.entries(own)) Object.defineProperty(file, key, { value, enumerable: true });
    return file;
  };
  const fakeTransfer = (file) => {
    const files = [file];
    files.item = (index) => files[index] || null;
    return {
      dropEffect: 'copy', effectAllowed: 'all', files, types: ['Files'],
      items: [{ kind: 'file', type: '', getAsFile: () => file, getAsString: () => {} }],
      getData: () => '', setData: () => {}, clearData: () => {}, setDragImage: () => {},
    };
  };
  const host = {
    over(x, y) { fire('dragenter', x, y, transferOf([])); fire('dragover', x, y, transferOf([])); },
    move(x, y) { fire('dragover', x, y, transferOf([])); },
    leave(x, y) { fire('dragleave', x, y, transferOf([])); },
    drop(x, y, name, base64, type) {
      const file = new File([decode(base64)], name, { type: type || '' });
      fire('drop', x, y, transferOf([file]));
    },
    dropUnreadable(x, y, name, reason) {
      const target = targetAt(x, y);
      if (!target) return;
      const event = new DragEvent('drop', { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y });
      Object.defineProperty(event, 'dataTransfer', { value: fakeTransfer(unreadableFile(name, reason)) });
      target.dispatchEvent(event);
    },
    dropNothing(x, y) { fire('drop', x, y, transferOf([])); },
  };
  Object.defineProperty(window, '__lprHostDrop', { value: Object.freeze(host) });
})();)js";
}

}  // namespace lpr::host
