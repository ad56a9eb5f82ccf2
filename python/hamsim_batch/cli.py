"""hamsim-batch: runs the variants of a building on this machine or on a Dask
cluster and writes study.csv.

    hamsim-batch BASE [VARIATIONS.csv] [--grid KEY=V1,V2,...]... --out STUDY
                 [--workers N] [--scheduler ADDRESS] [--hamsim PATH] [--force]
"""

import argparse
import concurrent.futures
import contextlib
import functools
import os
import shutil
import signal
import sys
import tempfile
import time
import uuid

from . import processes, worker
from .building import (INPUTS, BuildingError, check_buildings, convert_case,
                       is_case_folder, load_base)
from .study import (STUDY_FILE, PlanRefused, StudyError, StudyFile, cannot,
                    plan_study, read_previous)
from .variations import VariationError, expand, parse_grid, read_table

PROGRAM = "hamsim-batch"


def arguments(argv):
    p = argparse.ArgumentParser(
        prog=PROGRAM,
        description="Run many variants of a building with hamsim on Dask: "
                    "each variant in its own folder under the study folder, "
                    "their annual figures in STUDY/study.csv.")
    p.add_argument("base", metavar="BASE",
                   help="the base case: a building file (.toml) or a case "
                        "folder holding t.dat (converted into a building file)")
    p.add_argument("variations", metavar="VARIATIONS.csv", nargs="?",
                   help="a table: a 'name' column, then one column per key "
                        "path of the building file, a row per variant")
    p.add_argument("--grid", action="append", default=[], metavar="KEY=V1,V2,...",
                   help="every value of a key with every row (repeatable: "
                        "all combinations)")
    p.add_argument("--out", required=True, metavar="STUDY_DIR",
                   help="the study folder (made when missing; a rerun skips "
                        "the variants that finished)")
    p.add_argument("--workers", type=int, metavar="N",
                   help="runs at a time on this machine (default: the cores)")
    p.add_argument("--scheduler", metavar="ADDRESS",
                   help="a running Dask scheduler instead of this machine: "
                        "its address (tcp://host:8786) or the file written by "
                        "dask scheduler --scheduler-file")
    p.add_argument("--hamsim", metavar="PATH",
                   help="the hamsim program (default: the one beside this "
                        "tool, else hamsim on the PATH; with --scheduler, "
                        "hamsim on each worker's PATH)")
    p.add_argument("--force", action="store_true",
                   help="write and run every variant again")
    args = p.parse_args(argv)
    if args.workers is not None and args.workers < 1:
        p.error(f"--workers {args.workers}: give 1 or more")
    if args.workers is not None and args.scheduler:
        p.error("--workers is for a study on this machine; a running cluster has "
                "the workers started on it")
    return args


def default_hamsim(launcher):
    """The hamsim beside the tool (build/hamsim-batch), then in the build
    folder of the repository the tool lives in, then on the PATH."""
    here = os.path.dirname(os.path.abspath(launcher))
    for candidate in (os.path.join(here, "hamsim"),
                      os.path.join(here, "..", "build", "hamsim")):
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return os.path.abspath(candidate)
    return shutil.which("hamsim")


class Progress:
    """A text bar on a terminal; elsewhere a line per finished variant."""

    def __init__(self, total, stream):
        self.total, self.done, self.failed = total, 0, 0
        self.stream = stream
        self.bar = stream.isatty()
        self.start = time.monotonic()

    def update(self, record):
        self.done += 1
        self.failed += record["status"] != "ok"
        elapsed = time.monotonic() - self.start
        if self.bar:
            width = 30
            filled = width * self.done // max(self.total, 1)
            left = elapsed / self.done * (self.total - self.done)
            self.stream.write(
                f"\r[{'#' * filled}{'.' * (width - filled)}] {self.done}/{self.total}"
                f" variants, {self.failed} failed, {elapsed:.0f} s, about "
                f"{left:.0f} s left ")
            if self.done == self.total:
                self.stream.write("\n")
        else:
            line = f"{PROGRAM}: {self.done}/{self.total} {record['name']} {record['status']}"
            if record["status"] != "ok":
                line += f": {record['error']}"
            self.stream.write(line + "\n")
        self.stream.flush()


def failed(name, error):
    return {"name": name, "status": "failed", "exit_status": "", "error": error,
            "run_time_s": "", "worker": "", "figures": {}}


