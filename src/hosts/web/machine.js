// The page's link to the machine side: it starts each machine, sends it the page's
// events, asks it for the session and the picture, and hands on what it tells of the
// reader. The machine side (machine_side.js, in kesh.js) runs here on the page, or in
// a worker of its own that draws on the canvas where the address asks for one.
import {IsTouchDevice} from './device.js';
import {Pack} from './events.js';
import {StartPlace} from './place.js';
import {RegisterServiceWorker} from './offline.js';

// What index.html and kesh.js leave in the page's scope.
/* global KeshCode, KeshHost, KeshScript */

let machineSide = null; // the port to the machine side
let generation = 0; // the machines started so far
let posted = 0; // events sent to this machine
// What the machine side last told of this machine: what the program waits for
// ('key', 'refresh', 'file' or nothing), how many events it has taken, whether it
// has ended.
let machineState = {waiting: null, consumed: 0, ended: false};
let ended = false;
let menuUp = false;
let firstPictureMs;
const answers = new Map(); // requests to the machine side waiting for an answer
let requests = 0;
let told = () => {};

// Where the rest of what the machine side tells goes: {hint}, {screen}, {screenText},
// {cells},
// {size}, {ended}, {failed}, and {begun} when a new machine starts.
export function OnTold(handler) {
  told = handler;
}

export function HasEnded() {
  return ended;
}

export function Queue(kind, a = 0, b = 0, c = 0) {
  if (ended || !machineSide) return;
  ++posted;
  machineSide.postMessage({event: Pack(kind, a, b, c)});
}

export function Ask(what) {
  if (!machineSide) return Promise.resolve(null);
  const id = ++requests;
  machineSide.postMessage({[what]: id});
  return new Promise((resolve) => answers.set(id, resolve));
}

export function State() {
  return {
    waiting: machineState.waiting,
    queued: posted - machineState.consumed,
    ended: machineState.ended,
    firstPictureMs,
  };
}

function Failed() {
  told({failed: true});
}

function Heard({data}) {
  if (data.state) {
    if (data.state.generation !== generation) return;
    machineState = data.state;
    if (machineState.waiting === 'key' && !menuUp) {
      menuUp = true;
      RegisterServiceWorker();
    }
  } else if (data.answer !== undefined) {
    const resolve = answers.get(data.answer);
    answers.delete(data.answer);
    if (resolve) resolve(data);
  } else if (data.firstPicture !== undefined) {
    if (firstPictureMs === undefined) firstPictureMs = data.firstPicture - performance.timeOrigin;
  } else {
    if (data.ended !== undefined) ended = true;
    told(data);
  }
}

function Connect() {
  const canvas = document.getElementById('display');
  // index.html started the worker where the machine runs in one.
  if (window.KeshWorker) {
    const worker = window.KeshWorker;
    worker.onerror = (event) => {
      console.error(event.message);
      Failed();
    };
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({canvas: offscreen}, [offscreen]);
    worker.onmessage = Heard;
    machineSide = worker;
    GiveCode();
    Begin();
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = Heard;
  // index.html loads the machine's script on the page otherwise.
  KeshScript.then(() => {
    KeshHost.connect(channel.port2, OnPageSurface(canvas));
    machineSide = channel.port1;
    GiveCode();
    Begin();
  }, Failed);
}

// What the machine side draws on where it runs on the page. A canvas given over to
// drawing from script is composited as a picture of its own, scaled as it is shown;
// the canvas itself is painted with the page, where each change paints its whole
// shown area again. Where the browser does not composite the page, it is the other
// way about.
function OnPageSurface(canvas) {
  const composited = matchMedia('(-webkit-transform-3d)').matches;
  const canGive = canvas.transferControlToOffscreen && self.OffscreenCanvasRenderingContext2D;
  return composited && canGive ? canvas.transferControlToOffscreen() : canvas;
}

// The machine's code, compiled once (index.html starts it as the page loads).
function GiveCode() {
  KeshCode.then((code) => machineSide.postMessage({code}), Failed);
}

// A new machine: a new instance of the module, with the menu as at power-on.
function Begin() {
  ++generation;
  posted = 0;
  machineState = {waiting: null, consumed: 0, ended: false};
  ended = false;
  told({begun: true});
  const flags = [...new URLSearchParams(location.search).keys()];
  const articles = PublishedArticles();
  machineSide.postMessage({
    start: {
      generation,
      flags,
      place: StartPlace(location.hash, generation === 1),
      touch: IsTouchDevice(),
      articles,
    },
  });
}

// A published page serves its articles under names of their contents; its table maps
// the names the program opens to those.
function PublishedArticles() {
  const table = document.getElementById('articles');
  return table ? JSON.parse(table.textContent) : null;
}

export function Start() {
  if (machineSide) {
    Begin();
  } else {
    Connect();
  }
}
