"""The processes hamsim-batch started, ended with it.

On this machine each run of hamsim is a child of hamsim-batch, started by
one of its worker threads. What is left when hamsim-batch ends (a run that
was going when the study was stopped) is ended here, and so is a resource
tracker that multiprocessing may have started. Linux (/proc); elsewhere
nothing is looked for.
"""

import os
import signal
import time
from multiprocessing import resource_tracker


def running(pid):
    """The state of a process that has not ended (nor ended and waits to be
    reaped): its parent's id; else None."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            state, parent = f.read().rsplit(")", 1)[1].split()[:2]
    except (OSError, ValueError):
        return None
    return None if state in "ZX" else int(parent)


def descendants(pid):
    """The running processes pid started, those they started, and so on."""
    try:
        entries = [int(e) for e in os.listdir("/proc") if e.isdigit()]
    except OSError:
        return []
    children = {}
    for entry in entries:
        parent = running(entry)
        if parent is not None:
            children.setdefault(parent, []).append(entry)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def send(pids, signum):
    for pid in pids:
        try:
            os.kill(pid, signum)
        except OSError:
            pass


def end_children(grace_s=3.0):
    """Ends every process this one started that still runs: asked to end
    (SIGTERM), killed after grace_s. The resource tracker last, stopped
    as multiprocessing stops it (closing its pipe)."""
    tracker = resource_tracker._resource_tracker
    tracker_pid = getattr(tracker, "_pid", None)
    left = [p for p in descendants(os.getpid()) if p != tracker_pid]
    send(left, signal.SIGTERM)
    deadline = time.monotonic() + grace_s
    while left and time.monotonic() < deadline:
        time.sleep(0.05)
        left = [p for p in left if running(p) is not None]
    send(left, signal.SIGKILL)
    if tracker_pid is not None and hasattr(tracker, "_stop"):
        try:
            tracker._stop()
        except ChildProcessError:
            pass
