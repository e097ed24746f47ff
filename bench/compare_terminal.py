#!/usr/bin/env python3
"""kesh's terminal host beside less, on one article, in 80x25 pseudo-terminals.

    bench/compare_terminal.py [--kesh build/kesh] [--issue issue] [--article 3_1]
                              [--runs 5] [--idle 2]

Each run starts both programs in turn (the order alternates from run to run) on a
fresh pseudo-terminal with TERM=xterm-256color and a UTF-8 locale, which answers a
request for its device attributes as a VT100 without pictures would, and measures:

  start      from the fork to the last byte of the first full screen (kesh: the
             menu; less: the article's first page), quiet for 300 ms after it
  --help     `kesh --help` against `less --version`, from the fork to the exit
  memory     the peak resident set (VmHWM) after all the keys below
  line down  bytes written for one line down in the article (the mean of 10)
  PgDn       bytes for one page down from the top (the mean of 5)
  End        bytes for the end from the top
  idle       processor time and context switches over --idle seconds of waiting

less reads the article as kesh shows it: the article file decoded from code page 437
with its CR LF line ends made LF, in a temporary file, with LESSOPEN, LESS and the
history file out of the way. The figures are medians over the runs, with their
range, and the ratio kesh / less of the medians. The script installs nothing: it
names what is missing and stops.
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80
QUIET_S = 0.3  # no more output for this long: the screen is complete
KEY_QUIET_S = 0.15

# xterm's keys in application mode, as both programs read them from terminfo.
DOWN, RIGHT = b"\x1bOB", b"\x1bOC"
PGDN, HOME, END = b"\x1b[6~", b"\x1bOH", b"\x1bOF"
ENTER, ESC = b"\r", b"\x1b"


class PtyProgram:
    """One program on a pseudo-terminal of its own; what it writes is read here."""

    def __init__(self, argv, cwd, env):
        self.started = time.perf_counter()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                size = struct.pack("HHHH", ROWS, COLUMNS, 0, 0)
                fcntl.ioctl(0, termios.TIOCSWINSZ, size)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def settle(self, quiet_s=KEY_QUIET_S, first_wait_s=2.0):
        """Reads until quiet for `quiet_s` after the first byte; (bytes, time of the
        last byte)."""
        total, last = 0, None
        wait = first_wait_s
        while True:
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            total += len(chunk)
            last = time.perf_counter()
            wait = quiet_s
            # A terminal answers its device attributes at once: here as a plain
            # VT100 with no pictures, so that kesh stays a text display.
            if b"\x1b[c" in chunk:
                os.write(self.fd, b"\x1b[?1;2c")
        return total, last

    def send(self, data):
        os.write(self.fd, data)

    def key(self, data):
        self.send(data)
        return self.settle()[0]

    def status(self, field):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def cpu_ns(self):
        with open(f"/proc/{self.pid}/schedstat") as schedstat:
            return int(schedstat.read().split()[0])

    def switches(self):
        return self.status("voluntary_ctxt_switches") + self.status("nonvoluntary_ctxt_switches")

    def end(self, quit_keys):
        try:
            self.send(quit_keys)
            self.settle(first_wait_s=0.5)
        except OSError:
            pass
        deadline = time.time() + 2
        while time.time() < deadline:
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            time.sleep(0.01)
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def Environment():
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/"),
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
        "LESSHISTFILE": "-",
    }
    return env


def MeasureOne(name, argv, cwd, setup, quit_keys, idle_s):
    """The figures of one program in one run."""
    program = PtyProgram(argv, cwd, Environment())
    _, last = program.settle(quiet_s=QUIET_S)
    figures = {"start_ms": (last - program.started) * 1000 if last else float("nan")}
    for key in setup:
        program.key(key)
    downs = [program.key(DOWN) for _ in range(10)]
    figures["line_down_bytes"] = statistics.mean(downs)
    program.key(HOME)
    pages = [program.key(PGDN) for _ in range(5)]
    figures["pgdn_bytes"] = statistics.mean(pages)
    program.key(HOME)
    figures["end_bytes"] = program.key(END)
    program.key(HOME)
    cpu, switches = program.cpu_ns(), program.switches()
    time.sleep(idle_s)
    figures["idle_cpu_ms"] = (program.cpu_ns() - cpu) / 1e6
    figures["idle_wakeups"] = program.switches() - switches
    figures["peak_rss_kb"] = program.status("VmHWM")
    program.end(quit_keys)
    return figures


def TimeToExit(argv):
    started = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - started) * 1000


def Missing(kesh, less, article):
    missing = []
    if less is None:
        missing.append("less (Debian package less)")
    if not os.access(kesh, os.X_OK):
        missing.append(f"{kesh} (build it with make build)")
    if not os.path.isfile(article):
        missing.append(f"the article file {article}")
    if not os.path.isdir("/proc/self"):
        missing.append("/proc")
    return missing


def Summary(values):
    values = [v for v in values if v == v]
    if not values:
        return float("nan"), float("nan"), float("nan")
    return statistics.median(values), min(values), max(values)


def Format(value):
    if value != value:
        return "-"
    return f"{value:.1f}" if abs(value) < 100 else f"{value:.0f}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description="kesh's terminal host beside less")
    parser.add_argument("--kesh", default=os.path.join(root, "build", "kesh"))
    parser.add_argument("--issue", default=os.path.join(root, "issue"))
    parser.add_argument("--article", default="3_1", help="category_item, for example 3_1")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=2.0, help="seconds of idling to measure")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs must be at least 5")
    try:
        category, item = (int(part) for part in args.article.split("_"))
    except ValueError:
        parser.error("--article takes category_item, for example 3_1")
    less = shutil.which("less")
    kesh = os.path.abspath(args.kesh)
    article = os.path.join(args.issue, f"article.{args.article}")
    missing = Missing(kesh, less, article)
    if missing:
        print("compare_terminal: missing " + "; ".join(missing), file=sys.stderr)
        return 1

    with tempfile.TemporaryDirectory(prefix="kesh-compare-") as folder:
        with open(article, "rb") as source:
            text = source.read().decode("cp437").replace("\r\n", "\n")
        plain = os.path.join(folder, "article.txt")
        with open(plain, "w", encoding="utf-8") as out:
            out.write(text)
        menu_keys = [RIGHT] * (category - 1) + [DOWN] * (item - 1) + [ENTER]
        programs = {
            "kesh": ([kesh, "--terminal"], os.path.abspath(args.issue), menu_keys, ESC + ESC),
            "less": ([less, plain], folder, [], b"q"),
        }
        results = {name: [] for name in programs}
        helps = {"kesh": [], "less": []}
        for run in range(args.runs):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                argv, cwd, setup, quit_keys = programs[name]
                results[name].append(MeasureOne(name, argv, cwd, setup, quit_keys, args.idle))
            for name in order:
                helps[name].append(
                    TimeToExit([kesh, "--help"] if name == "kesh" else [less, "--version"]))

    rows = [
        ("start to first full screen, ms", "start_ms", "ratio <= 1.1"),
        ("peak resident memory, kB", "peak_rss_kb", "kesh <= 5120"),
        ("bytes for one line down", "line_down_bytes", "kesh <= 250, ratio <= 2"),
        ("bytes for PgDn", "pgdn_bytes", "ratio <= 1"),
        ("bytes for End", "end_bytes", "ratio <= 1"),
        ("idle processor time, ms", "idle_cpu_ms", "0"),
        ("idle context switches", "idle_wakeups", "0"),
    ]
    print(f"{args.runs} runs, interleaved; article {args.article}; median (min-max)")
    print(f"{'figure':34} {'kesh':>24} {'less':>24} {'ratio':>7}  goal")
    def Line(label, kesh_values, less_values, goal):
        k, kmin, kmax = Summary(kesh_values)
        l, lmin, lmax = Summary(less_values)
        ratio = k / l if l else float("nan")
        kesh_text = f"{Format(k)} ({Format(kmin)}-{Format(kmax)})"
        less_text = f"{Format(l)} ({Format(lmin)}-{Format(lmax)})"
        print(f"{label:34} {kesh_text:>24} {less_text:>24} {Format(ratio):>7}  {goal}")
    for label, key, goal in rows:
        Line(label, [r[key] for r in results["kesh"]], [r[key] for r in results["less"]], goal)
    Line("kesh --help / less --version, ms", helps["kesh"], helps["less"], "ratio <= 1.1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
