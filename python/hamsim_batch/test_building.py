"""Tests of the variants' building files and the study's plan."""

import os
import shutil
import subprocess
import tempfile
import tomllib
import unittest

from hamsim_batch.building import (BuildingError, Inputs, set_key,
                                   variant_building)
from hamsim_batch.study import PlanRefused, StudyError, plan_study
from hamsim_batch.variations import Variant, parse_value

BASE = """
[run]
days = 10
moisture_model = "none"

[weather]
file = "weather/site.epw"

[constructions.wall]
side_1 = { emissivity = 0.9 }
layers = [
  { material = "a", thickness_m = 0.01 },
  { material = "b", thickness_m = 0.05, divisions = 2 },
]

[rooms.kitchen]
corners_m = [[0, 0, 0], [4, 3, 2.5]]

[rooms.living]
corners_m = [[4, 0, 0], [8, 3, 2.5]]

[rooms.living.schedule]
heating_setpoint_C = 20
"""


def base_folder():
    folder = tempfile.mkdtemp()
    os.makedirs(os.path.join(folder, "weather"))
    for name, text in (("site.epw", "site"), ("other.epw", "other")):
        with open(os.path.join(folder, "weather", name), "w") as f:
            f.write(text)
    return folder


def variant(name, base_dir, **params):
    return Variant(name, {k.replace("__", "."): parse_value(v, base_dir)
                          for k, v in params.items()})


class SetKeyTest(unittest.TestCase):
    def test_values_land_at_their_key_paths(self):
        doc = tomllib.loads(BASE)
        set_key(doc, "constructions.wall.layers[1].thickness_m", 0.2)
        set_key(doc, "rooms.kitchen.corners_m[1][2]", 3.0)
        set_key(doc, "rooms.kitchen.volume_m3", 20)       # a key the base leaves out
        self.assertEqual(doc["constructions"]["wall"]["layers"][1],
                         {"material": "b", "thickness_m": 0.2, "divisions": 2})
        self.assertEqual(doc["rooms"]["kitchen"]["corners_m"], [[0, 0, 0], [4, 3, 3.0]])
        self.assertEqual(doc["rooms"]["kitchen"]["volume_m3"], 20)

    def test_paths_the_base_does_not_have(self):
        cases = {
            "constructions.walls.layers[1].thickness_m":
                "the base has no constructions.walls (constructions: its keys: wall)",
            "constructions.wall.layers[2].thickness_m":
                "the base has no constructions.wall.layers[2] "
                "(constructions.wall.layers: it has 2 items)",
            "run.days[0]": "run.days is not a list",
            "run.days.x": "run.days is not a table",
            "rooms.kitchen": "the base holds a table here",
        }
        for path, message in cases.items():
            with self.assertRaises(BuildingError, msg=path) as caught:
                set_key(tomllib.loads(BASE), path, 1)
            self.assertIn(message, str(caught.exception))


class VariantBuildingTest(unittest.TestCase):
    def test_the_variant_reads_back_as_the_base_with_its_values(self):
        folder = base_folder()
        study = tempfile.mkdtemp()
        v = Variant("v", {"constructions.wall.layers[1].thickness_m": parse_value("0.2", folder),
            "run.moisture_model": parse_value("none", folder)})
        inputs = Inputs(study)
        text = variant_building(tomllib.loads(BASE), folder, v, inputs, "base.toml")
        inputs.write()
        self.assertTrue(text.startswith("# Variant v of base.toml"))
        doc = tomllib.loads(text)
        expected = tomllib.loads(BASE)
        expected["constructions"]["wall"]["layers"][1]["thickness_m"] = 0.2
        expected["weather"]["file"] = "../../inputs/site.epw"
        self.assertEqual(doc, expected)
        # Rooms keep the order of the base (they are numbered by it).
        self.assertEqual(list(doc["rooms"]), ["kitchen", "living"])
        with open(os.path.join(study, "inputs", "site.epw")) as f:
            self.assertEqual(f.read(), "site")

    def test_weather_files_from_the_table_copied_once_each(self):
        folder = base_folder()
        table_dir = os.path.join(folder, "study-table")
        os.makedirs(table_dir)
        with open(os.path.join(table_dir, "site.epw"), "w") as f:
            f.write("another site of the same name")
        study = tempfile.mkdtemp()
        inputs = Inputs(study)
        names = []
        for file in ("../weather/other.epw", "site.epw", "../weather/other.epw", None):
            params = {"weather.file": parse_value(file, table_dir)} if file else {}
            text = variant_building(tomllib.loads(BASE), folder, Variant("v", params),
                                    inputs, "base.toml")
            names.append(tomllib.loads(text)["weather"]["file"])
        inputs.write()
        self.assertEqual(names, ["../../inputs/other.epw", "../../inputs/site.epw",
                                 "../../inputs/other.epw", "../../inputs/site-2.epw"])
        self.assertEqual(sorted(os.listdir(os.path.join(study, "inputs"))),
                         ["other.epw", "site-2.epw", "site.epw"])
        with open(os.path.join(study, "inputs", "site-2.epw")) as f:
            self.assertEqual(f.read(), "site")

    def test_a_number_given_for_a_name_stays_a_name(self):
        doc = tomllib.loads(variant_building(
            tomllib.loads(BASE), base_folder(),
            Variant("v", {"constructions.wall.layers[0].material": parse_value("1", "")}),
            Inputs(tempfile.mkdtemp()), "base.toml"))
        self.assertEqual(doc["constructions"]["wall"]["layers"][0]["material"], "1")