def run_on(client, tasks, hamsim, study_file, progress):
    """Submits every task and adds each variant's row as it finishes. A
    variant whose worker was lost is started again by the scheduler on
    another worker; its row is written once, from the attempt that ends."""
    import cloudpickle
    from distributed import as_completed
    cloudpickle.register_pickle_by_value(worker)
    futures = {}
    for task in tasks:
        task = dict(task, hamsim=hamsim)
        key = f"hamsim-{task['name']}-{uuid.uuid4().hex[:8]}"
        futures[client.submit(worker.run_variant, task, key=key, pure=False)] = task
    written = set()
    for future in as_completed(futures):
        name = futures[future]["name"]
        try:
            record = future.result()
        except Exception as e:  # noqa: BLE001 - e.g. KilledWorker: recorded
            record = failed(name, f"{type(e).__name__}: {e}")
        if name in written:
            continue
        written.add(name)
        study_file.add(record)
        progress.update(record)


def run_here(tasks, hamsim, study_file, progress, workers):
    """Runs the variants on this machine: each worker a thread of this
    process that runs one hamsim at a time and waits for it. The runs are
    processes of their own, so the workers compute side by side all the
    same, and a study starts no cluster: no scheduler, and no Python
    interpreter per worker (each would take more CPU to start than a year
    of the starter). A study that ends early cancels the variants not
    started and ends the runs going (main ends what is left)."""
    pool = concurrent.futures.ThreadPoolExecutor(workers or os.cpu_count() or 1)
    try:
        futures = {pool.submit(worker.run_variant,
                               dict(task, hamsim=hamsim, in_study=True))
                   for task in tasks}
        for future in concurrent.futures.as_completed(futures):
            record = future.result()  # a run that fails is a record, not a raise
            study_file.add(record)
            progress.update(record)
    except BaseException:
        pool.shutdown(wait=False, cancel_futures=True)
        processes.end_children(grace_s=1.0)
        raise
    pool.shutdown()


@contextlib.contextmanager
def running_client(scheduler):
    from distributed import Client
    try:
        client = (Client(scheduler_file=scheduler) if os.path.isfile(scheduler)
                  else Client(scheduler))
    except (OSError, ValueError) as e:
        raise StudyError(f"{scheduler}: cannot reach the Dask scheduler: {e}") from e
    try:
        yield client
    finally:
        client.close()


def check_program(hamsim, launcher):
    """The hamsim that checks the variants on this machine before the study
    starts: the one that runs them, else the one beside this tool or on the
    PATH; None when there is none here."""
    program = hamsim or default_hamsim(launcher)
    return shutil.which(program) if program else None


def converter(checker):
    """epw2weather beside the hamsim that checks the variants, which
    converts each EPW file of the study once; None when there is none."""
    if checker is None:
        return None
    program = os.path.join(os.path.dirname(os.path.realpath(checker)), "epw2weather")
    return program if os.access(program, os.X_OK) else None


def prepare(args, hamsim, checker):
    """Reads the base and the variations and checks the whole plan, writing
    nothing; then writes the study's inputs and the variants' folders.
    Returns the variants and the plan of the run."""
    study_dir = os.path.abspath(args.out)
    table = read_table(args.variations) if args.variations else None
    variants = expand(table, [parse_grid(g) for g in args.grid])
    label = os.path.basename(args.base.rstrip("/"))
    check = functools.partial(check_buildings, hamsim=checker) if checker else None
    with tempfile.TemporaryDirectory(prefix="hamsim-batch-base-") as scratch:
        base = load_base(args.base, os.path.realpath(scratch), hamsim or "hamsim")
        plan = plan_study(variants, (*base, label), study_dir, args.force,
                          read_previous(study_dir), check, converter(checker))
    try:
        os.makedirs(study_dir, exist_ok=True)
        if is_case_folder(args.base):
            convert_case(args.base, os.path.join(study_dir, INPUTS, "base.toml"),
                         hamsim)
    except OSError as e:
        raise cannot(e, "write the study folder") from e
    plan.write()
    return variants, plan


def execute(args, plan, hamsim, study_file, progress, client):
    """Runs the variants on the given client, on a running cluster or on
    this machine."""
    if not plan.tasks:
        return
    if client is None and not args.scheduler:
        run_here(plan.tasks, hamsim, study_file, progress, args.workers)
        return
    own = (contextlib.nullcontext(client) if client is not None
           else running_client(args.scheduler))
    with own as client:
        run_on(client, plan.tasks, hamsim, study_file, progress)


