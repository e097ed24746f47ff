// What the page benches share: the processes of one Chromium run, which are renderers
// and their memory footprint, the page read without Playwright's script in it, the
// keys that open the game and the restarting play, and medians.
import {readFileSync, readdirSync} from 'node:fs';

// The browser's processes: the one whose command line names the profile, and all
// that descend from it.
export function BrowserProcesses(profile) {
  const parents = new Map();
  let root = null;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (root === null && command.includes(profile) && !command.includes('--type=')) {
        root = Number(entry);
      }
    } catch {
      // A process that ended while we looked.
    }
  }
  const found = new Set(root === null ? [] : [root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  return [...found];
}

export function IsRenderer(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
  } catch {
    return false;
  }
}

// What Chromium's task manager counts as a process's memory footprint on Linux: its
// anonymous resident pages and what of them is swapped out. The code of Chromium's
// own binary, private to a process only while no other process runs the same part
// of it, is left out.
export function FootprintBytes(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    let total = 0;
    for (const field of ['RssAnon', 'VmSwap']) {
      const found = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status);
      if (found) total += Number(found[1]) * 1024;
    }
    return total;
  } catch {
    return 0;
  }
}

// The middle of `values`, or the mean of the two in the middle.
export function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The page read through the DevTools protocol alone. Playwright's own evaluations put
// its injected script in the page, about 1.3 MB of the renderer's memory that would be
// the bench's and not the page's.
export async function PageReader(page) {
  const session = await page.context().newCDPSession(page);
  const Evaluate = async (expression) => {
    const {result, exceptionDetails} = await session.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  return {
    // The value of a script run in the page, awaited when it is a promise.
    Evaluate,
    // Until a script run in the page gives a true value.
    async Until(expression, timeoutMs = 30000) {
      const deadline = Date.now() + timeoutMs;
      while (!(await Evaluate(expression))) {
        if (Date.now() > deadline) throw new Error(`${expression}: not so after ${timeoutMs} ms`);
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
    },
  };
}

// The keys that open the game from the menu.
export const GameKeys = ['KeyV', 'KeyI', 'KeyR', 'KeyU', 'KeyS', 'Space'];

// A script for the page: whether the program waits for `what`, 'key' or 'refresh'.
export const Waiting = (what) =>
  `typeof KeshPage !== 'undefined' && KeshPage.state().waiting === '${what}'`;

// The refreshes a session script counts in its frames:N tokens.
export const Refreshes = (script) =>
  (script.match(/frames:\d+/g) || []).reduce((n, t) => n + Number(t.slice(7)), 0);

// The restarting play, from the game until stopped, so that every sprite keeps
// moving: each round of 2.5 s moves the ship one way then the other with a tap of
// Space in each, then leaves the game and opens it again, as the ship is soon hit.
export function RestartingPlay(page) {
  let stopping = false;
  const done = (async () => {
    while (!stopping) {
      for (const direction of ['ArrowUp', 'ArrowDown']) {
        await page.keyboard.down(direction);
        await page.keyboard.press('Space');
        await page.waitForTimeout(550);
        await page.keyboard.up(direction);
        if (stopping) return;
      }
      await page.keyboard.press('Escape');
      for (const key of GameKeys) await page.keyboard.press(key);
      await page.waitForTimeout(300);
    }
  })();
  return {
    async stop() {
      stopping = true;
      await done;
    },
  };
}
