// The Fullscreen button: the monitor alone, as large as the screen allows.
export function InstallFullscreen() {
  const screenBox = document.getElementById('screen');
  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      screenBox.requestFullscreen().catch(() => {});
    }
  });
}
