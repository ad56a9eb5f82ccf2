"""Tests of the result-file reading of validation/ashrae140/run.

    python3 -m unittest discover -s validation/ashrae140 -p 'test_run.py'
"""

import importlib.machinery
import importlib.util
import math
import os
import unittest

_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run")
_LOADER = importlib.machinery.SourceFileLoader("ashrae140_run", _PATH)
_SPEC = importlib.util.spec_from_loader("ashrae140_run", _LOADER)
run = importlib.util.module_from_spec(_SPEC)
_LOADER.exec_module(run)


def _blocks(heating_mj, cooling_mj, period_heating_mj, period_cooling_mj):
    """Twelve monthly blocks (January holds the loads) and a period block,
    laid out as the program writes them for one room."""
    out = []
    for month in range(1, 13):
        h, c = (heating_mj, cooling_mj) if month == 1 else (0.0, 0.0)
        out += ["",
                f"        monthly heating & cooling load (MJ/room month):{month:3d}",
                f"          sensible heating load ={h:13.5f}",
                f"                   cooling load ={c:13.5f}",
                f"          latent   heating load ={0.0:13.5f}",
                f"                   cooling load ={0.0:13.5f}"]
    out += ["", "",
            "        heating & cooling load of period (MJ/room period)",
            f"          sensible heating load ={period_heating_mj:13.5f}",
            f"                   cooling load ={period_cooling_mj:13.5f}",
            f"          latent   heating load ={0.0:13.5f}",
            f"                   cooling load ={0.0:13.5f}"]
    return "\n".join(out) + "\n"


# One room, hourly steps: a warm-up record (31 December, hour 24) with a load
# larger than any of the year, then six hours of 1 January. Heating 3000 +
# 2000 W for one hour each = 18 MJ; cooling 1500 + 2500.5 W = 14.4018 MJ.
ONE_ROOM = (
    " 12 31 24-12.00 80.00  1.20      10.00     50.00      4.00   5000.00      0.00\n"
    "  1  1  1-10.00 80.00  1.30      20.00     40.00      3.00   3000.00      0.00\n"
    "  1  1  2 -5.50 75.00  1.40      20.00     40.00      3.00   2000.00      0.00\n"
    "  1  1  3  2.00 60.00  1.50      25.00     35.00      3.00      0.00      0.00\n"
    "  1  1  4  8.00 50.00  1.50      27.00     30.00      3.00  -1500.00      0.00\n"
    "  1  1  5  9.00 50.00  1.50      27.00     30.00      3.00  -2500.50      0.00\n"
    "  1  1  6  1.00 60.00  1.50      18.50     45.00      3.00      0.00      0.00\n"
)

# Two rooms, two 1800 s sub-steps per hour; room 2's last temperature is too
# wide for its field (asterisks).
TWO_ROOMS = (
    "  1  1  1-10.00 80.00  1.30      20.00     15.00     40.00     50.00      3.00      3.00   1000.00      0.00      0.00      0.00\n"
    "  1  1  1-10.00 80.00  1.30      20.00     16.00     40.00     50.00      3.00      3.00   3000.00    500.00      0.00      0.00\n"
    "  1  1  2 -9.00 80.00  1.30      21.00     17.00     40.00     50.00      3.00      3.00   -400.00  -2000.00      0.00      0.00\n"
    "  1  1  2 -9.00 80.00  1.30      22.00**********     40.00     50.00      3.00      3.00   -800.00  -1000.00      0.00      0.00\n"
)