class PlanTest(unittest.TestCase):
    def plan(self, variants, study, force=False, previous=None, check=None):
        plan = plan_study(variants, (tomllib.loads(BASE), self.folder, "base.toml"),
                          study, force, previous or {}, check)
        plan.write()
        return plan

    def setUp(self):
        self.folder = base_folder()

    def test_finished_variants_are_kept_changed_ones_refused(self):
        study = tempfile.mkdtemp()
        variants = [variant("a", "", run__days="3"), variant("b", "", run__days="4")]
        plan = self.plan(variants, study)
        self.assertEqual([t["name"] for t in plan.tasks], ["a", "b"])
        # a finished, b failed: a rerun runs b only.
        os.makedirs(os.path.join(study, "variants", "a", "output"))
        open(os.path.join(study, "variants", "a", "output", "summary.csv"), "w").close()
        previous = {"a": {"name": "a", "status": "ok"}, "b": {"name": "b", "status": "failed"}}
        plan = self.plan(variants, study, previous=previous)
        self.assertEqual(list(plan.kept), ["a"])
        self.assertEqual([t["name"] for t in plan.tasks], ["b"])
        # --force runs both again, without the old output.
        plan = self.plan(variants, study, force=True, previous=previous)
        self.assertEqual([t["name"] for t in plan.tasks], ["a", "b"])
        self.assertFalse(os.path.exists(os.path.join(study, "variants", "a", "output")))
        # Other values under a name already written: nothing runs.
        with self.assertRaises(StudyError) as caught:
            self.plan([variant("a", "", run__days="5")], study)
        self.assertIn("the folders of a hold building files written for other values",
                      str(caught.exception))

    def test_every_fault_of_the_plan_is_found_before_anything_is_written(self):
        checked = {}

        def check(texts, inputs):
            checked.update(texts)
            self.assertEqual(inputs.sources, {"site.epw": os.path.join(
                self.folder, "weather", "site.epw")})
            return {"refused": "hamsim: building.toml:4:8: run.days = 0: at least 1"}

        weather = os.path.join(self.folder, "weather")
        variants = [
            variant("a", weather, run__days="3"),
            variant("typo", "", run__dayz__x="4"),
            variant("typo2", "", run__dayz__x="5"),
            variant("no-weather", weather, weather__file="missing.epw"),
            variant("refused", "", run__days="0"),
        ]
        study = os.path.join(tempfile.mkdtemp(), "study")
        with self.assertRaises(PlanRefused) as caught:
            plan_study(variants, (tomllib.loads(BASE), self.folder, "base.toml"),
                       study, False, {}, check)
        self.assertEqual(caught.exception.faults, [
            "variants typo, typo2: run.dayz.x: the base has no run.dayz "
            "(run: its keys: days, moisture_model)",
            f'variant no-weather: weather.file = "missing.epw": no such file '
            f"{weather}/missing.epw",
            "variant refused: hamsim: building.toml:4:8: run.days = 0: at least 1",
        ])
        self.assertEqual(list(checked), ["a", "refused"])
        self.assertFalse(os.path.exists(study))
        # The base's own weather missing: every variant, in one line.
        os.remove(os.path.join(weather, "site.epw"))
        with self.assertRaises(PlanRefused) as caught:
            plan_study(variants[:1] + variants[-1:], (tomllib.loads(BASE), self.folder,
                       "base.toml"), study, False, {}, check)
        self.assertEqual(caught.exception.faults, [
            f'variants a, refused: weather.file = "weather/site.epw" (the base\'s): '
            f"no such file {weather}/site.epw"])


