"""A variant's run on a worker, and the end of its runs with the worker."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from hamsim_batch.test_study_on_cluster import HAMSIM, INSULATION, alive, starter, write
from hamsim_batch.worker import FIGURES, die_with_parent, read_figures, run_variant


class RunVariantTest(unittest.TestCase):
    def test_a_run_hamsim_stops_is_kept_in_failed_with_its_line(self):
        folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        self.addCleanup(shutil.rmtree, folder)
        write(os.path.join(folder, "building.toml"), starter(21, 7, "-0.1"))
        record = run_variant({"name": "broken", "folder": folder,
                              "hamsim": os.path.abspath(HAMSIM),
                              "building": "building.toml", "summary": "summary.csv"})
        self.assertEqual((record["status"], record["exit_status"]), ("failed", "1"))
        self.assertIn(INSULATION + ": -0.1 m", record["error"])
        self.assertEqual(record["figures"], {})
        self.assertEqual(sorted(os.listdir(folder)), ["building.toml", "failed"])
        with open(os.path.join(folder, "failed", "messages.txt"), encoding="utf-8") as f:
            self.assertIn(record["error"], f.read())


class ReadFiguresTest(unittest.TestCase):
    def test_the_input_reports_figures_follow_the_summarys_under_its_room_labels(self):
        folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        self.addCleanup(shutil.rmtree, folder)
        summary = write(os.path.join(folder, "summary.csv"), (
            "period,room_number,room,heating_kWh\n"
            "all,1,hall,10.00\nall,2,hall,20.00\nall,0,building,30.00\n"
            "1,1,hall,1.00\n1,2,hall,2.00\n1,0,building,3.00\n"))
        write(os.path.join(folder, "input-report.csv"), (
            "item,number,name,u_value_W_per_m2K,heat_capacity_kJ_per_m2K,volume_m3,"
            "window_area_m2,window_to_wall_ratio\n"
            "construction,1,wall,0.482,14.5,,,\n"
            "construction,2,,2.292,13.3,,,\n"
            "room,1,hall,,,50.0,3.00,0.25\n"
            "room,2,hall,,,60.0,0.00,0.00\n"
            "building,0,building,,,110.0,3.00,0.12\n"))
        figures = list(read_figures(summary).items())
        # The summary's, in its order: each room's, then the building's.
        self.assertEqual([figures[0], figures[len(FIGURES)], figures[2 * len(FIGURES)]],
                         [("hall:heating_kWh", "10.00"), ("hall#2:heating_kWh", "20.00"),
                          ("heating_kWh", "30.00")])
        self.assertEqual(
            figures[3 * len(FIGURES):],
            [("u_value_W_per_m2K_wall", "0.482"),
             ("u_value_W_per_m2K_construction_2", "2.292"),
             ("window_area_m2", "3.00"), ("window_to_wall_ratio", "0.12"),
             ("hall:window_area_m2", "3.00"), ("hall:window_to_wall_ratio", "0.25"),
             ("hall#2:window_area_m2", "0.00"), ("hall#2:window_to_wall_ratio", "0.00")])


class DieWithParentTest(unittest.TestCase):
    def test_a_run_starts_under_its_worker_and_not_after_it(self):
        in_child = die_with_parent()  # made for this process as the worker
        if in_child is None:
            self.skipTest("no prctl on this system")
        # Under its worker the run goes ahead.
        self.assertEqual(subprocess.run(["true"], preexec_fn=in_child).returncode, 0)
        # Started by another process, as a run whose worker ended between the
        # fork and the request for the signal is: it ends before it begins.
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(r)
            start = time.monotonic()
            code = subprocess.run(["sleep", "5"], preexec_fn=in_child).returncode
            os.write(w, f"{code} {time.monotonic() - start:.2f}".encode())
            os._exit(0)
        os.close(w)
        os.waitpid(pid, 0)
        with os.fdopen(r) as result:
            code, seconds = result.read().split()
        self.assertEqual(code, "1")
        self.assertLess(float(seconds), 2.0)


class EndChildrenTest(unittest.TestCase):
    def test_what_a_process_started_ends_with_it_even_if_it_ignores_sigterm(self):
        # A process that starts a sleeper, and one that ignores SIGTERM with
        # a child of its own, then ends what it started.
        script = """if True:
            import os, subprocess, sys, time
            from hamsim_batch.processes import descendants, end_children
            subprocess.Popen(["sleep", "60"], stdout=subprocess.DEVNULL)
            subprocess.Popen(["sh", "-c", "trap '' TERM; sleep 60; true"],
                             stdout=subprocess.DEVNULL)
            time.sleep(0.3)
            print(*descendants(os.getpid()))
            end_children(grace_s=0.3)
        """
        started = subprocess.run([sys.executable, "-c", script], stdout=subprocess.PIPE,
                                 text=True, check=True, timeout=30,
                                 cwd=os.path.dirname(os.path.dirname(__file__)))
        pids = [int(p) for p in started.stdout.split()]
        self.assertEqual(len(pids), 3, started.stdout)
        self.assertEqual([p for p in pids if alive(p)], [])


if __name__ == "__main__":
    unittest.main()
