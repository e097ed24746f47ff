// The Screenshot button: the picture as the machine side draws it, as a PNG named by
// the time it was taken.
import {Ask} from './machine.js';

function Two(n) {
  return String(n).padStart(2, '0');
}

export function ScreenshotName(date) {
  return (
    `kesh-${date.getFullYear()}-${Two(date.getMonth() + 1)}-${Two(date.getDate())}-` +
    `${Two(date.getHours())}-${Two(date.getMinutes())}-${Two(date.getSeconds())}.png`
  );
}

export function InstallScreenshot() {
  document.getElementById('screenshot').addEventListener('click', async () => {
    const name = ScreenshotName(new Date());
    const answer = await Ask('screenshot');
    if (!answer || !answer.blob) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(answer.blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
}
