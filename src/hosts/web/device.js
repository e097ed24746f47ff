// Whether the page is on a touch screen: the machine side hints at taps instead of
// keys, and the page shows its touch controls.
export function IsTouchDevice() {
  return navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
}
