"""The variants of a study: a table (CSV) and grids expanded into one list.

A variant is a name and, per key path of the building file, the value to set.
Values are read as TOML values (0.05, 2, "text", [1, 2]); a cell that is not
a TOML value is taken as text, so a file name needs no quotes. An empty cell
leaves the base building's value as it is.
"""

import csv
import itertools
import os
import re
import tomllib

NAME_PATTERN = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]{0,99}$")
SEGMENT_PATTERN = re.compile(r"([A-Za-z0-9_-]+)((?:\[\d+\])*)$")

# Keys whose values name files: a relative name is taken from the folder of
# the table that gives it (a grid: the current folder).
PATH_KEYS = ("weather.file",)

# Tables a variation may not set: where a variant's run writes is the
# study's (variants/NAME/output/), not the variant's.
FIXED_TABLES = ("output",)


class VariationError(Exception):
    """A fault in the variations table or a grid: one line for the user."""


class Value:
    """A parameter's value as written (for study.csv) and as TOML reads it."""

    def __init__(self, text, value, base_dir):
        self.text = text
        self.value = value
        self.base_dir = base_dir  # the folder relative file names start from

    def __eq__(self, other):
        return (self.text, self.value) == (other.text, other.value)

    def __repr__(self):
        return f"Value({self.text!r})"


class Variant:
    def __init__(self, name, params):
        self.name = name
        self.params = params  # {key path: Value}, in the table's column order

    def __repr__(self):
        return f"Variant({self.name!r}, {self.params!r})"


def parse_key_path(path):
    """'constructions.wall.layers[1].thickness_m' -> ['constructions',
    'wall', 'layers', 1, 'thickness_m']; None when it is not a key path."""
    steps = []
    for segment in path.split("."):
        match = SEGMENT_PATTERN.match(segment)
        if not match:
            return None
        steps.append(match.group(1))
        steps.extend(int(i) for i in re.findall(r"\[(\d+)\]", match.group(2)))
    return steps


def parse_value(text, base_dir):
    """A cell or grid value: a TOML value when it reads as one, else text."""
    text = text.strip()
    try:
        value = tomllib.loads("v = " + text)["v"]
    except tomllib.TOMLDecodeError:
        value = text
    return Value(text, value, base_dir)


def split_values(text):
    """Splits 'V1,V2,...' at the commas outside brackets and quotes."""
    values, depth, quote, start = [], 0, None, 0
    for i, c in enumerate(text):
        if quote:
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c in "[{":
            depth += 1
        elif c in "]}":
            depth -= 1
        elif c == "," and depth == 0:
            values.append(text[start:i])
            start = i + 1
    values.append(text[start:])
    return values


def check_key(key, where):
    steps = parse_key_path(key)
    if steps is None:
        raise VariationError(
            f"{where}: {key!r} is not a key path of a building file "
            "(names joined by '.', list items as [N], e.g. "
            "constructions.wall.layers[1].thickness_m)")
    if steps[0] in FIXED_TABLES:
        raise VariationError(
            f"{where}: {key}: a variation may not set the [{steps[0]}] "
            "table; the study writes each variant's results into its own "
            "folder, variants/NAME/output/")


def check_name(name, where):
    if not NAME_PATTERN.match(name):
        raise VariationError(
            f"{where}: variant name {name!r}: a name is 1 to 100 letters, "
            "digits, '.', '_' or '-', starting with a letter or digit (it "
            "names the variant's folder)")


def read_table(path):
    """The variants of a CSV table: a 'name' column, then one column per
    key path. Blank lines are skipped."""
    base_dir = os.path.dirname(os.path.abspath(path))
    try:
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
    except OSError as e:
        raise VariationError(f"{path}: cannot read the variations table: "
                             f"{e.strerror}") from e
    except UnicodeDecodeError as e:
        raise VariationError(f"{path}: not UTF-8 text") from e
    numbered = [(n, row) for n, row in enumerate(rows, 1)
                if any(cell.strip() for cell in row)]
    if not numbered:
        raise VariationError(f"{path}: the variations table is empty; its "
                             "first line names the columns: name, then key paths")
    line, header = numbered[0]
    header = [cell.strip() for cell in header]
    if header[0] != "name":
        raise VariationError(
            f"{path}:{line}: the first column is {header[0]!r}; it must be "
            "'name', the variant's name")
    keys = header[1:]
    for column, key in enumerate(keys, 2):
        check_key(key, f"{path}:{line}: column {column}")
        if keys.index(key) != column - 2:
            raise VariationError(f"{path}:{line}: column {column}: {key!r} "
                                 "is already a column")
    variants = []
    for line, row in numbered[1:]:
        if len(row) > len(header):
            raise VariationError(
                f"{path}:{line}: {len(row)} cells in a table of "
                f"{len(header)} columns")
        row = row + [""] * (len(header) - len(row))
        name = row[0].strip()
        check_name(name, f"{path}:{line}")
        params = {key: parse_value(cell, base_dir)
                  for key, cell in zip(keys, row[1:]) if cell.strip()}
        variants.append((line, Variant(name, params)))
    return unique(variants, path)


def unique(numbered_variants, where):
    seen = {}
    for line, v in numbered_variants:
        if v.name in seen:
            raise VariationError(
                f"{where}:{line}: variant name {v.name!r} is already the "
                f"name of line {seen[v.name]}")
        seen[v.name] = line
    return [v for _, v in numbered_variants]


def parse_grid(option):
    """'KEY=V1,V2,...' -> (KEY, [Value, ...]); values relative to here."""
    key, sep, text = option.partition("=")
    key = key.strip()
    if not sep or not text.strip():
        raise VariationError(f"--grid {option!r}: write KEY=V1,V2,...")
    check_key(key, f"--grid {option!r}")
    values = [parse_value(v, os.getcwd()) for v in split_values(text)]
    if any(not v.text for v in values):
        raise VariationError(f"--grid {option!r}: an empty value")
    return key, values


def grid_label(value):
    """A short folder-safe label of a value: a file's stem, or the text."""
    text = value.text.strip("\"'")
    if isinstance(value.value, str) and ("/" in text or "." in text):
        text = os.path.splitext(os.path.basename(text))[0]
    return re.sub(r"[^A-Za-z0-9.-]+", "-", text).strip("-.") or "v"


def expand(table, grids):
    """The study's variants: each row of the table (or the base alone) with
    each combination of the grids' values. A combination's name is the
    row's name and the values' labels, joined by '_'."""
    for key, _ in grids:
        if any(key in v.params for v in table or []):
            raise VariationError(f"--grid {key}: the table has a column "
                                 "of this key already")
    keys = [key for key, _ in grids]
    if len(set(keys)) != len(keys):
        raise VariationError("--grid: a key is given twice")
    rows = table if table is not None else [Variant("", {})]
    variants = []
    for row in rows:
        for combo in itertools.product(*(values for _, values in grids)):
            labels = ([row.name] if row.name else []) + [grid_label(v) for v in combo]
            name = "_".join(labels)[:100] or "base"
            params = dict(row.params)
            params.update(zip(keys, combo))
            variants.append(Variant(name, params))
    taken = set()
    for v in variants:
        name, n = v.name, 1
        while name in taken:
            n += 1
            name = f"{v.name}-{n}"
        v.name = name
        taken.add(name)
    return variants
