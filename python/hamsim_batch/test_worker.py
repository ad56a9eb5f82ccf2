"""A variant's run on a worker, and the end of its runs with the worker."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from hamsim_batch.test_study_on_cluster import HAMSIM, INSULATION, alive, starter, write
from hamsim_batch.worker import die_with_parent, run_variant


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
