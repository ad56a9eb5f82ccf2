"""One variant's run, on a Dask worker.

This module uses the standard library only and is sent to the workers with
the task, so a worker needs Python with Dask and the `hamsim` program, not
this package. The variant's folder must be visible to the worker at the same
path (a shared file system).

Each attempt runs into a fresh folder `.attempt-*` inside the variant's
folder, which becomes `output/` when the run ends well and `failed/` when it
does not: a run cut short (a worker lost mid-run and the variant started
again elsewhere) never leaves half a result where a finished one is read.
"""

import csv
import ctypes
import glob
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

# Summary columns taken into study.csv for the building and for each room,
# from the rows of the whole output period.
FIGURES = (
    "heating_kWh", "cooling_kWh", "latent_heating_kWh", "latent_cooling_kWh",
    "heating_kWh_m2", "cooling_kWh_m2", "peak_heating_kW", "peak_cooling_kW",
    "unmet_hours", "pmv_above_0.5_hours", "pmv_above_1_hours",
    "mean_air_temperature_C", "min_air_temperature_C", "max_air_temperature_C",
)

# Figures of the input report (input-report.csv, which the run writes
# beside summary.csv) taken into study.csv: the U-value of each construction,
# as U_VALUE + its name, and these for the building and for each room.
U_VALUE = "u_value_W_per_m2K_"
INPUT_FIGURES = ("window_area_m2", "window_to_wall_ratio")
INPUT_REPORT = "input-report.csv"

OUTPUT = "output"
FAILED = "failed"
CONSOLE = "console.txt"
MESSAGES = "messages.txt"


def die_with_parent(ignore_interrupt=False):
    """A function for the child before exec that ends hamsim when the worker
    ends, so a lost worker leaves no run writing on (Linux; elsewhere
    nothing). libc is loaded here, not in the forked child. A worker that
    ended between the fork and the request sends no signal: the child
    then finds it has another parent and ends at once. (The signal comes
    when the thread that started the run ends: the worker's thread, which
    waits for the run, ends only with its process.) ignore_interrupt: the
    run also ignores Ctrl-C at the terminal, which is then the study's to
    handle: for a worker that is a thread of hamsim-batch, which ends the
    runs itself."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        prctl, set_handler = libc.prctl, libc.signal
    except (OSError, AttributeError):
        return None
    set_handler.argtypes = (ctypes.c_int, ctypes.c_void_p)
    set_handler.restype = ctypes.c_void_p
    worker = os.getpid()

    def in_child():
        prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
        if ignore_interrupt:
            set_handler(signal.SIGINT, 1)  # SIG_IGN
        if os.getppid() != worker:
            os._exit(1)

    return in_child


def last_message(stderr):
    """The line that says why a run stopped: the last one that is not a
    warning (or the last one)."""
    lines = [l.strip() for l in stderr.splitlines() if l.strip()]
    errors = [l for l in lines if "WARNING" not in l]
    return (errors or lines or [""])[-1]


def column_label(room, number, taken):
    label = room if room not in taken else f"{room}#{number}"
    taken.add(label)
    return label


def read_summary(summary_path):
    """The building's figures under their own names and each room's as
    ROOM:FIGURE, as written in summary.csv (text, unchanged); and each
    room's number -> ROOM."""
    figures, taken, rooms = {}, {"building"}, {}
    with open(summary_path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            if row["period"] != "all":
                continue
            if row["room_number"] == "0":
                prefix = ""
            else:
                rooms[row["room_number"]] = column_label(row["room"], row["room_number"],
                                                         taken)
                prefix = rooms[row["room_number"]] + ":"
            for name in FIGURES:
                figures[prefix + name] = row.get(name, "")
    return figures, rooms


def read_input_figures(path, rooms):
    """The constructions' U-values, then the INPUT_FIGURES of the building
    and of each room (ROOM:FIGURE, ROOM as rooms names it), as written in
    input-report.csv (text, unchanged)."""
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    figures = {}
    for row in rows:
        if row["item"] == "construction":
            name = row["name"] or f"construction_{row['number']}"
            figures[U_VALUE + name] = row["u_value_W_per_m2K"]
    for item in ("building", "room"):
        for row in rows:
            if row["item"] != item:
                continue
            prefix = "" if item == "building" else rooms.get(row["number"], row["name"]) + ":"
            for name in INPUT_FIGURES:
                figures[prefix + name] = row.get(name, "")
    return figures


def read_figures(summary_path):
    """The figures of a finished run for study.csv: those of summary.csv,
    then those of the input report beside it."""
    figures, rooms = read_summary(summary_path)
    input_report = os.path.join(os.path.dirname(summary_path), INPUT_REPORT)
    if os.path.isfile(input_report):
        figures.update(read_input_figures(input_report, rooms))
    return figures


def replace_folder(source, target):
    if os.path.isdir(target):
        shutil.rmtree(target)
    os.rename(source, target)


def run_variant(task):
    """task: name, folder (absolute), hamsim (program), building (file in
    the folder), summary (where the run writes summary.csv, within its
    output folder), in_study (true: the worker is a thread of
    hamsim-batch). Returns the variant's record; never raises for a run
    that fails."""
    start = time.monotonic()
    record = {"name": task["name"], "status": "failed", "exit_status": "",
              "error": "", "worker": socket.gethostname(), "figures": {}}
    folder = task["folder"]
    try:
        if not os.path.isdir(folder):
            record["error"] = (f"{folder}: the variant's folder is not visible on "
                               "this worker; the study folder must be on a file "
                               "system every worker shares, at the same path")
            return record
        program = shutil.which(task["hamsim"])
        if program is None:
            record["error"] = (f"{task['hamsim']}: no such program on this worker "
                               "(hamsim must be on the PATH, or give --hamsim)")
            return record
        attempt = tempfile.mkdtemp(prefix=".attempt-", dir=folder)
        with open(os.path.join(attempt, CONSOLE), "wb") as console:
            proc = subprocess.run(
                [program, "run", task["building"], "--output",
                 os.path.basename(attempt), "--quiet", "--console", "utf8"],
                cwd=folder, stdout=console, stderr=subprocess.PIPE,
                preexec_fn=die_with_parent(task.get("in_study", False)), check=False)
        messages = proc.stderr.decode("utf-8", "replace")
        with open(os.path.join(attempt, MESSAGES), "w", encoding="utf-8") as f:
            f.write(messages)
        record["exit_status"] = str(proc.returncode)
        summary = os.path.join(attempt, task["summary"])
        if proc.returncode != 0:
            record["error"] = last_message(messages) or (
                f"hamsim ended by signal {-proc.returncode}" if proc.returncode < 0
                else f"hamsim stopped with status {proc.returncode}")
            replace_folder(attempt, os.path.join(folder, FAILED))
        elif not os.path.isfile(summary):
            record["error"] = "the run wrote no summary.csv (no records after the warm-up?)"
            replace_folder(attempt, os.path.join(folder, FAILED))
        else:
            record["figures"] = read_figures(summary)
            replace_folder(attempt, os.path.join(folder, OUTPUT))
            record["status"] = "ok"
            shutil.rmtree(os.path.join(folder, FAILED), ignore_errors=True)
            # Attempts of lost workers, whose runs ended with them.
            for stale in glob.glob(os.path.join(folder, ".attempt-*")):
                shutil.rmtree(stale, ignore_errors=True)
    except Exception as e:  # noqa: BLE001 - recorded, never lost
        record["error"] = f"{type(e).__name__}: {e}"
    finally:
        record["run_time_s"] = f"{time.monotonic() - start:.2f}"
    return record
