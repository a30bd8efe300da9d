"""What the suite leaves behind, looked for after every other test has run (the cleanup of the
fixture they all require): a process the tests started (one running a program of the build or
naming the build or the tests' temporary folder in its command line, or working in one of
them), and so any tmux or GNU screen session of theirs, and anything in the tests' temporary
folder. Each is listed and the check fails; then they are ended and removed, so that one faulty
run does not pile up.

    leftovers.py BUILD_DIR TEST_TMPDIR
"""
import os
import shutil
import signal
import sys
import time


def ancestors():
    """This check's own line (ctest, the shell that started it): no leftovers."""
    line, pid = set(), os.getpid()
    while pid > 1:
        line.add(pid)
        try:
            with open(f"/proc/{pid}/status") as f:
                pid = next(int(l.split()[1]) for l in f if l.startswith("PPid:"))
        except (OSError, StopIteration):
            break
    return line


def leftover_processes(build, tmp, own):
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in own:
            continue
        try:
            # Only this user's processes can be read, and only they can be the tests'.
            exe = os.readlink(f"/proc/{entry}/exe")
            cwd = os.readlink(f"/proc/{entry}/cwd")
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        named = (build + "/", tmp)
        places = (tmp + "/", build + "/tests/", build + "/share/")
        if any(n in exe or n in cmd for n in named) or any((cwd + "/").startswith(p) for p in places):
            found[int(entry)] = f"{cmd} (in {cwd})"
    return found


def main():
    build, tmp = os.path.realpath(sys.argv[1]), sys.argv[2]
    own = ancestors()
    # A process ended by the last test may take a moment to go, more on a loaded machine.
    deadline = time.monotonic() + 10
    while True:
        processes = leftover_processes(build, tmp, own)
        if not processes or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    folders = sorted(os.listdir(tmp)) if os.path.isdir(tmp) else []
    if processes:
        print("processes left running by the tests:")
        for pid, what in sorted(processes.items()):
            print(f"  {pid} {what}")
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
    if folders:
        print(f"left in the tests' temporary folder {tmp}:")
        print("\n".join("  " + f for f in folders))
    shutil.rmtree(tmp, ignore_errors=True)
    if processes or folders:
        return 1
    print("nothing left behind")
    return 0


if __name__ == "__main__":
    sys.exit(main())
