"""A small study on a local Dask cluster of two workers, run by the hamsim
program of the build (build/hamsim, or the program named by $HAMSIM).

The base is the starter building over a few winter weeks; the variants
differ in the wall's insulation."""

import contextlib
import csv
import glob
import io
import logging
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

from distributed import Client, LocalCluster

from hamsim_batch import cli
from hamsim_batch.study import TAIL
from hamsim_batch.worker import FIGURES, INPUT_FIGURES, U_VALUE

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HAMSIM = os.path.abspath(os.environ.get("HAMSIM", os.path.join(REPO, "build", "hamsim")))
BATCH = os.path.join(REPO, "python", "hamsim-batch")
STARTER = os.path.join(REPO, "examples", "starter.toml")
HOUSE = os.path.join(REPO, "examples", "house")
WEATHER = os.path.join(REPO, "examples", "weather", "725650TYCST.epw")
INSULATION = "constructions.wall.layers[1].thickness_m"
THICKNESSES = ("0.02", "0.05", "0.1", "0.2")


def starter(days, warm_up, thickness="0.066"):
    """The starter's text over a shorter period from 1 January, its weather
    named by its full path and its wall's insulation as given."""
    with open(STARTER, encoding="utf-8") as f:
        text = f.read()
    for key, value in (("start_month", 1), ("start_day", 1), ("days", days),
                       ("warm_up_days", warm_up)):
        text = re.sub(rf"(?m)^{key} = \d+", f"{key} = {value}", text)
    text = text.replace('"weather/725650TYCST.epw"', f'"{WEATHER}"')
    text = text.replace('material = "fibreglass", thickness_m = 0.066',
                        f'material = "fibreglass", thickness_m = {thickness}')
    return text


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def run_alone(building_text, folder):
    """The building figures of one run of hamsim, without the batch tool."""
    building = write(os.path.join(folder, "alone.toml"), building_text)
    subprocess.run([HAMSIM, "run", building, "--output", os.path.join(folder, "alone"),
                    "--quiet"], check=True)
    # Beside the result file, which output.result_file may put in a folder.
    summary, = glob.glob(os.path.join(folder, "alone", "**", "summary.csv"), recursive=True)
    for row in read_rows(summary):
        if row["period"] == "all" and row["room_number"] == "0":
            return {name: row[name] for name in FIGURES}
    raise AssertionError("no building row in summary.csv")


def children(pid):
    found = subprocess.run(["pgrep", "-P", str(pid)], stdout=subprocess.PIPE,
                           text=True, check=False).stdout.split()
    return [int(p) for p in found]


def alive(pid):
    """A process that runs (not ended, nor ended and not yet reaped)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def study(base, table, out, client, *options):
    """Runs hamsim-batch on the client's cluster; its status and messages."""
    args = cli.arguments([base, *([table] if table else []), "--out", out,
                          "--hamsim", HAMSIM, *options])
    messages = io.StringIO()
    status = cli.run_study(args, HAMSIM, stderr=messages, client=client)
    return status, messages.getvalue()


class StudyOnClusterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(HAMSIM, os.X_OK):
            raise AssertionError(f"{HAMSIM}: no program; build it first "
                                 "(cmake --build build --target hamsim)")
        # Debian's tornado and distributed disagree about event loops: noise.
        warnings.filterwarnings("ignore", category=DeprecationWarning, module="tornado")
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None,
                                   silence_logs=logging.CRITICAL)
        cls.client = Client(cls.cluster)
        cls.folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        cls.base = write(os.path.join(cls.folder, "base.toml"), starter(21, 7))
        lines = ["name," + INSULATION]
        lines += [f"ins{t},{t}" for t in THICKNESSES]
        cls.table = write(os.path.join(cls.folder, "variations.csv"), "\n".join(lines) + "\n")
        cls.out = os.path.join(cls.folder, "study")
        cls.status, cls.messages = study(cls.base, cls.table, cls.out, cls.client)
        cls.rows = {r["name"]: r for r in read_rows(os.path.join(cls.out, "study.csv"))}

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.folder)

    def result_times(self):
        return {name: os.stat(os.path.join(self.out, "variants", name, "output",
                                           "result.txt")).st_mtime_ns
                for name in self.rows if self.rows[name]["status"] == "ok"}

    def test_1_every_variant_has_one_row(self):
        self.assertEqual(self.status, 0, self.messages)
        self.assertEqual(list(self.rows), [f"ins{t}" for t in THICKNESSES])
        for t in THICKNESSES:
            self.assertEqual(self.rows[f"ins{t}"]["status"], "ok", self.messages)
            self.assertEqual(self.rows[f"ins{t}"][INSULATION], t)

    def test_2_rows_are_the_figures_of_each_variant_run_alone(self):
        for t in THICKNESSES:
            alone = run_alone(starter(21, 7, t), tempfile.mkdtemp(dir=self.folder))
            row = self.rows[f"ins{t}"]
            self.assertEqual({name: row[name] for name in FIGURES}, alone, t)

    def test_3_heating_falls_as_the_insulation_thickens(self):
        heating = [float(self.rows[f"ins{t}"]["heating_kWh"]) for t in THICKNESSES]
        self.assertGreater(heating[0], 0)
        for thinner, thicker in zip(heating, heating[1:]):
            self.assertLess(thicker, thinner, heating)

    def test_4_a_rerun_runs_only_what_did_not_finish_and_force_runs_all(self):
        before = self.result_times()
        rows_before = read_rows(os.path.join(self.out, "study.csv"))
        # The last variant as a study stopped during its run leaves it: its
        # building file written, no output, no row.
        shutil.rmtree(os.path.join(self.out, "variants", "ins0.2", "output"))
        with open(os.path.join(self.out, "study.csv"), "w", newline="", encoding="utf-8") as f:
            writer = csv.DictWriter(f, fieldnames=list(rows_before[0]), lineterminator="\n")
            writer.writeheader()
            writer.writerows(rows_before[:3])
        status, messages = study(self.base, self.table, self.out, self.client)
        self.assertEqual(status, 0, messages)
        self.assertIn("3 finished before, 1 to run", messages)
        after = self.result_times()
        self.assertEqual({n: after[n] for n in list(before)[:3]},
                         {n: before[n] for n in list(before)[:3]})
        rows = read_rows(os.path.join(self.out, "study.csv"))
        self.assertEqual(rows[:3], rows_before[:3])
        self.assertEqual({k: rows[3][k] for k in FIGURES},
                         {k: rows_before[3][k] for k in FIGURES})
        before = after
        status, messages = study(self.base, self.table, self.out, self.client, "--force")
        self.assertIn("0 finished before, 4 to run", messages)
        after = self.result_times()
        self.assertTrue(all(after[n] != before[n] for n in before), (before, after))
        rows = read_rows(os.path.join(self.out, "study.csv"))
        self.assertEqual([{k: r[k] for k in FIGURES} for r in rows[:4]],
                         [{k: r[k] for k in FIGURES} for r in rows_before[:4]])

    def test_5_a_worker_lost_mid_run_loses_no_variant_and_counts_none_twice(self):
        out = os.path.join(self.folder, "lost-worker")
        # Whole years, so that a run is under way when its worker goes.
        base = write(os.path.join(self.folder, "year.toml"), starter(365, 0))
        table = write(os.path.join(self.folder, "year.csv"), "name," + INSULATION + "\n" +
                      "".join(f"year{t},{t}\n" for t in THICKNESSES))
        killed = []

        def kill_a_busy_worker():
            deadline = time.monotonic() + 60
            while not killed and time.monotonic() < deadline:
                for address, keys in self.client.processing().items():
                    running = [k for k in keys if k.startswith("hamsim-year")]
                    if not running:
                        continue
                    pid = self.client.run(os.getpid, workers=[address])[address]
                    # A year takes a tenth of a second: the worker goes as
                    # soon as it is seen running hamsim.
                    runs = []
                    while not runs and time.monotonic() < deadline:
                        runs = [p for p in children(pid) if alive(p)]
                    os.kill(pid, signal.SIGKILL)
                    killed.append(running)
                    # The worker's hamsim ends with it.
                    time.sleep(0.3)
                    killed.append((runs, [p for p in runs if alive(p)]))
                    return
                time.sleep(0.02)

        killer = threading.Thread(target=kill_a_busy_worker)
        killer.start()
        status, messages = study(base, table, out, self.client)
        killer.join()
        self.assertTrue(killed, "no worker was busy")
        runs, outliving = killed[1]
        self.assertEqual(len(runs), 1, "the worker was not running hamsim")
        self.assertEqual(outliving, [], "hamsim outlived its worker")
        self.assertEqual(status, 0, messages)
        rows = read_rows(os.path.join(out, "study.csv"))
        self.assertEqual([r["name"] for r in rows], [f"year{t}" for t in THICKNESSES])
        self.assertTrue(all(r["status"] == "ok" for r in rows), rows)
        self.assertEqual(messages.count(" ok"), len(THICKNESSES), messages)
        lost = killed[0][0].split("-")[1]
        row = next(r for r in rows if r["name"] == lost)
        alone = run_alone(starter(365, 0, row[INSULATION]), tempfile.mkdtemp(dir=self.folder))
        self.assertEqual({k: row[k] for k in FIGURES}, alone)
        # The attempt cut short is gone; the run that ended is the output.
        self.assertEqual(sorted(os.listdir(os.path.join(out, "variants", lost))),
                         ["building.toml", "output"])

    def test_6_a_case_folder_is_varied_through_its_building_file(self):
        out = os.path.join(self.folder, "house")
        status, messages = study(HOUSE, None, out, self.client, "--grid",
                                 "run.warm_up_days=1", "--grid", "run.days=2,3")
        self.assertEqual(status, 0, messages)
        rows = read_rows(os.path.join(out, "study.csv"))
        self.assertEqual([r["name"] for r in rows], ["1_2", "1_3"])
        # The conversion, days set by hand: the same figures.
        with open(os.path.join(out, "inputs", "base.toml"), encoding="utf-8") as f:
            converted = f.read()
        weather = re.search(r'(?m)^file = "(.*)"', converted).group(1)
        for row in rows:
            text = re.sub(r"(?m)^days = \d+", f"days = {row['run.days']}", converted)
            text = re.sub(r"(?m)^warm_up_days = \d+", "warm_up_days = 1", text)
            folder = tempfile.mkdtemp(dir=self.folder)
            text = text.replace(f'"{weather}"', '"' + os.path.normpath(
                os.path.join(out, "inputs", weather)) + '"')
            self.assertEqual({k: row[k] for k in FIGURES}, run_alone(text, folder))


    def test_7_the_input_reports_figures_follow_the_summarys(self):
        with open(os.path.join(self.out, "study.csv"), newline="", encoding="utf-8") as f:
            header = next(csv.reader(f))
        constructions = ("wall", "roof", "floor", "double_glazing")
        self.assertEqual(header, ["name", INSULATION, *FIGURES,
                                  *(f"living:{n}" for n in FIGURES),
                                  *(U_VALUE + c for c in constructions), *INPUT_FIGURES,
                                  *(f"living:{n}" for n in INPUT_FIGURES), *TAIL])
        for name, row in self.rows.items():
            report, = glob.glob(os.path.join(self.out, "variants", name, "output", "**",
                                             "input-report.txt"), recursive=True)
            with open(report, encoding="utf-8") as f:
                text = f.read()
            u_values = re.findall(r'(?m)^construction \d+ "(\w+)"(?: \(glazing\))?: U (\S+) ',
                                  text)
            self.assertEqual([(c, row[U_VALUE + c]) for c in constructions], u_values)
            for prefix, line in (("", "building"), ("living:", 'room 1 "living"')):
                ratio, area = re.search(rf"(?m)^{line}: .* window-to-wall ratio (\S+) "
                                        r"\(windows (\S+) m2", text).groups()
                self.assertEqual((row[prefix + "window_to_wall_ratio"],
                                  row[prefix + "window_area_m2"]), (ratio, area))
        walls = [float(self.rows[f"ins{t}"][U_VALUE + "wall"]) for t in THICKNESSES]
        self.assertEqual(walls, sorted(set(walls), reverse=True))


