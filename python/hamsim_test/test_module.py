"""The module hamsim against the program: the same records, summaries and
files as `hamsim run`, its errors as exceptions with the program's message,
runs in threads as alone, and buildings built as dicts.

    PYTHONPATH=build/python HAMSIM=build/hamsim /usr/bin/python3 -B -m unittest discover -s python/hamsim_test
"""

import _thread
import concurrent.futures
import contextlib
import csv
import io
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tomllib
import unittest

import numpy

import hamsim

REPO = pathlib.Path(__file__).resolve().parents[2]
HAMSIM = os.path.abspath(os.environ.get("HAMSIM", REPO / "build" / "hamsim"))
CASES = REPO / "tests" / "cases"
sys.path.insert(0, str(REPO / "examples" / "python"))
import two_rooms  # noqa: E402  (the example's building)


def building_of(path, days=None, warm_up_days=None):
    """A building file as a dict, its weather's path made absolute; with
    `days` results after `warm_up_days`."""
    path = pathlib.Path(path)
    with open(path, "rb") as f:
        building = tomllib.load(f)
    building["weather"]["file"] = str(path.parent / building["weather"]["file"])
    if days is not None:
        building["run"]["warm_up_days"] = warm_up_days
        building["run"]["days"] = warm_up_days + days
    return building


def program(*args, cwd=None):
    """hamsim's exit status and standard error."""
    proc = subprocess.run([HAMSIM, *map(str, args)], cwd=cwd, capture_output=True, errors="replace",
                          text=True, check=False)
    return proc.returncode, proc.stderr


def written(value, decimals):
    """A value as rooms-hourly.csv writes it."""
    value = float(value)
    if math.isnan(value):
        return ""
    if abs(value) * 10.0 ** decimals < 0.5:
        value = 0.0
    return f"{value:.{decimals}f}"


def rooms_part(summary_text):
    """summary.txt without the section of the room-side surfaces."""
    return summary_text.split("\n\nMoisture safety of the room-side surfaces")[0] + (
        "\n" if "\n\nMoisture safety" in summary_text else "")


def files_in(folder):
    """Every file below `folder` by its relative path, with its bytes."""
    folder = pathlib.Path(folder)
    return {str(p.relative_to(folder)): p.read_bytes()
            for p in sorted(folder.rglob("*")) if p.is_file()}


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="hamsim-python-"))
        self.addCleanup(shutil.rmtree, self.dir, True)

    def write_building(self, building, name="building.toml"):
        path = self.dir / name
        path.write_text(hamsim.building_text(building), encoding="utf-8")
        return path


