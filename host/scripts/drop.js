// Files dropped on the window from other programs. The web view hands the
// page no files in such a drop, so the host follows the drag itself and
// calls window.__lprHostDrop, which replays it as ordinary drag events on
// the element under the point: the page's own drop handling runs unchanged.
// A dropped file's content waits at a one-time address of the program's own.
// @ts-check
(() => {
  if (window.top !== window) return;
  /** @param {number} x @param {number} y */
  const targetAt = (x, y) => document.elementFromPoint(x, y) || document.body || document.documentElement;
  /**
   * @param {string} type
   * @param {number} x
   * @param {number} y
   * @param {DataTransfer} dataTransfer
   */
  const fire = (type, x, y, dataTransfer) => {
    const target = targetAt(x, y);
    if (!target) return;
    const init = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, screenX: x, screenY: y };
    target.dispatchEvent(new DragEvent(type, { ...init, dataTransfer }));
  };
  /** @param {File[]} files */
  const transferOf = (files) => {
    const transfer = new DataTransfer();
    transfer.dropEffect = 'copy';
    for (const file of files) transfer.items.add(file);
    return transfer;
  };
  // A file the system would not give: every read rejects as a vanished file
  // does in a browser, so the page reports it like any unreadable file.
  /** @param {string} name @param {string} reason */
  const unreadableFile = (name, reason) => {
    const failure = () => Promise.reject(new DOMException(reason, 'NotReadableError'));
    const file = Object.create(File.prototype);
    const own = {
      name,
      size: 0,
      type: '',
      lastModified: Date.now(),
      webkitRelativePath: '',
      arrayBuffer: failure,
      text: failure,
      bytes: failure,
      stream: () =>
        new ReadableStream({
          start(controller) {
            controller.error(new DOMException(reason, 'NotReadableError'));
          },
        }),
      slice: () => new Blob([]),
    };
    for (const [key, value] of Object.entries(own)) Object.defineProperty(file, key, { value, enumerable: true });
    return /** @type {File} */ (file);
  };
  /** @param {File} file */
  const fakeTransfer = (file) => {
    const files = Object.assign([file], { item: (/** @type {number} */ index) => (index === 0 ? file : null) });
    return {
      dropEffect: 'copy',
      effectAllowed: 'all',
      files,
      types: ['Files'],
      items: [{ kind: 'file', type: '', getAsFile: () => file, getAsString: () => {} }],
      getData: () => '',
      setData: () => {},
      clearData: () => {},
      setDragImage: () => {},
    };
  };
  /** @param {number} x @param {number} y @param {string} name @param {string} reason */
  const dropUnreadable = (x, y, name, reason) => {
    const target = targetAt(x, y);
    if (!target) return;
    const event = new DragEvent('drop', { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y });
    Object.defineProperty(event, 'dataTransfer', { value: fakeTransfer(unreadableFile(name, reason)) });
    target.dispatchEvent(event);
  };
  /** @type {HostDrop} */
  const host = {
    over(x, y) {
      fire('dragenter', x, y, transferOf([]));
      fire('dragover', x, y, transferOf([]));
    },
    move(x, y) {
      fire('dragover', x, y, transferOf([]));
    },
    leave(x, y) {
      fire('dragleave', x, y, transferOf([]));
    },
    drop(x, y, name, address, type) {
      fetch(address, { cache: 'no-store' })
        .then((response) => {
          if (!response.ok) throw new Error('the content was no longer waiting for the page');
          return response.arrayBuffer();
        })
        .then(
          (content) => fire('drop', x, y, transferOf([new File([content], name, { type })])),
          (error) =>
            dropUnreadable(x, y, name, `No se pudo leer el archivo: ${error instanceof Error ? error.message : error}`),
        );
    },
    dropUnreadable,
    dropNothing(x, y) {
      fire('drop', x, y, transferOf([]));
    },
  };
  Object.defineProperty(window, '__lprHostDrop', { value: Object.freeze(host) });
})();
