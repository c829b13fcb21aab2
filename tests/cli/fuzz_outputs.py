"""Random runs of vqroots against every kind of output name, in a fresh
temporary folder each: regular files of any mode, links (chains, dangling),
FIFOs, a link to /dev/null, hard links, folders, names at the length limit;
runs that succeed and runs that fail (bad input, an unwritable second
output, the output limit, SIGTERM).  After each run:
  - the exit status is the one the run should give;
  - a run that failed changed nothing: every name is the same kind, with the
    same content, mode and inode;
  - a run that succeeded replaced each regular target (through its links)
    with the whole new text, kept its mode, kept links as links, and wrote
    FIFOs in place;
  - no temporary is left, and /dev/null, a character device before a run
    given a link to it, still is one.

    python3 fuzz_outputs.py VQROOTS [RUNS] [SEED]
"""
import os
import random
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

EXE = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 300
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 2026


def null_is_device():
    try:
        return stat.S_ISCHR(os.stat("/dev/null").st_mode)
    except OSError:
        return False


def snapshot(d):
    """Every name in d (links not followed): kind, mode, inode, content."""
    out = {}
    for n in os.listdir(d):
        p = os.path.join(d, n)
        st = os.lstat(p)
        if stat.S_ISLNK(st.st_mode):
            out[n] = ("link", os.readlink(p))
        elif stat.S_ISREG(st.st_mode):
            with open(p, "rb") as f:
                out[n] = ("file", st.st_mode & 0o7777, st.st_ino, f.read())
        else:
            out[n] = ("other", stat.S_IFMT(st.st_mode), st.st_ino)
    return out


class Fifo:
    """A reader on a FIFO in d, which collects what is written to it."""

    def __init__(self, path):
        os.mkfifo(path)
        self.path, self.data = path, None
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        with open(self.path, "rb") as f:
            self.data = f.read()

    def close(self):
        # If nothing opened the FIFO, open it to let the reader end; without
        # blocking, since the reader may have ended meanwhile (ENXIO then).
        while self.thread.is_alive():
            try:
                os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
            self.thread.join(0.05)
        return self.data


def make_target(rng, d, name):
    """A random kind of name: returns (kind, the file that holds its text
    or None, a Fifo or None)."""
    p = os.path.join(d, name)
    kinds = ["absent", "regular", "link", "chain", "dangling", "fifo", "hard", "folder", "long"]
    if null_is_device():  # a link to anything else would be a regular target
        kinds.append("device")
    kind = rng.choice(kinds)
    if kind in ("regular", "link", "chain", "hard"):
        real = p if kind in ("regular", "hard") else p + ".real"
        with open(real, "wb") as f:
            f.write(b"old " + name.encode() + b"\n")
        os.chmod(real, rng.choice([0o600, 0o640, 0o644, 0o664, 0o400]))
        if kind == "link":
            os.symlink(os.path.basename(real), p)
        elif kind == "chain":
            os.symlink(os.path.basename(real), p + ".mid")
            os.symlink(p + ".mid", p)
        elif kind == "hard":
            os.link(real, p + ".other")
        return kind, real, None
    if kind == "dangling":
        os.symlink(name + ".new", p)
        return kind, p + ".new", None
    if kind == "fifo":
        return kind, None, Fifo(p)
    if kind == "device":
        os.symlink("/dev/null", p)
        return kind, None, None
    if kind == "folder":
        os.mkdir(p)
        return kind, None, None
    return kind, p, None  # absent or long: a new name


