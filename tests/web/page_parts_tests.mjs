// The parts of the page's script that need no browser, run in Node as they are.
//   node tests/web/page_parts_tests.mjs
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {WheelNotches} from '../../src/hosts/web/wheel.js';

const Pixels = 0;
const Lines = 1;
const Pages = 2;

test('wheel deltas become notches', () => {
  // What, the deltas' mode, the deltas, and the notches each one makes.
  const cases = [
    ['a Chromium notch is one', Pixels, [120, 120, -120], [1, 1, -1]],
    ['a WebKitGTK notch is one', Pixels, [90, 90, -90], [1, 1, -1]],
    ['two notches at once are two', Pixels, [240, -180], [2, -2]],
    ['three notches at once, of either size', Pixels, [270, 360], [3, 3]],
    ["a touchpad's small deltas add up to a notch", Pixels, [30, 30, 29, 2, 30], [0, 0, 0, 1, 0]],
    ['a reversal moves at once', Pixels, [60, -90, 60, 30], [0, -1, 0, 1]],
    ["Firefox's lines, three a notch", Lines, [3, 3, -3, 6], [1, 1, -1, 2]],
    ['single lines add up, and a reversal drops them', Lines, [1, 1, 1, 1, -1], [0, 0, 1, 0, 0]],
    ['a page is a notch', Pages, [1, -1], [1, -1]],
    ['a sideways turn is nothing', Pixels, [60, 0, 30], [0, 0, 1]],
  ];
  for (const [what, mode, deltas, notches] of cases) {
    const wheel = new WheelNotches();
    assert.deepEqual(
      deltas.map((delta) => wheel.Take(delta, mode)),
      notches,
      what,
    );
  }
});