if __name__ == "__main__":
    unittest.main()


class SharedWeatherTest(unittest.TestCase):
    """An EPW file converted once for the study: every output of a variant's
    run is what the run on the EPW file itself writes, but for the lines
    that name the weather file."""

    def setUp(self):
        from hamsim_batch.test_study_on_cluster import HAMSIM, REPO, starter
        self.hamsim, self.repo, self.starter = HAMSIM, REPO, starter
        self.converter = os.path.join(os.path.dirname(HAMSIM), "epw2weather")
        if not os.access(self.converter, os.X_OK):
            self.skipTest("no epw2weather built beside hamsim")
        self.folder = tempfile.mkdtemp(prefix="hamsim-batch-test-")
        self.addCleanup(shutil.rmtree, self.folder)

    def run_hamsim(self, building, output):
        subprocess.run([self.hamsim, "run", building, "--output", output, "--quiet"],
                       check=True, cwd=os.path.dirname(building))
        files = {}
        for name in sorted(os.listdir(output)):
            if name.startswith("."):  # the output folder's mark: the building file
                continue
            with open(os.path.join(output, name), encoding="utf-8") as f:
                files[name] = [line for line in f if "weather" not in line
                               and "building file" not in line]
        return files

    def test_a_variant_on_the_converted_weather_runs_as_on_the_epw_file(self):
        weather = os.path.join(self.repo, "examples", "weather")
        for epw, site in (("725650TYCST.epw", ""),
                          ("JPN_Tokyo.Hyakuri.477150_IWEC.epw", ""),
                          ("725650TYCST.epw", "latitude_deg = 45\npressure_kPa = 90\n")):
            with self.subTest(epw=epw, site=site):
                text = self.starter(14, 3).replace(
                    "725650TYCST.epw", epw).replace("[site]\n", "[site]\n" + site)
                alone = os.path.join(self.folder, "alone.toml")
                with open(alone, "w", encoding="utf-8") as f:
                    f.write(text)
                expected = self.run_hamsim(alone, os.path.join(self.folder, "alone"))

                study = tempfile.mkdtemp(dir=self.folder)
                inputs = Inputs(study, self.converter)
                variant = variant_building(tomllib.loads(text), weather,
                                           Variant("v", {}), inputs, "alone.toml")
                inputs.write()
                inputs.close()
                doc = tomllib.loads(variant)
                dat = os.path.splitext(epw)[0] + ".dat"
                self.assertEqual(doc["weather"]["file"], f"../../inputs/{dat}")
                self.assertEqual(os.listdir(os.path.join(study, "inputs")), [dat])
                if site:
                    self.assertEqual((doc["site"]["latitude_deg"],
                                      doc["site"]["pressure_kPa"]), (45, 90))
                folder = os.path.join(study, "variants", "v")
                os.makedirs(folder)
                building = os.path.join(folder, "building.toml")
                with open(building, "w", encoding="utf-8") as f:
                    f.write(variant)
                got = self.run_hamsim(building, os.path.join(folder, "output"))
                self.assertEqual(list(got), list(expected))
                for name, lines in expected.items():
                    self.assertTrue(got[name] == lines, name)

    def test_a_file_the_converter_refuses_is_copied_as_it_is(self):
        # The run on it then says what is wrong with it.
        folder = base_folder()
        study = tempfile.mkdtemp(dir=self.folder)
        inputs = Inputs(study, self.converter)
        text = variant_building(tomllib.loads(BASE), folder, Variant("v", {}), inputs,
                                "base.toml")
        inputs.write()
        inputs.close()
        self.assertEqual(tomllib.loads(text)["weather"]["file"], "../../inputs/site.epw")
        self.assertNotIn("site", tomllib.loads(text))