def main():
    rng = random.Random(SEED)
    good = "z^3 - 1\n"
    counts = {}
    for run in range(RUNS):
        with tempfile.TemporaryDirectory() as d:
            null_before = null_is_device()
            targets = {}
            options = []
            for option in rng.sample(["-o", "--plot"], rng.randint(1, 2)):
                base = "out" if option == "-o" else "plot"
                name = base + ("x" * (240 - len(base)) if rng.random() < 0.1 else "")
                kind, holder, fifo = make_target(rng, d, name)
                targets[option] = (name, kind, holder, fifo)
                options += [option, name]
            failure = rng.choice(["none", "none", "none", "bad input", "missing folder",
                                  "output limit", "sigterm"])
            if failure == "missing folder" and len(targets) == 2:
                failure = "output limit"
            args = ["-p", "z^3 - 1"]
            if failure == "bad input":
                args = ["-p", "z^3 +* 1"]
            elif failure == "missing folder":
                options += ["--plot" if "--plot" not in targets else "-o", os.path.join("no", "dir", "x")]
            elif failure == "output limit":
                options += ["--max-output", "50"]
            refused = any(t[1] in ("hard", "folder") for t in targets.values())
            status = {"none": 0, "bad input": 1, "missing folder": 3, "output limit": 3,
                      "sigterm": None}[failure]
            if failure == "none" and refused:
                status = 3
            before = snapshot(d)
            if failure == "sigterm":
                with open(os.path.join(d, "in.txt"), "w") as f:
                    for k in range(400):
                        f.write(f"{k + 1}\n" + " ".join(["1"] * (k + 2)) + "\n\n")
                p = subprocess.Popen([EXE, "in.txt", "-j", "1", "--no-progress"] + options, cwd=d,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0, 0.05))
                p.send_signal(signal.SIGTERM)
                code = p.wait()
                before = {k: v for k, v in before.items()}
                before["in.txt"] = snapshot(d)["in.txt"]
            else:
                p = subprocess.run([EXE] + args + options, cwd=d, capture_output=True, timeout=60)
                code = p.returncode
            for t in targets.values():
                if t[3]:
                    t[3].data = t[3].close()
            after = snapshot(d)
            where = f"run {run} (seed {SEED}): vqroots {' '.join(args + options)}; targets " + \
                    ", ".join(f"{o}={t[1]}" for o, t in targets.items())
            if status is not None and code != status:
                sys.exit(f"fuzz outputs: exit {code}, expected {status}: {where}\n{p.stderr.decode()}")
            succeeded = code == 0
            # Only a run given a link to it could change /dev/null.
            linked = any(t[1] == "device" for t in targets.values())
            if linked and null_before and not null_is_device():
                sys.exit(f"fuzz outputs: /dev/null is no longer a device after {where}")
            extra = set(after) - set(before) - {t[2] and os.path.basename(t[2]) for t in targets.values()}
            if extra:
                sys.exit(f"fuzz outputs: left {sorted(extra)}: {where}")
            # A failed run changes no name; a run that succeeded changes only
            # the files holding the texts.
            holders = {os.path.basename(t[2]) for t in targets.values() if t[2]}
            for n, v in before.items():
                if succeeded and n in holders:
                    continue
                if after.get(n) != v:
                    sys.exit(f"fuzz outputs: {n} changed from {str(v)[:80]} to "
                             f"{str(after.get(n))[:80]}: {where}")
            for option, (name, kind, holder, fifo) in targets.items():
                if holder and succeeded:
                    with open(holder, "rb") as f:
                        text = f.read()
                    whole = text.startswith(b"<?xml") and text.rstrip().endswith(b"</svg>") \
                        if option == "--plot" else text.startswith(b"polynomial 1") and b"status:" in text
                    if not whole:
                        sys.exit(f"fuzz outputs: {holder} holds {text[:60]!r}: {where}")
                    old = before.get(os.path.basename(holder))
                    if old and old[0] == "file" and (os.stat(holder).st_mode & 0o7777) != old[1]:
                        sys.exit(f"fuzz outputs: {holder} lost its mode: {where}")
                if fifo and succeeded and not fifo.data:
                    sys.exit(f"fuzz outputs: nothing reached the FIFO: {where}")
            counts[(failure, succeeded)] = counts.get((failure, succeeded), 0) + 1
    summary = ", ".join(f"{f} {'ok' if s else 'failed'}: {n}" for (f, s), n in sorted(counts.items()))
    print(f"fuzz outputs: {RUNS} runs, seed {SEED}, every invariant held ({summary})")


main()
