// What the page benches share: the processes of one Chromium run, and medians.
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

// The middle of `values`, or the mean of the two in the middle.
export function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}