class SameAsTheCommandLine(Scratch):
    """Every record and every file of `hamsim run`, for a building file and
    for a case folder."""

    def expect_records(self, result, rooms_hourly):
        with open(rooms_hourly, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        rooms = len(result.rooms)
        self.assertEqual(len(rows), len(result) * rooms)
        self.assertGreater(len(result), 0)
        compared = [c for c in rows[0] if c in hamsim.ROOM_FIELDS]
        self.assertEqual(len(compared), len(hamsim.ROOM_FIELDS) - 1)  # not the ratio
        for i, row in enumerate(rows):
            k, r = divmod(i, rooms)
            self.assertEqual(row["room_name"], result.rooms[r])
            for field in ("month", "day", "hour", "step"):
                self.assertEqual(row[field], str(getattr(result, field)[k]), (i, field))
            for field in compared:
                value = getattr(result, field)[k, r]
                text = (str(int(value)) if field == "conditioned"
                        else written(value, 3 if field == "pmv" else 2))
                self.assertEqual(row[field], text, (i, field))

    def expect_result_file(self, result, result_file, warm_up):
        """The result file's outdoor air and humidity ratios (2 decimals)."""
        lines = pathlib.Path(result_file).read_text().split("\n\n")[0].splitlines()
        records = lines[1:] if warm_up else lines
        self.assertEqual(len(records), len(result))
        rooms = len(result.rooms)
        for k, line in enumerate(records):
            outdoor = [float(line[9 + 6 * q:15 + 6 * q]) for q in range(3)]
            self.assertAlmostEqual(outdoor[0], result.outdoor_temperature_C[k], delta=0.0051)
            self.assertAlmostEqual(outdoor[2], result.outdoor_humidity_ratio_g_kg[k], delta=0.0051)
            if result.run.moisture:
                for r in range(rooms):
                    start = 28 + 10 * (2 * rooms + r)
                    self.assertAlmostEqual(float(line[start:start + 10]),
                                           result.humidity_ratio_g_kg[k, r], delta=0.0051)

    def test_building_files(self):
        cases = [("starter", REPO / "examples" / "starter.toml", 40, 5),
                 ("house", REPO / "examples" / "house.toml", 8, 3)]
        for name, path, days, warm_up in cases:
            with self.subTest(name):
                path = self.write_building(building_of(path, days, warm_up), name + ".toml")
                status, errors = program("run", path, "--output", self.dir / (name + "-cli"),
                                         "--quiet")
                self.assertEqual(status, 0, errors)
                cli = self.dir / (name + "-cli")
                in_memory = hamsim.run(path)
                self.assertIsNone(in_memory.result_file)
                written_out = hamsim.run(path, output=self.dir / (name + "-py"))
                self.assertEqual(files_in(self.dir / (name + "-py")), files_in(cli))
                self.assertEqual(written_out.result_file, str(self.dir / (name + "-py") / (
                    "output/result.txt" if name == "house" else "result.txt")))
                result_file = pathlib.Path(written_out.result_file)
                for result in (in_memory, written_out):
                    self.expect_records(result, result_file.parent / "rooms-hourly.csv")
                    self.expect_result_file(result, result_file, warm_up)
                    self.assertEqual(result.summary.csv,
                                     (result_file.parent / "summary.csv").read_text())
                    # The surfaces' moisture section closes summary.txt; a
                    # run kept in memory keeps the rooms' figures only.
                    self.assertEqual(result.summary.text, rooms_part(
                        (result_file.parent / "summary.txt").read_text()))
                self.assertEqual(len(in_memory), days * 24)

    def test_case_folder(self):
        case = self.dir / "case"
        shutil.copytree(CASES / "two_rooms_setup", case)
        shutil.copytree(CASES / "data", self.dir / "data")
        result = hamsim.run(case)
        status, errors = program("run", case, "--quiet")
        self.assertEqual(status, 0, errors)
        self.expect_records(result, case / "rooms-hourly.csv")
        self.assertEqual(result.summary.csv, (case / "summary.csv").read_text())
        cli = files_in(case)
        written_out = hamsim.run(case, output=self.dir / "out")
        self.assertEqual(written_out.result_file, str(self.dir / "out" / "result.txt"))
        out = files_in(self.dir / "out")
        self.assertEqual(set(out), {"result.txt", "rooms-hourly.csv", "elements-hourly.csv",
                                    "input-report.txt", "input-report.csv", "summary.csv",
                                    "moisture-summary.csv", "summary.txt", "report.html"})
        for name, content in out.items():
            self.assertEqual(content, cli[name], name)


class Errors(Scratch):
    """A refused input raises InputError, a run that stops SimulationError,
    each with the line the program writes (without "hamsim: ")."""

    def test_input_errors_carry_the_programs_line(self):
        starter = REPO / "examples" / "starter.toml"
        spoilt = [
            ("thickness", lambda b: b["constructions"]["wall"]["layers"][1].update(thickness_m=-0.066)),
            ("unknown key", lambda b: b["rooms"]["living"].update(volumen_m3=100)),
            ("weather", lambda b: b["weather"].update(file=str(self.dir / "nowhere.epw"))),
            ("element off its room", lambda b: b["elements"]["east_wall"].update(
                corners_m=[[9, 0, 0], [9, 6, 2.7]])),
        ]
        for name, spoil in spoilt:
            with self.subTest(name):
                building = building_of(starter)
                spoil(building)
                path = self.write_building(building)
                status, errors = program("check", path)
                self.assertEqual(status, 1)
                line = errors.splitlines()[-1]
                self.assertTrue(line.startswith("hamsim: "), line)
                for call in (hamsim.check, hamsim.run):
                    with self.assertRaises(hamsim.InputError) as caught:
                        call(path)
                    self.assertEqual(str(caught.exception), line[len("hamsim: "):])
                # The same building as a dict (the file holds its text): the
                # same line, the file named <dict>.
                with self.assertRaises(hamsim.InputError) as caught:
                    hamsim.check(building)
                self.assertEqual(str(caught.exception),
                                 line[len("hamsim: "):].replace(str(path), "<dict>"))
        with self.assertRaises(hamsim.InputError) as caught:
            hamsim.run(self.dir / "missing.toml")
        status, errors = program("run", self.dir / "missing.toml")
        self.assertEqual(str(caught.exception), errors.strip()[len("hamsim: "):])

    def test_a_run_that_stops_raises_simulation_error(self):
        # Each case: a building that stops once its days have begun, and the
        # folder to run it from (the program's file names are then the same).
        def cut_weather():
            # The two-room case with weather that ends on the run's second day.
            case = self.dir / "case"
            shutil.copytree(CASES / "two_rooms_setup", case)
            shutil.copytree(CASES / "data", self.dir / "data")
            weather = self.dir / "data" / "weather.dat"
            lines = weather.read_text().splitlines(keepends=True)
            weather.write_text("".join(lines[:(200 + 2) * 7]))
            return case, ".", []

        def no_finite_temperature():
            # Layers whose heat capacity single precision cannot hold.
            building = building_of(REPO / "examples" / "starter.toml", 3, 0)
            building["materials"]["plasterboard"].update(
                density_kg_per_m3=3e38, specific_heat_J_per_kgK=3e38)
            self.write_building(building)
            return self.dir, "building.toml", ["--output", "."]

        for name, make in (("weather", cut_weather), ("numbers", no_finite_temperature)):
            with self.subTest(name):
                folder, building, output = make()
                (folder / "result.txt").write_text("earlier\n")
                proc = subprocess.run([HAMSIM, "run", building, *output, "--quiet"],
                                      cwd=folder, capture_output=True, text=True, check=False)
                self.assertEqual(proc.returncode, 1)
                said = [line.strip() for line in proc.stdout.splitlines() if line.strip()]
                stop = proc.stderr.strip()[len("hamsim: "):]
                for partial in folder.glob("*.partial"):
                    partial.unlink()
                cwd = os.getcwd()
                os.chdir(folder)
                try:
                    # Without output: what failed, without what the run kept.
                    with self.assertRaises(hamsim.SimulationError) as caught:
                        hamsim.run(building)
                    self.assertEqual(str(caught.exception),
                                     said[-1] if said else stop.split("; the results of")[0])
                    # With output: the program's lines.
                    with self.assertRaises(hamsim.SimulationError) as caught:
                        hamsim.run(building, output=".")
                    self.assertEqual(str(caught.exception), "\n".join(said[-1:] + [stop]))
                finally:
                    os.chdir(cwd)
                self.assertEqual((folder / "result.txt").read_text(), "earlier\n")
                self.assertTrue((folder / "result.txt.partial").exists())

    def test_other_arguments(self):
        with self.assertRaises(TypeError):
            hamsim.run(42)
        with self.assertRaises(hamsim.InputError):
            hamsim.run("[run]\ndays = 1\n")  # text, not a path: no weather


class Threads(unittest.TestCase):
    """Runs in threads at once give what the same runs give one after another."""

    def test_threads_give_the_results_of_runs_alone(self):
        starter = REPO / "examples" / "starter.toml"
        buildings = [building_of(starter, 60, 3),
                     building_of(REPO / "examples" / "house.toml", 10, 2),
                     building_of(starter, 60, 3)]
        buildings[2]["constructions"]["wall"]["layers"][1]["thickness_m"] = 0.2
        alone = [hamsim.run(b) for b in buildings]
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(buildings)) as pool:
            together = list(pool.map(hamsim.run, buildings))
        for a, b in zip(alone, together):
            self.assertEqual(a.summary.csv, b.summary.csv)
            for field in hamsim.ROOM_FIELDS + hamsim.RECORD_FIELDS:
                numpy.testing.assert_array_equal(getattr(a, field), getattr(b, field),
                                                 err_msg=field)
        self.assertNotEqual(alone[0].summary["heating_kWh"], alone[2].summary["heating_kWh"])

    def test_the_lock_is_let_go_while_a_run_simulates(self):
        building = building_of(REPO / "examples" / "house.toml", 365, 14)
        ticks = []
        done = threading.Event()

        def tick():
            while not done.is_set():
                ticks.append(time.monotonic())
                time.sleep(0.01)

        ticker = threading.Thread(target=tick)
        ticker.start()
        try:
            started = time.monotonic()
            hamsim.run(building)
            took = time.monotonic() - started
        finally:
            done.set()
            ticker.join()
        # A thread held out by the run would tick only between its calls.
        self.assertGreater(len(ticks), 0.3 * took / 0.01)


