#!/usr/bin/env python3
"""kesh's terminal host beside less, on one article, in 80x25 pseudo-terminals.

    bench/compare_terminal.py [--kesh build/kesh] [--issue issue] [--article 3_1]
                              [--runs 5] [--idle 2] [--answer-as vt100|xterm|both]
                              [--size 80x25]

Each run starts the programs in turn (the order alternates from run to run) on a
fresh pseudo-terminal (80x25 unless --size says otherwise, up to 65535x65535) with TERM=xterm-256color and a UTF-8 locale, which answers the
questions a program asks at start as a terminal would: as a plain VT100 without
pictures (device attributes alone), or as xterm 379 (device attributes, left and
right margins that can be set, and its name and version). kesh runs once for each
way of answering asked for (both by default); less asks nothing. It measures:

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


# What a terminal answers to the questions it knows, as the bytes that ask them.
ANSWERS = {
    "vt100": {b"\x1b[c": b"\x1b[?1;2c"},
    "xterm": {
        b"\x1b[c": b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
        b"\x1b[?69$p": b"\x1b[?69;2$y",
        b"\x1b[>0q": b"\x1bP>|XTerm(379)\x1b\\",
    },
}


def Answers(chunk, answers):
    """The answers to the questions in `chunk`, in the order they were asked."""
    found = []
    for question, answer in answers.items():
        at = chunk.find(question)
        while at >= 0:
            found.append((at, answer))
            at = chunk.find(question, at + 1)
    return b"".join(answer for _, answer in sorted(found))


class PtyProgram:
    """One program on a pseudo-terminal of its own; what it writes is read here."""

    def __init__(self, argv, cwd, env, answers):
        self.answers = answers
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
            # A terminal answers at once; neither way of answering tells of pictures,
            # so that kesh stays a text display.
            reply = Answers(chunk, self.answers)
            if reply:
                os.write(self.fd, reply)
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


def MeasureOne(argv, cwd, answers, setup, quit_keys, idle_s):
    """The figures of one program in one run."""
    program = PtyProgram(argv, cwd, Environment(), answers)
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
    parser.add_argument("--answer-as", choices=["vt100", "xterm", "both"], default="both",
                        help="how the pseudo-terminal answers kesh's questions")
    parser.add_argument("--size", default="80x25", help="the terminal's COLUMNSxROWS")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs must be at least 5")
    try:
        category, item = (int(part) for part in args.article.split("_"))
    except ValueError:
        parser.error("--article takes category_item, for example 3_1")
    global ROWS, COLUMNS
    try:
        COLUMNS, ROWS = (int(part) for part in args.size.split("x"))
    except ValueError:
        parser.error("--size takes COLUMNSxROWS, for example 80x25")
    if not (80 <= COLUMNS <= 65535 and 25 <= ROWS <= 65535):
        parser.error("--size must be from 80x25 to 65535x65535")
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
        kinds = ["vt100", "xterm"] if args.answer_as == "both" else [args.answer_as]
        programs = {}
        for kind in kinds:
            programs[f"kesh ({kind})"] = ([kesh, "--terminal", "--fresh"], os.path.abspath(args.issue),
                                          ANSWERS[kind], menu_keys, ESC + ESC)
        programs["less"] = ([less, plain], folder, ANSWERS["vt100"], [], b"q")
        results = {name: [] for name in programs}
        helps = {"kesh": [], "less": []}
        for run in range(args.runs):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                argv, cwd, answers, setup, quit_keys = programs[name]
                results[name].append(MeasureOne(argv, cwd, answers, setup, quit_keys, args.idle))
            for name in (["kesh", "less"] if run % 2 == 0 else ["less", "kesh"]):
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
    keshes = [name for name in programs if name != "less"]
    print(f"{args.runs} runs, interleaved; {COLUMNS}x{ROWS}; article {args.article}; median (min-max); "
          "ratio: kesh / less")
    header = f"{'figure':34}"
    for name in keshes + ["less"]:
        header += f" {name:>24}"
    print(header + "".join(f" {'ratio':>7}" for _ in keshes) + "  goal")

    def Line(label, values, goal):
        less_median = Summary(values["less"])[0]
        line, ratios = f"{label:34}", ""
        for name in keshes + ["less"]:
            median, low, high = Summary(values[name])
            line += f" {f'{Format(median)} ({Format(low)}-{Format(high)})':>24}"
            if name != "less":
                ratios += f" {Format(median / less_median if less_median else float('nan')):>7}"
        print(line + ratios + f"  {goal}")

    for label, key, goal in rows:
        Line(label, {name: [r[key] for r in results[name]] for name in programs}, goal)
    help_values = {name: helps["kesh"] for name in keshes}
    help_values["less"] = helps["less"]
    Line("kesh --help / less --version, ms", help_values, "ratio <= 1.1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