class OneRoomHourly(unittest.TestCase):
    def setUp(self):
        # The period block also counts the warm-up record's 5000 W hour.
        self.result = run.parse_result(
            ONE_ROOM + _blocks(18.0, -14.4018, 36.0, -14.4018))
        self.summary = run.summarise(self.result)

    def test_reads_record_fields_from_their_columns(self):
        first = self.result.records[1]
        self.assertEqual((first.month, first.day, first.hour), (1, 1, 1))
        self.assertEqual(first.outdoor_temperature, -10.0)
        self.assertEqual(first.temperature, [20.0])
        self.assertEqual(first.relative_humidity, [40.0])
        self.assertEqual(first.sensible_load, [3000.0])
        self.assertEqual(self.result.rooms, 1)

    def test_energy_is_load_times_step_without_the_warm_up_record(self):
        self.assertAlmostEqual(self.summary.heating, 5000 * 3600 / 3.6e9)
        self.assertAlmostEqual(self.summary.cooling, 4000.5 * 3600 / 3.6e9)

    def test_monthly_blocks_agree_with_the_records(self):
        self.assertAlmostEqual(self.summary.heating_blocks, 18.0 / 3600)
        self.assertAlmostEqual(self.summary.cooling_blocks, 14.4018 / 3600)
        self.assertFalse([n for n in self.summary.notes if "differs" in n])
        period = self.result.blocks["period"]
        self.assertEqual(period["sensible heating"], [36.0])
        self.assertEqual(period["sensible cooling"], [-14.4018])

    def test_peaks_with_their_hour_skip_the_warm_up(self):
        self.assertAlmostEqual(self.summary.peak_heating.value, 3.0)
        self.assertEqual(self.summary.peak_heating.when(), "Jan 1, hour 1")
        self.assertAlmostEqual(self.summary.peak_cooling.value, 2.5005)
        self.assertEqual(self.summary.peak_cooling.when(), "Jan 1, hour 5")

    def test_air_temperature_extremes_and_mean(self):
        self.assertEqual(self.summary.maximum.value, 27.0)
        self.assertEqual(self.summary.maximum.hour, 4)  # first of equal maxima
        self.assertEqual(self.summary.minimum.value, 18.5)
        self.assertEqual(self.summary.minimum.hour, 6)
        self.assertAlmostEqual(self.summary.mean,
                               (20 + 20 + 25 + 27 + 27 + 18.5) / 6)

    def test_disagreeing_blocks_are_reported(self):
        summary = run.summarise(run.parse_result(
            ONE_ROOM + _blocks(36.0, -14.4018, 36.0, -14.4018)))
        self.assertTrue(any("heating" in n and "differs" in n
                            for n in summary.notes))

    def test_short_year_is_reported(self):
        self.assertTrue(any("not 8760" in n for n in self.summary.notes))


class TwoRoomsSubSteps(unittest.TestCase):
    def setUp(self):
        self.result = run.parse_result(TWO_ROOMS)

    def test_room_count_follows_from_the_record_width(self):
        self.assertEqual(self.result.rooms, 2)

    def test_each_room_reads_its_own_columns(self):
        last = self.result.records[-1]
        self.assertEqual(last.temperature[0], 22.0)
        self.assertTrue(math.isnan(last.temperature[1]))
        self.assertEqual(last.relative_humidity, [40.0, 50.0])
        self.assertEqual(last.sensible_load, [-800.0, -1000.0])

    def test_half_hour_steps_weigh_half_an_hour(self):
        first = run.summarise(self.result, room=1)
        self.assertAlmostEqual(first.heating, (1000 + 3000) * 1800 / 3.6e9)
        self.assertAlmostEqual(first.cooling, (400 + 800) * 1800 / 3.6e9)
        second = run.summarise(self.result, room=2)
        self.assertAlmostEqual(second.heating, 500 * 1800 / 3.6e9)
        self.assertAlmostEqual(second.cooling, 3000 * 1800 / 3.6e9)

    def test_peaks_are_hourly_means_of_the_sub_steps(self):
        first = run.summarise(self.result, room=1)
        self.assertAlmostEqual(first.peak_heating.value, 2.0)
        self.assertAlmostEqual(first.peak_cooling.value, 0.6)
        second = run.summarise(self.result, room=2)
        self.assertAlmostEqual(second.peak_cooling.value, 1.5)
        self.assertEqual(second.peak_cooling.hour, 2)

    def test_unwritable_temperature_is_left_out_of_the_statistics(self):
        second = run.summarise(self.result, room=2)
        self.assertEqual(second.maximum.value, 17.0)
        self.assertEqual(second.minimum.value, 15.0)
        self.assertAlmostEqual(second.mean, 16.0)


class Layout(unittest.TestCase):
    def test_record_of_wrong_width_is_refused(self):
        with self.assertRaises(run.ResultFileError):
            run.parse_result(ONE_ROOM.splitlines()[1][:-10] + "\n")

    def test_file_without_records_is_refused(self):
        with self.assertRaises(run.ResultFileError):
            run.parse_result(_blocks(0.0, 0.0, 0.0, 0.0))


def _record(month, day, hour, outdoor, inside, load):
    """A one-room record in the program's layout."""
    return ("%3d%3d%3d%6.2f%6.2f%6.2f " % (month, day, hour, outdoor, 80.0, 1.0)
            + "".join("%10.2f" % v for v in (inside, 40.0, 3.0, load, 0.0)))