class NoCluster:
    """A client for a study that must not reach its run."""

    def __getattr__(self, name):
        raise AssertionError("the study ran")


class PlanCheckTest(unittest.TestCase):
    """A study whose plan holds a fault makes no folder and runs nothing."""

    def test_faults_refuse_the_plan_one_line_each(self):
        folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        self.addCleanup(shutil.rmtree, folder)
        base = write(os.path.join(folder, "base.toml"), starter(21, 7))
        missing = os.path.join(folder, "missing.epw")
        cases = {
            "a key path the base does not have": (
                base, None, ["--grid", "constructions.walls.layers[1].thickness_m=0.1,0.2"],
                ["variants 0.1, 0.2: constructions.walls.layers[1].thickness_m: the "
                 "base has no constructions.walls (constructions: its keys: ",
                 "nothing written, nothing run: 1 fault in the plan"]),
            "a weather file that is not there": (
                base, f"name,weather.file\ndenver,{WEATHER}\ntokyo,missing.epw\n", [],
                [f'variant tokyo: weather.file = "missing.epw": no such file {missing}',
                 "nothing written"]),
            "where the results go": (
                base, "name,output.result_file\na,../../../../base.toml\n", [],
                ["variations.csv:1: column 2: output.result_file: a variation may "
                 "not set the [output] table"]),
            "a value hamsim refuses, and a missing file": (
                base, f"name,{INSULATION},weather.file\nthin,0.02,\nbroken,-0.1,\n"
                      "lost,,missing.epw\n", [],
                ['variant lost: weather.file = "missing.epw": no such file',
                 ("variant broken: hamsim: building.toml:",  # the variant's line
                  f"{INSULATION}: -0.1 m; a layer's thickness must be above 0"),
                 "nothing written, nothing run: 2 faults in the plan"]),
            "a key path a case folder's building file does not have": (
                HOUSE, None, ["--grid", "rooms.room_9.volume_m3=30"],
                ["variant 30: rooms.room_9.volume_m3: the base has no rooms.room_9",
                 "nothing written"]),
        }
        for case, (base_file, table, options, lines) in cases.items():
            out = os.path.join(folder, "study")
            if table:
                table = write(os.path.join(folder, "variations.csv"), table)
            status, messages = study(base_file, table, out, NoCluster(), *options)
            self.assertEqual(status, 1, case)
            written = messages.splitlines()
            self.assertEqual(len(written), len(lines), (case, messages))
            for expected, line in zip(lines, written):
                self.assertTrue(line.startswith("hamsim-batch: "), (case, line))
                for part in expected if isinstance(expected, tuple) else (expected,):
                    self.assertIn(part, line, case)
            self.assertFalse(os.path.exists(out), case)