def closing_line(args, study_file):
    failures = [n for n in study_file.order
                if n in study_file.rows and study_file.rows[n].get("status") != "ok"]
    line = (f"{PROGRAM}: {len(study_file.rows)} variants in "
            f"{os.path.join(args.out, STUDY_FILE)}: "
            f"{len(study_file.rows) - len(failures)} finished, {len(failures)} failed")
    if failures:
        line += f" ({', '.join(failures[:5])}{' ...' if len(failures) > 5 else ''})"
    return line, bool(failures)


def run_study(args, launcher, stderr=sys.stderr, client=None):
    """The whole study; returns the exit status. client: a Dask client to
    use instead of the one the arguments ask for (tests)."""
    local = client is None and not args.scheduler
    hamsim = args.hamsim or (default_hamsim(launcher) if local or
                             os.path.isdir(args.base) else None)
    if hamsim is None and (local or os.path.isdir(args.base)):
        stderr.write(f"{PROGRAM}: no hamsim program: build it (cmake --build "
                     "build) or give --hamsim PATH\n")
        return 1
    if hamsim and os.sep in hamsim:
        hamsim = os.path.abspath(hamsim)
    checker = check_program(hamsim, launcher)
    if checker is None and local:
        stderr.write(f"{PROGRAM}: {hamsim}: no such program; build it (cmake "
                     "--build build) or give --hamsim PATH\n")
        return 1
    if checker is None:
        stderr.write(f"{PROGRAM}: no hamsim on this machine to check the "
                     "variants before they run (give --hamsim PATH); each is "
                     "checked as it runs\n")
    try:
        variants, plan = prepare(args, hamsim, checker)
        study_file = StudyFile(os.path.abspath(args.out), variants)
        study_file.start(plan.kept)
    except PlanRefused as e:
        for fault in e.faults:
            stderr.write(f"{PROGRAM}: {fault}\n")
        stderr.write(f"{PROGRAM}: nothing written, nothing run: "
                     f"{len(e.faults)} fault{'s' if len(e.faults) > 1 else ''} "
                     "in the plan\n")
        return 1
    except (VariationError, BuildingError, StudyError) as e:
        stderr.write(f"{PROGRAM}: {e}\n")
        return 1
    stderr.write(f"{PROGRAM}: {len(variants)} variants: {len(plan.kept)} "
                 f"finished before, {len(plan.tasks)} to run\n")
    # On a running cluster each worker finds hamsim on its own PATH unless
    # --hamsim names it.
    runner = hamsim if (local or args.hamsim) else "hamsim"
    error = None
    try:
        execute(args, plan, runner, study_file, Progress(len(plan.tasks), stderr),
                client)
    except StudyError as e:
        error = e
    finally:
        try:
            study_file.finish()
        except StudyError as e:
            error = error or e
    if error:
        stderr.write(f"{PROGRAM}: {error}\n")
        return 1
    line, any_failed = closing_line(args, study_file)
    stderr.write(line + "\n")
    return 1 if any_failed else 0


class Stopped(BaseException):
    """A signal to end (SIGTERM, SIGHUP): the study ends as on Ctrl-C."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


def stop(signum, frame):
    raise Stopped(signum)


def main(argv=None, launcher=None):
    args = arguments(sys.argv[1:] if argv is None else argv)
    before = {s: signal.signal(s, stop) for s in (signal.SIGTERM, signal.SIGHUP)}
    try:
        return run_study(args, launcher or sys.argv[0])
    except (KeyboardInterrupt, Stopped) as e:
        signum = e.signum if isinstance(e, Stopped) else signal.SIGINT
        how = ("interrupted" if signum == signal.SIGINT
               else f"stopped by {signal.Signals(signum).name}")
        study = os.path.join(args.out, STUDY_FILE)
        kept = (f"the finished variants are in {study}" if os.path.isfile(study)
                else "no variant ran")
        sys.stderr.write(f"\n{PROGRAM}: {how}; {kept}\n")
        return 128 + signum
    finally:
        # Nothing hamsim-batch started runs on after it.
        for s, handler in before.items():
            signal.signal(s, handler)
        processes.end_children()