class NightConductance(unittest.TestCase):
    """Heated winter nights of a zone losing 100 W/K plus 50 W, with 200 W
    of internal gains: load = 100 (Ti - To) + 50 - 200."""

    def lines(self):
        out = []
        for hour, outdoor in zip(range(1, 7), (-10.0, -10.4, -10.8, -11.2, -11.6, -12.0)):
            out.append(_record(1, 1, hour, outdoor, 20.0,
                               100.0 * (20.0 - outdoor) + 50.0 - 200.0))
        return out

    def test_fit_recovers_conductance_and_offset(self):
        ua, offset, _ = run.night_conductance(
            run.parse_result("\n".join(self.lines()) + "\n"))
        self.assertAlmostEqual(ua, 100.0, places=3)
        self.assertAlmostEqual(offset, 50.0, places=1)

    def test_daytime_summer_and_unsteady_hours_are_left_out(self):
        lines = self.lines()
        lines.append(_record(1, 1, 12, -12.0, 20.0, 9000.0))  # daytime sun
        lines.append(_record(7, 1, 1, 15.0, 20.0, 9000.0))    # not winter
        lines.append(_record(7, 1, 2, 15.0, 20.0, 9000.0))
        lines.append(_record(7, 1, 22, 15.0, 20.0, 9000.0))
        lines.append(_record(12, 1, 22, -20.0, 20.0, 100.0))  # 5 K drop in 3 h
        ua, offset, _ = run.night_conductance(
            run.parse_result("\n".join(lines) + "\n"))
        self.assertAlmostEqual(ua, 100.0, places=3)
        self.assertAlmostEqual(offset, 50.0, places=1)

    def test_fit_reaches_the_table_with_the_hand_value(self):
        result = run.parse_result("\n".join(self.lines()) + "\n")
        text = run.table("600", run.summarise(result), run.night_conductance(result))
        self.assertIn("100.0 W/K, plus 50 W", text)
        self.assertIn("by hand 103.8 W/K", text)


class Table(unittest.TestCase):
    def test_range_edges_count_as_inside(self):
        self.assertEqual(run.verdict(3.993, 3.993, 4.504), "inside")
        self.assertEqual(run.verdict(4.504, 3.993, 4.504), "inside")
        self.assertEqual(run.verdict(4.505, 3.993, 4.504), "outside")
        self.assertEqual(run.verdict(math.nan, 3.993, 4.504), "no value")

    def test_tables_show_each_case_kind_against_its_ranges(self):
        summary = run.summarise(run.parse_result(ONE_ROOM))
        cases = [
            ("600FF", "| Maximum air temperature (°C) | 27.00 | Jan 1, hour 4 "
                      "| 62.37 to 68.36 | outside |", "Annual heating"),
            ("900", "| Peak heating (kW) | 3.000 | Jan 1, hour 1 "
                    "| 2.443 to 2.778 | outside |", "Mean air temperature"),
        ]
        for case, row, absent in cases:
            with self.subTest(case=case):
                text = run.table(case, summary)
                self.assertIn(row, text)
                self.assertNotIn(absent, text)



class VariantsTest(unittest.TestCase):
    def test_options_go_into_columns_21_to_32_of_line_32(self):
        import tempfile
        lines = [f"line {n}" for n in range(1, 37)]
        lines[31] = "spare integers         0   0   0   0   0   0   0   0   0   0"
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "t.dat")
            with open(path, "w", encoding="latin-1") as f:
                f.write("\n".join(lines))
            run.with_options(path, run.OPTIONS_LINE_32)
            with open(path, encoding="latin-1") as f:
                changed = f.read().split("\n")
        self.assertEqual(changed[31][20:32], "   1   1  60")
        self.assertEqual(changed[31][32:], lines[31][32:])
        self.assertEqual(changed[30], lines[30])

    def test_comparison_table_marks_each_variant(self):
        summary = run.summarise(run.parse_result(ONE_ROOM))
        text = run.comparison_table("900", {"today": summary, "options on": summary})
        self.assertIn("| Reference range | today | options on |", text)
        self.assertIn("| Peak heating (kW) | 2.443 to 2.778 | 3.000 (outside) | "
                      "3.000 (outside) |", text)

    def test_a_conditioned_case_can_show_its_free_floating_room(self):
        summary = run.summarise(run.parse_result(ONE_ROOM))
        text = run.comparison_table("960 sunspace", {"today": summary},
                                    temperatures=True)
        self.assertIn("### Case 960 sunspace", text)
        self.assertIn("| Maximum air temperature (°C) |  | 27.00 |", text)
        self.assertNotIn("Annual heating", text)


class BuildingFileCases(unittest.TestCase):
    def test_options_set_the_run_keys_of_each_building_file_case(self):
        import shutil
        import tempfile
        for case in ("630", "930"):
            with self.subTest(case=case), tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, run.BUILDING_FILE)
                shutil.copy(os.path.join(run.HERE, case, run.BUILDING_FILE), path)
                run.with_key_options(path)
                with open(path, encoding="utf-8") as f:
                    lines = f.read().split("\n")
                for key, value in run.OPTIONS_KEYS.items():
                    self.assertIn(f"{key} = {value}", lines)

    def test_cases_without_ranges_say_so(self):
        summary = run.summarise(run.parse_result(ONE_ROOM))
        text = run.table("630", summary)
        self.assertIn("| not available |", text)
        self.assertNotIn("| not available |", run.table("620", summary))


if __name__ == "__main__":
    unittest.main()
