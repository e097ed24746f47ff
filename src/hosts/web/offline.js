// The service worker that keeps the page for offline use, registered once the menu is
// up, so that its downloads never compete with the first load's.
export function RegisterServiceWorker() {
  if ('serviceWorker' in navigator && !new URLSearchParams(location.search).has('no-offline')) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
}
