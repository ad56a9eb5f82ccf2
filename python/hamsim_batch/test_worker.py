"""A worker's runs end with the worker."""

import os
import subprocess
import time
import unittest

from hamsim_batch.worker import die_with_parent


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


if __name__ == "__main__":
    unittest.main()