def batch(*args, **options):
    """hamsim-batch as its own program."""
    return subprocess.Popen([sys.executable, "-B", BATCH, *args, "--hamsim", HAMSIM],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, **options)


class UserMistakeTest(unittest.TestCase):
    def test_a_mistake_is_one_line_naming_the_path_and_the_reason(self):
        folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        os.chmod(folder, 0o755)
        base = write(os.path.join(folder, "base.toml"), starter(21, 7))
        # Folders hamsim-batch may not write in. Under root, whom no mode
        # stops, it runs as nobody.
        read_only = os.path.join(folder, "read-only")
        top_only = os.path.join(folder, "top-read-only")
        for sub in (read_only, os.path.join(top_only, "inputs"),
                    os.path.join(top_only, "variants")):
            os.makedirs(sub, mode=0o777)
            os.chmod(sub, 0o777)
        for made in (read_only, top_only):
            os.chmod(made, 0o555)
        self.addCleanup(shutil.rmtree, folder)
        self.addCleanup(os.chmod, read_only, 0o755)
        self.addCleanup(os.chmod, top_only, 0o755)
        as_nobody = {}
        if os.geteuid() == 0:
            as_nobody = {"user": 65534, "group": 65534, "extra_groups": []}
            probe = subprocess.run([sys.executable, "-c", "import sys; open(sys.argv[1]); "
                                    "open(sys.argv[2], 'rb')", BATCH, HAMSIM],
                                   capture_output=True, check=False, **as_nobody)
            if probe.returncode != 0:
                self.skipTest("the repository cannot be read as nobody")
        missing = os.path.join(folder, "missing")
        cases = {
            "a read-only study folder":
                ([base, "--out", read_only],
                 f"{read_only}/inputs: cannot write the study's folders: Permission denied"),
            "a read-only study folder whose subfolders are not":
                ([base, "--out", top_only],
                 f"{top_only}/study.csv.tmp: cannot write study.csv: Permission denied"),
            "a study folder inside a file":
                ([base, "--out", f"{base}/study"],
                 f"{base}/study: cannot write the study folder: Not a directory"),
            "no base file":
                ([missing + ".toml", "--out", missing],
                 f"{missing}.toml: cannot read the building file: No such file or directory"),
            "no variations table":
                ([base, missing + ".csv", "--out", missing],
                 f"{missing}.csv: cannot read the variations table: No such file or "
                 "directory"),
        }
        for case, (args, line) in cases.items():
            proc = batch(*args, "--grid", "run.days=21", cwd=folder, **as_nobody)
            _, messages = proc.communicate(timeout=60)
            self.assertEqual((proc.returncode, messages), (1, f"hamsim-batch: {line}\n"), case)
            self.assertFalse(os.path.exists(missing), case)


