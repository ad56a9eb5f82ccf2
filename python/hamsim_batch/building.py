"""The base building file of a study and the building file of each variant.

A variant's building file is the base's tables with the variant's values set
at their key paths, written again as TOML (comments are not kept; the order of
rooms, elements and every other named table is). Weather files are copied
once into the study's `inputs/` folder and named from there, so the study
folder holds everything its variants read.
"""

import copy
import filecmp
import os
import shutil
import subprocess
import tomllib

import tomli_w

from .variations import PATH_KEYS, parse_key_path
from .worker import last_message

BUILDING_FILE = "building.toml"
INPUTS = "inputs"
VARIANTS = "variants"


class BuildingError(Exception):
    """A base that cannot be read, or a key path it does not have."""


def is_case_folder(path):
    return os.path.isdir(path) and os.path.isfile(os.path.join(path, "t.dat"))


def load_base(base, study_dir, hamsim):
    """The base's tables and the folder its relative file names start from.
    A case folder (t.dat and its column files) is first converted into a
    building file, `inputs/base.toml` of the study."""
    if is_case_folder(base):
        inputs = os.path.join(study_dir, INPUTS)
        os.makedirs(inputs, exist_ok=True)
        converted = os.path.join(inputs, "base.toml")
        proc = subprocess.run([hamsim, "convert", base, converted],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, check=False)
        if proc.returncode != 0:
            raise BuildingError(last_message(proc.stderr) or
                                f"{base}: hamsim convert failed "
                                f"(status {proc.returncode})")
        base = converted
    elif os.path.isdir(base):
        raise BuildingError(f"{base}: a folder without t.dat; the base is a "
                            "building file (.toml) or a case folder")
    try:
        with open(base, "rb") as f:
            doc = tomllib.load(f)
    except OSError as e:
        raise BuildingError(f"{base}: cannot read the building file: "
                            f"{e.strerror}") from e
    except tomllib.TOMLDecodeError as e:
        raise BuildingError(f"{base}: not a TOML file: {e}") from e
    return doc, os.path.dirname(os.path.abspath(base))


def describe(node):
    if isinstance(node, dict):
        names = ", ".join(list(node)[:12])
        return f"its keys: {names}" if names else "it is empty"
    if isinstance(node, list):
        return f"it has {len(node)} items"
    return "it is a value"


def set_key(doc, key, value):
    """Sets doc at the key path: every step but the last must exist; the
    last may add a key to an existing table, or replace a list item."""
    steps = parse_key_path(key)
    node, walked = doc, ""
    for i, step in enumerate(steps):
        last = i == len(steps) - 1
        here = f"{walked}[{step}]" if isinstance(step, int) else \
            (f"{walked}.{step}" if walked else step)
        if isinstance(step, int):
            if not isinstance(node, list):
                raise BuildingError(f"{key}: {walked} is not a list ({describe(node)})")
            if step >= len(node):
                raise BuildingError(f"{key}: the base has no {here} "
                                    f"({walked}: {describe(node)})")
        else:
            if not isinstance(node, dict):
                raise BuildingError(f"{key}: {walked} is not a table ({describe(node)})")
            if step not in node and not last:
                raise BuildingError(f"{key}: the base has no {here} "
                                    f"({walked or 'the file'}: {describe(node)})")
        if last:
            old = node[step] if isinstance(step, int) or step in node else None
            if isinstance(old, (dict, list)) and not isinstance(value, type(old)):
                raise BuildingError(f"{key}: the base holds a "
                                    f"{'table' if isinstance(old, dict) else 'list'} "
                                    "here, not a single value")
            node[step] = value
        else:
            node = node[step]
        walked = here


def get_key(doc, key):
    node = doc
    for step in parse_key_path(key):
        try:
            node = node[step]
        except (KeyError, IndexError, TypeError):
            return None
    return node


class Inputs:
    """The study's copies of the files the variants name (weather)."""

    def __init__(self, study_dir):
        self.folder = os.path.join(study_dir, INPUTS)
        self.copies = {}  # source path -> name in inputs/

    def add(self, source):
        source = os.path.abspath(source)
        if source in self.copies:
            return self.copies[source]
        if not os.path.isfile(source):
            raise BuildingError(f"{source}: no such file")
        os.makedirs(self.folder, exist_ok=True)
        stem, ext = os.path.splitext(os.path.basename(source))
        n = 1
        while True:
            name = f"{stem}{ext}" if n == 1 else f"{stem}-{n}{ext}"
            target = os.path.join(self.folder, name)
            if not os.path.exists(target):
                shutil.copyfile(source, target)
                break
            if filecmp.cmp(source, target, shallow=False):
                break
            n += 1
        self.copies[source] = name
        return name


def results_folder(text):
    """Where in its output folder a run of the building file writes its
    results: the folder of output.result_file."""
    output = tomllib.loads(text).get("output", {})
    return os.path.dirname(output.get("result_file", "result.txt"))


def variant_building(base_doc, base_dir, variant, inputs, base_name):
    """The text of a variant's building file."""
    doc = copy.deepcopy(base_doc)
    for key, value in variant.params.items():
        v = value.value
        old = get_key(doc, key)
        if isinstance(old, str) and not isinstance(v, str):
            v = value.text  # a name written without quotes, e.g. a number
        set_key(doc, key, v)
    # File names: the base's from the base's folder, a variant's from its
    # table's; each then read from the study's inputs/.
    for key in PATH_KEYS:
        name = get_key(doc, key)
        if not isinstance(name, str):
            continue
        given = variant.params.get(key)
        start = given.base_dir if given else base_dir
        path = name if os.path.isabs(name) else os.path.join(start, name)
        set_key(doc, key, f"../../{INPUTS}/{inputs.add(path)}")
    lines = [f"# Variant {variant.name} of {base_name}, written by hamsim-batch."]
    lines += [f"# {key} = {value.text}" for key, value in variant.params.items()]
    return "\n".join(lines) + "\n\n" + tomli_w.dumps(doc)
