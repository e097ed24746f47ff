// The page's side of the web host: it turns keys, clicks, the wheel and touches into
// events for the machine, shows what the machine side tells it (the hint, the
// screen's text, F1's card, the end) and starts a new machine when asked. The machine
// side (machine_side.js, in kesh.js) draws on the canvas and tells the rest by
// messages, from the page or from a worker alike. Which keys a click or a tap stands
// for is decided inside the machine's module, from the reader's state.
import {InstallClicks} from './clicks.js';
import {InstallContrast} from './contrast.js';
import {InstallFind} from './find.js';
import {IsTouchDevice} from './device.js';
import {InstallFullscreen} from './fullscreen.js';
import {InstallKeys} from './keys.js';
import {Ask, OnTold, Start, State} from './machine.js';
import {InstallPad} from './pad.js';
import {InstallCopyLink} from './place.js';
import {InstallScreenshot, ScreenshotName} from './screenshot.js';
import {InstallSmoothing} from './smoothing.js';
import {Show} from './status.js';
import {InstallTextView} from './text_view.js';
import {InstallTouch} from './touch.js';
import {InstallTyping} from './typing.js';
import {InstallWheel} from './wheel.js';

const canvas = document.getElementById('display');
document.body.classList.toggle('touch', IsTouchDevice());
InstallKeys();
InstallTyping();
InstallClicks(canvas);
InstallWheel(canvas);
InstallTouch(canvas);
InstallPad();
// The buttons never keep the focus, so Space and Enter stay the reader's.
for (const button of document.querySelectorAll('button')) {
  button.addEventListener('mousedown', (event) => event.preventDefault());
}
InstallFullscreen();
InstallContrast();
InstallScreenshot();
InstallCopyLink();
InstallFind();
InstallSmoothing(canvas);
InstallTextView();
OnTold(Show);
document.getElementById('restart').addEventListener('click', Start);

// What tests and benchmarks ask of the page.
window.KeshPage = {
  // What the program has been given so far, as a script for `kesh --headless`, and
  // what it waits for now: a session can be replayed and checked against the page.
  async sessionScript() {
    const answer = await Ask('script');
    return answer ? answer.script : '';
  },
  // The canvas's picture and the session that led to it, read at the same wait.
  async picture() {
    const answer = await Ask('picture');
    if (!answer) return null;
    const {width, height, rgba, script} = answer.picture;
    return {width, height, rgba: new Uint8ClampedArray(rgba), script};
  },
  state: State,
  screenshotName: ScreenshotName,
  start: Start,
};
Start();
