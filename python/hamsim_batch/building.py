"""The base building file of a study and the building file of each variant.

A variant's building file is the base's tables with the variant's values set
at their key paths, written again as TOML (comments are not kept; the order of
rooms, elements and every other named table is). Weather files are copied
once into the study's `inputs/` folder and named from there, so the study
folder holds everything its variants read. An EPW file is converted there
once, by `epw2weather`, into the program's own weather format, and the
variants name the converted file with the site's facts the EPW file would
have given (its latitude, longitude, time zone and mean station pressure):
a run then reads the weather instead of converting it again, to the same
results.
"""

import concurrent.futures
import copy
import filecmp
import fractions
import os
import re
import struct
import shutil
import subprocess
import tempfile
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


def convert_case(case, target, hamsim):
    """Converts a case folder into the building file target (.toml), whole
    or not at all."""
    folder = os.path.dirname(target)
    os.makedirs(folder, exist_ok=True)
    fd, partial = tempfile.mkstemp(prefix=".convert-", suffix=".toml", dir=folder)
    os.close(fd)
    try:
        # The temporary is this study's own: hamsim may replace it.
        proc = subprocess.run([hamsim, "convert", case, partial, "--force"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, errors="replace", check=False)
        if proc.returncode != 0:
            raise BuildingError(last_message(proc.stderr) or
                                f"{case}: hamsim convert failed "
                                f"(status {proc.returncode})")
        os.replace(partial, target)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def load_base(base, scratch, hamsim):
    """The base's tables and the folder its relative file names start from.
    A case folder (t.dat and its column files) is first converted into a
    building file in the folder scratch."""
    if is_case_folder(base):
        converted = os.path.join(scratch, "base.toml")
        convert_case(base, converted, hamsim)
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


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def nearest_float32(text):
    """The single-precision number nearest the decimal text (as strtof
    reads it), ties to even."""
    exact = fractions.Fraction(text)
    near = float32(float(exact))
    bits = struct.unpack("<I", struct.pack("<f", near))[0]
    candidates = [near] + [struct.unpack("<f", struct.pack("<I", b))[0]
                           for b in (bits - 1, bits + 1) if 0 <= b < 0x7F800000]
    return min(candidates, key=lambda c: (abs(fractions.Fraction(c) - exact),
                                          struct.unpack("<I", struct.pack("<f", c))[0] & 1))


def convert_epw(epw, target, converter):
    """Converts an EPW file with epw2weather into target and returns the
    site keys a building file naming target needs to run as on the EPW
    file: its latitude, longitude and time zone as the file writes them,
    and the mean station pressure as the converter prints it. None when
    the file cannot be taken this way (a conversion that fails, a header
    not understood, a pressure a building file cannot give exactly); the
    run then converts the EPW file itself, which says what is wrong."""
    try:
        with open(epw, encoding="latin-1") as f:
            fields = f.readline().strip().split(",")
        proc = subprocess.run([converter, epw, target], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, errors="replace",
                              check=False)
    except OSError:
        return None
    pressure = re.search(r"Pressure\s+([0-9.]+)", proc.stdout)
    if proc.returncode != 0 or not pressure or len(fields) < 9 or fields[0] != "LOCATION":
        return None
    try:
        site = {"latitude_deg": float(fields[6]), "longitude_deg": float(fields[7]),
                "time_zone_h": float(fields[8]),
                "pressure_kPa": float(pressure.group(1))}
    except ValueError:
        return None
    # The run reads the EPW file's pressure as single precision from the
    # printed text, and a building file's through a double: taken only when
    # both give the same number.
    if float32(site["pressure_kPa"]) != nearest_float32(pressure.group(1)):
        return None
    return site


class Inputs:
    """The study's copies of the files the variants name (weather): named
    while the study is planned, copied into inputs/ when it is written.
    With a converter (epw2weather), an EPW file is converted once while the
    study is planned, and inputs/ holds the converted weather."""

    def __init__(self, study_dir, converter=None):
        self.folder = os.path.join(study_dir, INPUTS)
        self.names = {}    # source path -> name in inputs/
        self.sources = {}  # name in inputs/ -> source path
        self.sites = {}    # name in inputs/ -> site keys of a converted EPW file
        self.converter = converter
        self.scratch = None

    def converted(self, source):
        """The EPW file source converted into a scratch folder that lives as
        long as these inputs, and its site keys; or (source, None)."""
        if self.converter is None or not source.lower().endswith(".epw"):
            return source, None
        if self.scratch is None:
            self.scratch = tempfile.TemporaryDirectory(prefix="hamsim-batch-weather-")
        stem = os.path.splitext(os.path.basename(source))[0]
        target = os.path.join(self.scratch.name, f"{len(self.names)}", stem + ".dat")
        os.makedirs(os.path.dirname(target))
        site = convert_epw(source, target, self.converter)
        return (target, site) if site is not None else (source, None)

    def add(self, source):
        """The name inputs/ gives the file: its own, or a numbered one when
        inputs/ holds another file of that name."""
        source = os.path.abspath(source)
        if source in self.names:
            return self.names[source]
        original = source
        source, site = self.converted(source)
        stem, ext = os.path.splitext(os.path.basename(source))
        n = 1
        while True:
            name = f"{stem}{ext}" if n == 1 else f"{stem}-{n}{ext}"
            held = self.sources.get(name, os.path.join(self.folder, name))
            if (name not in self.sources and not os.path.exists(held)) or \
                    filecmp.cmp(source, held, shallow=False):
                break
            n += 1
        self.names[original] = name
        self.sources.setdefault(name, source)
        if site is not None:
            self.sites[name] = site
        return name

    def write(self):
        """Copies each file inputs/ does not hold yet, whole or not at all."""
        for name, source in self.sources.items():
            target = os.path.join(self.folder, name)
            if os.path.exists(target):
                continue
            os.makedirs(self.folder, exist_ok=True)
            shutil.copyfile(source, target + ".tmp")
            os.replace(target + ".tmp", target)

    def close(self):
        """Removes the converted weather once inputs/ holds it (or the study
        does not start)."""
        if self.scratch is not None:
            self.scratch.cleanup()
            self.scratch = None


def results_folder(doc):
    """Where in its output folder a run of the building file (its tables)
    writes its results: the folder of output.result_file."""
    output = doc.get("output", {})
    return os.path.dirname(output.get("result_file", "result.txt"))


def site_of_converted(doc, site):
    """The site keys of an EPW file the variant now reads converted, where
    the building gives none of its own (its own take precedence, as over
    the EPW file's)."""
    table = doc.setdefault("site", {})
    given = {"latitude_deg": ("latitude_deg",),
             "longitude_deg": ("longitude_deg",),
             "time_zone_h": ("time_zone_h", "clock_meridian_deg"),
             "pressure_kPa": ("pressure_kPa", "elevation_m")}
    for key, keys in given.items():
        if not any(k in table for k in keys):
            table[key] = site[key]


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
        path = os.path.normpath(os.path.join(start, name))
        whose = "" if given else " (the base's)"
        if not os.path.isfile(path):
            raise BuildingError(f'{key} = "{name}"{whose}: no such file {path}')
        try:
            held = inputs.add(path)
        except OSError as e:
            raise BuildingError(f'{key} = "{name}"{whose}: cannot read '
                                f"{e.filename}: {e.strerror}") from e
        set_key(doc, key, f"../../{INPUTS}/{held}")
        if held in inputs.sites:
            site_of_converted(doc, inputs.sites[held])
    lines = [f"# Variant {variant.name} of {base_name}, written by hamsim-batch."]
    lines += [f"# {key} = {value.text}" for key, value in variant.params.items()]
    return "\n".join(lines) + "\n\n" + tomli_w.dumps(doc)


def check_buildings(texts, inputs, hamsim):
    """hamsim check of each variant's building file (texts: variant name ->
    text), before the study writes any: each file is written into a scratch
    folder laid out as the study is (variants/NAME/building.toml, the files
    of inputs/ linked), so that it names its weather as its run will.
    Returns variant name -> the program's line for each one it refuses."""
    def check(folder):
        try:
            proc = subprocess.run([hamsim, "check", BUILDING_FILE], cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True, errors="replace", check=False)
        except OSError as e:
            return f"{hamsim}: cannot run hamsim check: {e.strerror}"
        if proc.returncode == 0:
            return None
        return last_message(proc.stderr) or (
            f"hamsim check ended by signal {-proc.returncode}" if proc.returncode < 0
            else f"hamsim check stopped with status {proc.returncode}")

    with tempfile.TemporaryDirectory(prefix="hamsim-batch-check-") as scratch:
        os.makedirs(os.path.join(scratch, INPUTS))
        for name, source in inputs.sources.items():
            os.symlink(source, os.path.join(scratch, INPUTS, name))
        folders = {}
        for name, text in texts.items():
            folders[name] = os.path.join(scratch, VARIANTS, name)
            os.makedirs(folders[name])
            with open(os.path.join(folders[name], BUILDING_FILE), "w",
                      encoding="utf-8") as f:
                f.write(text)
        pool = concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 1)
        try:
            lines = dict(zip(folders, pool.map(check, folders.values())))
        finally:
            pool.shutdown(cancel_futures=True)
    return {name: line for name, line in lines.items() if line}
