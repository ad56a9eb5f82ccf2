"""Tests of the variations table and grids. Run: /usr/bin/python3 -m
unittest discover -s python/hamsim_batch -t python"""

import os
import tempfile
import unittest

from hamsim_batch.variations import (VariationError, expand, parse_grid,
                                     parse_key_path, read_table, split_values)


def table(text):
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "variations.csv")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class KeyPathTest(unittest.TestCase):
    def test_names_and_list_items(self):
        cases = {
            "run.days": ["run", "days"],
            "constructions.wall.layers[1].thickness_m":
                ["constructions", "wall", "layers", 1, "thickness_m"],
            "elements.window-1.corners_m[1][2]":
                ["elements", "window-1", "corners_m", 1, 2],
        }
        for path, steps in cases.items():
            self.assertEqual(parse_key_path(path), steps, path)
        for bad in ("", "run..days", "layers[x]", "a b", "[1]", "run.days[-1]"):
            self.assertIsNone(parse_key_path(bad), bad)


class TableTest(unittest.TestCase):
    def test_values_are_toml_or_text_and_empty_cells_keep_the_base(self):
        path = table("name,run.days,weather.file,elements.w.corners_m,run.moisture_model\n"
                     "a,30,weather/x.epw,\"[[0, 0, 0], [1, 0, 1.5]]\",\"\"\"none\"\"\"\n"
                     "\n"
                     "b,0.5,,,\n")
        a, b = read_table(path)
        self.assertEqual(a.name, "a")
        self.assertEqual(a.params["run.days"].value, 30)
        self.assertEqual(a.params["weather.file"].value, "weather/x.epw")
        self.assertEqual(a.params["weather.file"].base_dir, os.path.dirname(path))
        self.assertEqual(a.params["elements.w.corners_m"].value,
                         [[0, 0, 0], [1, 0, 1.5]])
        self.assertEqual(a.params["run.moisture_model"].value, "none")
        self.assertEqual(b.params["run.days"].value, 0.5)
        self.assertEqual(list(b.params), ["run.days"])

    def test_faults_name_the_line(self):
        cases = [
            ("variant,run.days\na,1\n", ":1: the first column is 'variant'"),
            ("name,run days\na,1\n", ":1: column 2: 'run days' is not a key path"),
            ("name,run.days,run.days\na,1,2\n", ":1: column 3: 'run.days' is already"),
            ("name,run.days\na,1\n\na,2\n", ":4: variant name 'a' is already the name of line 2"),
            ("name,run.days\n../x,1\n", ":2: variant name '../x'"),
            ("name,run.days\n,1\n", ":2: variant name ''"),
            ("name,run.days\na,1,2\n", ":2: 3 cells in a table of 2 columns"),
            ("\n\n", "the variations table is empty"),
            ("name,output.result_file\na,../../../../base.toml\n",
             ":1: column 2: output.result_file: a variation may not set the [output] table"),
            ("name,run.days,output\na,1,\n", ":1: column 3: output: a variation may not set"),
        ]
        for text, message in cases:
            with self.assertRaises(VariationError, msg=text) as caught:
                read_table(table(text))
            self.assertIn(message, str(caught.exception))


class GridTest(unittest.TestCase):
    def test_values_split_outside_brackets_and_quotes(self):
        self.assertEqual(split_values('1,[2, 3],"a,b",x'), ["1", "[2, 3]", '"a,b"', "x"])
        key, values = parse_grid("constructions.wall.layers[1].thickness_m=0.05, 0.1")
        self.assertEqual(key, "constructions.wall.layers[1].thickness_m")
        self.assertEqual([v.value for v in values], [0.05, 0.1])
        for bad in ("run.days", "run.days=", "run.days=1,,2", "run days=1",
                    "output.result_file=a.txt,../../base.toml"):
            with self.assertRaises(VariationError, msg=bad):
                parse_grid(bad)

    def test_every_row_with_every_combination(self):
        path = table("name,run.days\nshort,10\nlong,20\n")
        grids = [parse_grid("constructions.wall.layers[1].thickness_m=0.05,0.1"),
                 parse_grid("weather.file=../weather/Denver.epw,tokyo.epw")]
        variants = expand(read_table(path), grids)
        self.assertEqual([v.name for v in variants], [
            "short_0.05_Denver", "short_0.05_tokyo", "short_0.1_Denver",
            "short_0.1_tokyo", "long_0.05_Denver", "long_0.05_tokyo",
            "long_0.1_Denver", "long_0.1_tokyo"])
        self.assertEqual(variants[5].params["run.days"].value, 20)
        self.assertEqual(variants[5].params["weather.file"].value, "tokyo.epw")
        self.assertEqual(variants[5].params["weather.file"].base_dir, os.getcwd())

    def test_grid_alone_the_base_alone_and_clashing_names(self):
        self.assertEqual([v.name for v in expand(None, [])], ["base"])
        variants = expand(None, [parse_grid("a.b=x y,x-y,1")])
        self.assertEqual([v.name for v in variants], ["x-y", "x-y-2", "1"])
        with self.assertRaises(VariationError):
            expand(read_table(table("name,run.days\na,1\n")), [parse_grid("run.days=2")])


if __name__ == "__main__":
    unittest.main()
