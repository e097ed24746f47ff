#!/usr/bin/env python3
"""Many readers at once over SSH: kesh served as docs/serving-over-ssh.md sets it up,
beside less on the same article under the same set-up.

    bench/ssh_sessions_bench.py [--kesh build/kesh] [--sessions 100] [--runs 3]
                                [--idle 10] [--article 1_1]

Debian's sshd runs on the loopback at two free ports, with a host key and a reader's
key made for the run: one port forces the document's kesh command, the other
`less` on the article as UTF-8 text. Each run opens --sessions `ssh -tt` clients at
once for each program in turn (the order alternates from run to run), each in a
pseudo-terminal of 80x26 that answers the questions a terminal is asked as xterm
does, and measures:

  connect to menu   from starting ssh to the last byte of the first full screen
                    (quiet for 300 ms after it), for each session
  PSS               the proportional set size of each kesh (or less) process, that
                    is what each adds, shared pages divided among those that share them
  idle ticks        the processor ticks (utime + stime) of all of them together,
                    over --idle seconds of waiting at the menu: zero is the goal

Figures are medians with their range over every session of every run. Root runs
it as is (sshd needs /run/sshd, made when missing); the script installs nothing.
"""

import argparse
import fcntl
import os
import pty
import re
import select
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_terminal import ANSWERS, Answers  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS, COLUMNS = 26, 80
QUIET_S = 0.3


def FreePort():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def DocumentBlock(user, port, force_command, keys):
    doc = open(os.path.join(SOURCE, "docs", "serving-over-ssh.md")).read()
    block = re.search(r"```sshd_config\n(.*?)```", doc, re.S).group(1)
    block = block.replace("Match User reader", f"Match User {user} LocalPort {port}")
    block = re.sub(r"ForceCommand .*", f"ForceCommand {force_command}", block)
    return block.replace("/etc/ssh/kesh_readers", keys)


class Sshd:
    def __init__(self, work, commands):
        self.work = work
        for key in ("host_key", "user_key"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                            os.path.join(work, key)], check=True)
        keys = os.path.join(work, "readers")
        with open(os.path.join(work, "user_key.pub")) as source, open(keys, "w") as out:
            out.write(source.read())
        user = os.environ.get("USER") or subprocess.run(["id", "-un"], capture_output=True,
                                                         text=True).stdout.strip()
        self.host = f"{user}@127.0.0.1"
        self.ports = {name: FreePort() for name in commands}
        config = [f"ListenAddress 127.0.0.1"] + [f"Port {p}" for p in self.ports.values()] + [
            f"HostKey {work}/host_key", f"PidFile {work}/sshd.pid", "UsePAM no", "StrictModes no",
            "PasswordAuthentication no", "KbdInteractiveAuthentication no",
            "PermitRootLogin prohibit-password", "AcceptEnv LANG LC_*",
            # Every reader of the run connects at the same moment.
            "MaxStartups 1000", "LogLevel ERROR"]
        text = "\n".join(config) + "\n"
        for name, command in commands.items():
            text += DocumentBlock(user, self.ports[name], command, keys)
        with open(os.path.join(work, "sshd_config"), "w") as out:
            out.write(text)
        with open(os.path.join(work, "known_hosts"), "w") as out:
            pub = open(os.path.join(work, "host_key.pub")).read()
            out.write(",".join(f"[127.0.0.1]:{p}" for p in self.ports.values()) + " " + pub)
        self.log = open(os.path.join(work, "sshd.log"), "w")
        self.process = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f",
                                         os.path.join(work, "sshd_config")], stderr=self.log)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                for port in self.ports.values():
                    socket.create_connection(("127.0.0.1", port)).close()
                return
            except OSError:
                if self.process.poll() is not None:
                    sys.exit("sshd did not start")
                time.sleep(0.02)
        sys.exit("sshd did not listen")

    def client(self, name):
        w = self.work
        return ["/usr/bin/ssh", "-F", "/dev/null", "-i", f"{w}/user_key", "-o", "IdentitiesOnly=yes",
                "-o", "BatchMode=yes", "-o", f"UserKnownHostsFile={w}/known_hosts",
                "-o", "SetEnv=LANG=C.UTF-8", "-p", str(self.ports[name]), "-tt", self.host]

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


