// getentropy for the page: one crypto.getRandomValues call for the whole
// request, where the runtime's own version makes one call per byte (which
// made creating 100,000 row ids take seconds).
mergeInto(LibraryManager.library, {
  getentropy: function (buffer, size) {
    crypto.getRandomValues(HEAPU8.subarray(buffer, buffer + size));
    return 0;
  },
});
