"""The office buildings of bench/office-building: closed boxes, a window and
outdoor air for every room, air each way through every interior wall, and
files hamsim check accepts."""

import itertools
import os
import subprocess
import tempfile
import tomllib
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
HAMSIM = os.environ.get("HAMSIM", os.path.join(HERE, "..", "build", "hamsim"))
GENERATOR = os.path.join(HERE, "office-building")


FILES = itertools.count()
FOLDER = tempfile.TemporaryDirectory(prefix="office-building-test-")


def generate(n, *options):
    path = os.path.join(FOLDER.name, f"office{n}-{next(FILES)}.toml")
    subprocess.run([GENERATOR, str(n), path, *options], check=True)
    return path


def read(path):
    with open(path, "rb") as f:
        return tomllib.load(f)


def area(element):
    if "plan_corners_m" in element:
        (x0, y0), (x1, y1) = element["plan_corners_m"]
        return abs(x1 - x0) * abs(y1 - y0)
    (x0, y0, z0), (x1, y1, z1) = element["corners_m"]
    sides = sorted([abs(x1 - x0), abs(y1 - y0), abs(z1 - z0)])
    return sides[1] * sides[2]


FACE_AREA = {"south": 12.0, "north": 12.0, "west": 18.0, "east": 18.0,
             "floor": 24.0, "ceiling": 24.0}


class OfficeBuildingTest(unittest.TestCase):
    def test_every_face_of_every_room_is_covered_once(self):
        # Whole floors, a floor ending with a lone south room, a narrow plate.
        for n, options in ((1, ()), (20, ()), (47, ()), (300, ()), (9, ("--per-floor", "4"))):
            with self.subTest(n=n, options=options):
                doc = read(generate(n, *options))
                self.assertEqual(len(doc["rooms"]), n)
                covered = {(r, f): 0.0 for r in doc["rooms"] for f in FACE_AREA}
                windows = {r: 0 for r in doc["rooms"]}
                for element in doc["elements"].values():
                    for room, face in element["rooms"].items():
                        if element["type"] == "window":
                            windows[room] += 1
                        else:
                            covered[(room, face)] += area(element)
                for (room, face), total in covered.items():
                    self.assertAlmostEqual(total, FACE_AREA[face], msg=f"{room} {face}")
                self.assertEqual(set(windows.values()), {1})

    def test_outdoor_air_to_every_room_and_air_each_way_through_each_interior_wall(self):
        doc = read(generate(47))
        flows = {(a["from"], a["to"]) for a in doc["airflows"].values()}
        self.assertEqual(len(flows), len(doc["airflows"]))
        walls = [e for e in doc["elements"].values() if e["type"] == "interior wall"]
        self.assertEqual(len(doc["airflows"]), 47 + 2 * len(walls))
        for room in doc["rooms"]:
            self.assertIn(("outdoors", room), flows)
        for wall in walls:
            a, b = wall["rooms"]
            self.assertIn((a, b), flows)
            self.assertIn((b, a), flows)

    def test_the_file_depends_only_on_its_arguments(self):
        with open(generate(21), "rb") as a, open(generate(21), "rb") as b:
            self.assertEqual(a.read(), b.read())

    @unittest.skipUnless(os.access(HAMSIM, os.X_OK), "no hamsim built")
    def test_hamsim_checks_the_buildings_without_a_warning(self):
        for n in (1, 3, 21, 50):
            with self.subTest(n=n):
                check = subprocess.run([HAMSIM, "check", generate(n)],
                                       capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stderr)
                self.assertNotIn("WARNING", check.stdout + check.stderr)


if __name__ == "__main__":
    unittest.main()