def in_session(sid, pattern=None):
    """The running processes of a session, or those whose command lines
    hold the pattern."""
    found = subprocess.run(["pgrep", "-s", str(sid), *(["-f", pattern] if pattern else [])],
                           stdout=subprocess.PIPE, text=True, check=False).stdout.split()
    return [int(p) for p in found if alive(int(p))]


class StudyEndTest(unittest.TestCase):
    """However a study on this machine ends, nothing it started runs on:
    its runs of hamsim."""

    def test_no_process_of_the_study_is_left(self):
        folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        self.addCleanup(shutil.rmtree, folder)
        weeks = write(os.path.join(folder, "weeks.toml"), starter(21, 7))
        year = write(os.path.join(folder, "year.toml"), starter(365, 0))
        grid = ["--grid", f"{INSULATION}=0.05,0.1"]
        longer = ["--grid", f"{INSULATION}=0.02,0.04,0.06,0.08,0.1,0.12,0.14,0.16"]
        cases = {
            "it ends": (weeks, grid, None, 0, "2 finished, 0 failed"),
            "Ctrl-C at its terminal": (year, longer, lambda p: os.killpg(p.pid, signal.SIGINT),
                                       130, "interrupted; the finished variants are in"),
            "SIGTERM": (year, longer, lambda p: p.send_signal(signal.SIGTERM),
                        143, "stopped by SIGTERM; the finished variants are in"),
        }
        for case, (base, options, stop, status, last) in cases.items():
            out = os.path.join(folder, case.replace(" ", "-"))
            proc = batch(base, *options, "--out", out, "--workers", "2",
                         start_new_session=True)
            if stop:
                deadline = time.monotonic() + 60
                while not in_session(proc.pid, "hamsim run ") and time.monotonic() < deadline:
                    time.sleep(0.02)
                stop(proc)
            _, messages = proc.communicate(timeout=60)
            self.assertEqual(proc.returncode, status, (case, messages))
            self.assertIn(last, messages.splitlines()[-1], case)
            self.assertNotIn("Traceback", messages, case)
            self.assertEqual(in_session(proc.pid), [], case)
            rows = read_rows(os.path.join(out, "study.csv"))
            for row in rows:
                self.assertEqual(row["status"], "ok", (case, row))
                self.assertTrue(all(row[k] for k in FIGURES), (case, row))
            if stop:
                self.assertLess(len(rows), 8, case)


if __name__ == "__main__":
    unittest.main()