class DictBuildings(Scratch):
    """A building built as a dict: its report's figures, and the run of the
    same building as a file."""

    def test_two_rooms(self):
        building = two_rooms.two_rooms(days=5, warm_up_days=2)
        building["weather"]["file"] = str(REPO / building["weather"]["file"])
        # NumPy numbers are taken as Python's.
        building["constructions"]["wall"]["layers"][1]["thickness_m"] = numpy.float64(0.1)
        report = hamsim.check(building)
        self.assertEqual([r.name for r in report.rooms], ["living", "bedroom"])
        for room, figures in zip(report.rooms, [(81.0, 30.0), (48.6, 18.0)]):
            self.assertEqual((round(room.volume_m3, 4), room.floor_area_m2), figures)
        self.assertEqual(report.room("bedroom").box_floor_area_m2, 18.0)
        self.assertEqual([c.name for c in report.constructions],
                         ["wall", "partition", "roof", "floor", "double_glazing"])
        self.assertTrue(report.construction("double_glazing").glazing)
        for c in report.constructions:
            self.assertIn(f'construction {c.number} "{c.name}"'
                          f"{' (glazing)' if c.glazing else ''}: "
                          f"U {c.u_value_W_m2K:.3f} W/(m2 K)", report.text)
            self.assertIn(f"heat capacity {c.heat_capacity_kJ_m2K:.1f} kJ/(m2 K)", report.text)
        self.assertIn('room 2 "bedroom": volume 48.6 m3, floor 18.0 m2', report.text)
        self.assertEqual((report.run.days, report.run.warm_up_days, report.run.steps_per_hour),
                         (7, 2, 1))

        result = hamsim.run(building)
        self.assertEqual(result.rooms, ["living", "bedroom"])
        self.assertEqual(result.air_temperature_C.shape, (5 * 24, 2))
        bedroom = result.room("bedroom")
        numpy.testing.assert_array_equal(bedroom.sensible_load_W, result.sensible_load_W[:, 1])
        self.assertEqual(result.summary.room("bedroom")["room_number"], 2)
        self.assertEqual(result.summary.month(12)["room"], "building")
        path = self.write_building(building)
        status, errors = program("run", path, "--output", self.dir / "cli", "--quiet")
        self.assertEqual(status, 0, errors)
        self.assertEqual(result.summary.csv, (self.dir / "cli" / "summary.csv").read_text())
        # The same text as a string.
        self.assertEqual(hamsim.run(path.read_text()).summary.csv, result.summary.csv)

        hourly = result.hourly
        self.assertEqual(len(hourly), 5 * 24 * 2)
        self.assertEqual(list(hourly["room"][:2]), ["living", "bedroom"])
        numpy.testing.assert_array_equal(hourly["air_temperature_C"][1::2],
                                         bedroom.air_temperature_C)
        self.assertEqual(result.summary.frame.shape[0], len(result.summary.rows))


class Progress(unittest.TestCase):
    def test_progress_and_interruption(self):
        # Ten years of the house: some 10 s, unless stopped.
        building = building_of(REPO / "examples" / "house.toml", 3650, 14)
        shown = io.StringIO()
        with contextlib.redirect_stderr(shown):
            hamsim.run(building_of(REPO / "examples" / "starter.toml", 3, 1), progress=True)
        self.assertIn("100%  day 4 of 4", shown.getvalue())
        # Ctrl-C: the run stops within a day and KeyboardInterrupt is raised.
        timer = threading.Timer(0.2, _thread.interrupt_main)
        timer.start()
        started = time.monotonic()
        with self.assertRaises(KeyboardInterrupt):
            hamsim.run(building)
        timer.join()
        self.assertLess(time.monotonic() - started, 3)


if __name__ == "__main__":
    unittest.main()