class Session:
    """One ssh client on a pseudo-terminal of its own."""

    def __init__(self, argv, marker):
        self.started = time.perf_counter()
        self.last = None
        self.marker = marker
        self.seen = b""
        self.shown = False  # the marker came: the program's screen, not an error of ssh's
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                env = {"PATH": "/usr/bin:/bin", "HOME": os.environ.get("HOME", "/"),
                       "TERM": "xterm-256color", "LANG": "C.UTF-8"}
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def read(self):
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if chunk:
            self.last = time.perf_counter()
            if not self.shown:
                self.seen = (self.seen + chunk)[-4096:]
                self.shown = self.marker in self.seen
            reply = Answers(chunk, ANSWERS["xterm"])
            if reply:
                os.write(self.fd, reply)
        return chunk

    def end(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def OpenAll(argv, marker, count):
    """`count` sessions started at once, each read until its first screen is whole."""
    sessions = [Session(argv, marker) for _ in range(count)]
    by_fd = {s.fd: s for s in sessions}
    deadline = time.time() + 120
    while time.time() < deadline:
        now = time.perf_counter()
        waiting = [s for s in sessions if s.fd in by_fd and
                   (not s.shown or now - s.last < QUIET_S)]
        if not waiting:
            break
        ready, _, _ = select.select(list(by_fd), [], [], 0.05)
        for fd in ready:
            if not by_fd[fd].read():
                del by_fd[fd]
    return sessions


def ProgramPids(executable):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath(f"/proc/{entry}/exe") == executable:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def Pss(pid):
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def Ticks(pids):
    total = 0
    for pid in pids:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
    return total


def Measure(sshd, name, executable, marker, count, idle_s):
    before = set(ProgramPids(executable))
    sessions = OpenAll(sshd.client(name), marker, count)
    times = [(s.last - s.started) * 1000 for s in sessions if s.shown]
    failed = [s.seen.decode("utf-8", "replace").strip() for s in sessions if not s.shown]
    if failed:
        print(f"{name}: {len(failed)} sessions showed no screen; the first said: {failed[0]!r}",
              file=sys.stderr)
    pids = [p for p in ProgramPids(executable) if p not in before]
    pss = [Pss(p) for p in pids]
    ticks_before = Ticks(pids)
    time.sleep(idle_s)
    ticks = Ticks(pids) - ticks_before
    for s in sessions:
        s.end()
    deadline = time.time() + 10
    while time.time() < deadline and set(ProgramPids(executable)) - before:
        time.sleep(0.05)
    return {"times": times, "pss": pss, "ticks": ticks, "found": len(pids), "failed": len(failed)}


def Figure(values, unit):
    if not values:
        return "none"
    return f"{statistics.median(values):.0f} {unit} ({min(values):.0f}–{max(values):.0f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--kesh", default=os.path.join(SOURCE, "build", "kesh"))
    parser.add_argument("--sessions", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--article", default="1_1")
    args = parser.parse_args()
    kesh = os.path.realpath(args.kesh)
    less = os.path.realpath("/usr/bin/less")
    for program in ("/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen", less, kesh):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is missing (scripts/setup-deps bench; make build)")
    if not os.path.isdir("/run/sshd"):
        if os.getuid() != 0:
            sys.exit("sshd needs /run/sshd, which only root can make")
        os.mkdir("/run/sshd", 0o755)

    with tempfile.TemporaryDirectory(prefix="kesh-ssh-bench-") as work:
        issue = os.path.join(SOURCE, "issue")
        text = os.path.join(work, "article.txt")
        with open(text, "wb") as out:
            out.write(subprocess.run([kesh, "--cat", args.article.replace("_", "."), issue],
                                     capture_output=True, check=True).stdout)
        commands = {
            "kesh": DocumentBlockCommand(kesh, issue),
            "less": f"/usr/bin/env LESSHISTFILE=- LESSSECURE=1 {less} {text}",
        }
        executables = {"kesh": kesh, "less": less}
        # What each shows once its first screen is on the way: the menu's first
        # category, the article's first words.
        first_line = next(line for line in open(text, encoding="utf-8") if line.strip())
        markers = {"kesh": b"Editorial", "less": first_line.strip()[:12].encode()}
        sshd = Sshd(work, commands)
        results = {name: [] for name in commands}
        try:
            for run in range(args.runs):
                order = list(commands) if run % 2 == 0 else list(reversed(commands))
                for name in order:
                    results[name].append(Measure(sshd, name, executables[name], markers[name],
                                                 args.sessions, args.idle))
                print(f"run {run + 1} of {args.runs} done", file=sys.stderr)
        finally:
            sshd.stop()

    print(f"{args.runs} runs of {args.sessions} SSH sessions at once on the loopback, "
          f"{COLUMNS}x{ROWS}; median (range) over every session")
    medians = {}
    for name, runs in results.items():
        times = [t for r in runs for t in r["times"]]
        pss = [p for r in runs for p in r["pss"]]
        medians[name] = statistics.median(times) if times else float("nan")
        print(f"{name}:")
        print(f"  processes found          {[r['found'] for r in runs]}, "
              f"sessions without a screen {[r['failed'] for r in runs]}")
        print(f"  connect to menu          {Figure(times, 'ms')}")
        print(f"  PSS of each              {Figure(pss, 'kB')}")
        print(f"  idle ticks, all of them  {[r['ticks'] for r in runs]} over {args.idle:g} s")
    ratios = [statistics.median(k["times"]) / statistics.median(l["times"])
              for k, l in zip(results["kesh"], results["less"]) if k["times"] and l["times"]]
    print(f"connect to menu, kesh / less: {medians['kesh'] / medians['less']:.2f} "
          f"(runs {min(ratios):.2f}–{max(ratios):.2f})")


def DocumentBlockCommand(kesh, issue):
    """The document's forced command, with this kesh and issue."""
    doc = open(os.path.join(SOURCE, "docs", "serving-over-ssh.md")).read()
    command = re.search(r"ForceCommand (.*)", doc).group(1)
    return command.replace("/usr/bin/kesh", kesh).replace("/srv/kesh/issue", issue)


if __name__ == "__main__":
    main()
