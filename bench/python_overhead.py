#!/usr/bin/python3
"""What a run from Python costs beside the command line's, and what its
Result holds.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_overhead.py [REPETITIONS]

CPU: a year of examples/starter.toml, the least CPU time of REPETITIONS
(default 7) runs each, alternating: `hamsim run ... --quiet` (the process's
user and system time), and hamsim.run() in this process (its CPU time over
the call) without output and with an output folder.

Memory: a year of examples/house.toml, the bytes Python holds for the
Result after the run (tracemalloc, which NumPy reports its arrays to)
against the size of its records: every value of every record and room at
the width it is computed in.
"""

import os
import pathlib
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import tracemalloc

import hamsim

REPO = pathlib.Path(__file__).resolve().parent.parent
HAMSIM = os.environ.get("HAMSIM", str(REPO / "build" / "hamsim"))
STARTER = REPO / "examples" / "starter.toml"
HOUSE = REPO / "examples" / "house.toml"


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def command_line(output):
    before = children_cpu()
    subprocess.run([HAMSIM, "run", str(STARTER), "--output", output, "--quiet"],
                   check=True)
    return children_cpu() - before


def in_python(output=None):
    before = time.process_time()
    hamsim.run(STARTER, output=output)
    return time.process_time() - before


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    scratch = tempfile.mkdtemp(prefix="hamsim-overhead-")
    try:
        hamsim.run(STARTER)  # the first run reads the weather from disk
        times = {"command line": [], "hamsim.run()": [], "hamsim.run(output=...)": []}
        for _ in range(repetitions):
            times["command line"].append(command_line(os.path.join(scratch, "cli")))
            times["hamsim.run()"].append(in_python())
            times["hamsim.run(output=...)"].append(in_python(os.path.join(scratch, "py")))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    base = min(times["command line"])
    print(f"A year of the starter, least CPU of {repetitions} runs:")
    for name, values in times.items():
        print(f"  {name:24s} {min(values):.3f} s  ({100 * (min(values) / base - 1):+.1f} % "
              f"of the command line's)")

    tracemalloc.start()
    before = tracemalloc.get_traced_memory()[0]
    result = hamsim.run(HOUSE)
    held = tracemalloc.get_traced_memory()[0] - before
    tracemalloc.stop()
    rooms = len(result.rooms)
    per_room = sum(getattr(result, f).itemsize for f in hamsim.ROOM_FIELDS)
    per_record = sum(getattr(result, f).itemsize for f in hamsim.RECORD_FIELDS)
    records = len(result) * (rooms * per_room + per_record)
    print(f"A year of the house: {len(result)} records of {rooms} rooms, "
          f"{rooms * per_room + per_record} bytes each: {records / 1e6:.2f} MB of records; "
          f"the Result holds {held / 1e6:.2f} MB ({100 * (held / records - 1):+.1f} %)")


if __name__ == "__main__":
    main()
