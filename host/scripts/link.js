// The external-link rule: a main-button click without Alt or Meta, not
// handled by the page, on a link that opens a new window (target "_blank",
// or Ctrl or Shift held) hands an address of one of the host's external
// schemes to the host's open_external command instead of following it. The
// host places this script with `externalSchemes`, its own list.
// @ts-check
(() => {
  if (window.top !== window) return;
  const handedToSystem = new Set(externalSchemes.map((scheme) => `${scheme}:`));
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const target = event.target;
    const start = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
    const link = start && start.closest('a[href], area[href]');
    if (!(link instanceof HTMLAnchorElement || link instanceof HTMLAreaElement) || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let address;
    try {
      address = new URL(link.href, document.baseURI);
    } catch {
      return;
    }
    if (!handedToSystem.has(address.protocol.toLowerCase())) return;
    event.preventDefault();
    if (window.lprHost) window.lprHost.invoke('open_external', { address: address.href }).catch(() => {});
  });
})();
