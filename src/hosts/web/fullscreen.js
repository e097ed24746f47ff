// The Fullscreen button: the monitor alone, as large as the screen allows. It is
// offered only where the page may go full screen: an iPhone's Safari has no such API
// for an element, and a frame may be refused it.
export function InstallFullscreen() {
  const button = document.getElementById('fullscreen');
  if (!document.fullscreenEnabled) {
    button.hidden = true;
    return;
  }
  const screenBox = document.getElementById('screen');
  button.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      screenBox.requestFullscreen().catch(() => {});
    }
  });
}
