"""Tests of the result-file reading shared by results_to_csv.py and
plot_results.py. Run: python3 -m unittest discover -s tools -p 'test_*.py'"""

import datetime
import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hamsim_results as hr  # noqa: E402
import results_to_csv  # noqa: E402


def record(month, day, hour, outdoor, rooms):
    """A record line as the program writes it; rooms is a list of five
    per-room lists (temperature, RH, x, sensible, latent)."""
    line = f"{month:3d}{day:3d}{hour:3d}" + "".join(f"{v:6.2f}" for v in outdoor) + " "
    for group in rooms:
        for v in group:
            line += "*" * 10 if v is None else f"{v:10.2f}"
    return line


def load_block(header, values):
    labels = ["sensible heating load = ", "         cooling load = ",
              "latent   heating load = ", "         cooling load = "]
    lines = [header]
    for label, row in zip(labels, values):
        lines.append(" " * 10 + label + "".join(f"{v:13.5f}" for v in row))
    return lines


def summaries(rooms, monthly_value, period):
    lines = []
    for m in range(1, 13):
        lines.append("")
        lines += load_block(" " * 8 + "monthly heating & cooling load (MJ/room month): "
                            + f"{m:2d}",
                            [[monthly_value(m, k, r) for r in range(rooms)]
                             for k in range(4)])
    lines += ["", ""]
    lines += load_block(" " * 8 + "heating & cooling load of period (MJ/room period)",
                        period)
    return lines


class ParseRealTest(unittest.TestCase):
    def test_fixed_column_reals(self):
        cases = [
            ("  3600.", 1, 3600.0),
            ("  36000", 1, 3600.0),      # implied decimal
            ("", 1, 0.0),                # blank field
            ("  -1.25", 0, -1.25),
            ("2.5e-11", 3, 2.5e-11),
            ("1.5-3", 3, 0.0015),        # bare signed exponent
            ("1 0 0.", 0, 100.0),        # blanks inside are ignored
            ("-.50", 0, -0.5),
        ]
        for text, decimals, expected in cases:
            with self.subTest(text=text):
                self.assertAlmostEqual(hr.parse_real(text, decimals), expected)

    def test_asterisks_read_as_nan_and_text_is_rejected(self):
        self.assertTrue(math.isnan(hr.parse_real("**********")))
        with self.assertRaises(ValueError):
            hr.parse_real("abc")


class ResultFileTest(unittest.TestCase):
    def setUp(self):
        self.lines = [
            # last sub-step of the warm-up's last day, 31 December hour 24
            record(12, 31, 24, (-0.2, 67.5, 2.5),
                   [[17.2, 14.0], [49.7, 58.2], [6.05, 5.76], [992.77, 0], [0, 0]]),
            record(1, 1, 1, (-1.1, 69.8, 2.4),
                   [[15.9, 13.8], [53.0, 58.6], [5.9, 5.7], [0, 0], [1234567.0, None]]),
            record(1, 1, 1, (-1.3, 70.0, 2.4),
                   [[15.5, 13.7], [53.5, 58.7], [5.8, 5.6], [-5.0, 0], [0, 0]]),
        ]
        self.lines += summaries(2, lambda m, k, r: m + 0.1 * k + 0.01 * r,
                                [[1.5, 0.0], [-2.25, 0.0], [3.0, 0.0], [-4.0, 0.0]])

    def test_records_rooms_and_asterisks(self):
        result = hr.parse_result(self.lines)
        self.assertEqual(result.room_count, 2)
        self.assertEqual(len(result.records), 3)
        first = result.records[0]
        self.assertEqual((first.month, first.day, first.hour), (12, 31, 24))
        self.assertAlmostEqual(first.outdoor_temperature, -0.2)
        self.assertAlmostEqual(first.rooms[0][1], 14.0)   # hall temperature
        self.assertAlmostEqual(first.rooms[3][0], 992.77)  # LDK sensible load
        second = result.records[1]
        self.assertAlmostEqual(second.rooms[4][0], 1234567.0)
        self.assertTrue(math.isnan(second.rooms[4][1]))

    def test_summaries(self):
        result = hr.parse_result(self.lines)
        self.assertAlmostEqual(result.monthly[0][0][0], 1.0)
        self.assertAlmostEqual(result.monthly[11][3][1], 12.31)
        self.assertEqual(result.period, [[1.5, 0.0], [-2.25, 0.0], [3.0, 0.0], [-4.0, 0.0]])

    def test_a_run_stopped_early_has_records_only(self):
        result = hr.parse_result(self.lines[:3])
        self.assertEqual(len(result.records), 3)
        self.assertEqual(result.period, [])

    def test_sub_steps_and_dates(self):
        result = hr.parse_result(self.lines)
        hr.number_sub_steps(result.records, 2)
        self.assertEqual([r.step for r in result.records], [2, 1, 2])
        hr.assign_dates(result.records, 2023)
        self.assertEqual(result.records[0].date, datetime.date(2022, 12, 31))
        self.assertEqual(result.records[1].date, datetime.date(2023, 1, 1))
        self.assertEqual(result.records[0].end_time(2),
                         datetime.datetime(2023, 1, 1, 0, 0))
        self.assertEqual(result.records[1].end_time(2),
                         datetime.datetime(2023, 1, 1, 0, 30))

    def test_width_that_is_not_a_record(self):
        with self.assertRaises(hr.ResultError):
            hr.parse_result(["  1  1  1 -1.10 69.84  2.40      15.85"])


class RunDirectoryTest(unittest.TestCase):
    def test_names_and_files_come_through_the_control_file(self):
        with tempfile.TemporaryDirectory() as d:
            control = ["title", ""] + [
                f"{label:<20s}{name}" for label, name in [
                    ("result", "out/r.txt"), ("weather", "w.dat"), ("wall", "wall.dat"),
                    ("element", "element.dat"), ("room", "room.dat"),
                    ("airflow", "airflow.dat"), ("schedule", "schedule.dat")]]
            control += [""] * 27
            control[10] = f"{'year':<20s}{2023:>10d}"
            control[24] = f"{'time step':<20s}{'18000':>8s}"
            with open(os.path.join(d, "t.dat"), "w") as f:
                f.write("\n".join(control) + "\n")
            with open(os.path.join(d, "element.dat"), "w") as f:
                f.write("   2   0\nliving room     0.\n                0.\n")
            os.mkdir(os.path.join(d, "out"))
            with open(os.path.join(d, "out", "r.txt"), "w") as f:
                f.write(record(1, 2, 3, (1, 2, 3), [[1, 2]] * 5) + "\n")
            run = hr.read_run(d)
            self.assertEqual(run.names, ["living room", "room 2"])
            self.assertEqual(run.control.steps_per_hour, 2)
            self.assertEqual(run.result.records[0].date, datetime.date(2023, 1, 2))


class SpreadsheetCellTest(unittest.TestCase):
    def test_names_that_look_like_formulas_are_written_as_text(self):
        names = ["=cmd|' /C calc'!A0", "+1", "-x", "@A1", "living room", "a=b"]
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "loads.csv")
            results_to_csv.write_csv(path, ["room"], [[results_to_csv._cell(n)] for n in names])
            import csv
            with open(path, newline="") as f:
                cells = [row[0] for row in csv.reader(f)][1:]
        self.assertEqual(cells, ["'=cmd|' /C calc'!A0", "'+1", "'-x", "'@A1", "living room", "a=b"])


if __name__ == "__main__":
    unittest.main()
