// Whole pixels as long as the canvas has at least one device pixel for each of the
// picture's; smoothed below that, so that no column of a glyph is dropped.
let canvas = null;
let pictureSize = null;

function ChooseSmoothing() {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const sharp = box.width * ratio >= pictureSize[0] && box.height * ratio >= pictureSize[1];
  canvas.classList.toggle('smooth', !sharp);
}

// The picture's size in pixels changed (a mode set).
export function PictureSized(size) {
  pictureSize = size;
  ChooseSmoothing();
}

export function InstallSmoothing(onto) {
  canvas = onto;
  pictureSize = [canvas.width, canvas.height];
  new ResizeObserver(ChooseSmoothing).observe(canvas);
}
