"""The study folder: one folder per variant, and study.csv.

    STUDY/inputs/           the weather files the variants read (copied once)
    STUDY/variants/NAME/    building.toml, and output/ (or failed/) of its run
    STUDY/study.csv         a row per variant: name, parameters, figures,
                            status, exit_status, error, run_time_s, worker

study.csv grows a row as each variant finishes (flushed to disk), so a study
that is interrupted keeps every finished row; at the end its rows are put in
the order of the variations table.
"""

import csv
import io
import os
import shutil

from .building import (BUILDING_FILE, VARIANTS, BuildingError, Inputs,
                       results_folder, variant_building)
from .worker import FAILED, FIGURES, OUTPUT

STUDY_FILE = "study.csv"
TAIL = ("status", "exit_status", "error", "run_time_s", "worker")


class StudyError(Exception):
    """The study cannot start: one line for the user."""


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (OSError, UnicodeDecodeError):
        return None


def write_atomically(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


class Plan:
    """What a (re)run of the study does with each variant."""

    def __init__(self):
        self.tasks = []      # variants to run: name, folder, building
        self.kept = {}       # name -> previous row of a finished variant
        self.refused = {}    # name -> error: a variant that cannot be written


def plan_study(variants, base, study_dir, force, previous):
    """Writes the variants' folders and decides which variants run.

    base: (tables, folder of relative names, label). previous: the rows of
    an earlier study.csv by name. A finished variant (status ok, its output
    there, its building file unchanged) is kept unless force. A variant
    whose folder holds another building file than the table now asks for
    stops the study before anything runs, unless force."""
    base_doc, base_dir, base_name = base
    inputs = Inputs(study_dir)
    plan, changed = Plan(), []
    for v in variants:
        try:
            text = variant_building(base_doc, base_dir, v, inputs, base_name)
        except BuildingError as e:
            plan.refused[v.name] = str(e)
            continue
        folder = os.path.join(study_dir, VARIANTS, v.name)
        building = os.path.join(folder, BUILDING_FILE)
        old = read_text(building)
        if old is not None and old != text and not force:
            changed.append(v.name)
            continue
        summary = os.path.join(results_folder(text), "summary.csv")
        row = previous.get(v.name)
        if (not force and old == text and row and row.get("status") == "ok"
                and os.path.isfile(os.path.join(folder, OUTPUT, summary))):
            plan.kept[v.name] = row
            continue
        os.makedirs(folder, exist_ok=True)
        if force:
            for results in (OUTPUT, FAILED):
                shutil.rmtree(os.path.join(folder, results), ignore_errors=True)
        if old != text:
            write_atomically(building, text)
        plan.tasks.append({"name": v.name, "folder": os.path.abspath(folder),
                           "building": BUILDING_FILE, "summary": summary})
    if changed:
        more = f" and {len(changed) - 3} more" if len(changed) > 3 else ""
        raise StudyError(
            f"{os.path.join(study_dir, VARIANTS)}: the folders of "
            f"{', '.join(changed[:3])}{more} hold building files written for "
            "other values than the variations now give; give --force to "
            "write and run them again, or another --out")
    return plan


def read_previous(study_dir):
    path = os.path.join(study_dir, STUDY_FILE)
    try:
        with open(path, newline="", encoding="utf-8") as f:
            return {row["name"]: row for row in csv.DictReader(f) if row.get("name")}
    except (OSError, KeyError, csv.Error, UnicodeDecodeError):
        return {}


def is_figure(column):
    """A building's figure, or a room's (ROOM:FIGURE)."""
    return column.rpartition(":")[2] in FIGURES


class StudyFile:
    """study.csv, written row by row as variants finish."""

    def __init__(self, study_dir, variants):
        self.path = os.path.join(study_dir, STUDY_FILE)
        self.params = list(dict.fromkeys(k for v in variants for k in v.params))
        self.values = {v.name: {k: p.text for k, p in v.params.items()}
                       for v in variants}
        self.order = [v.name for v in variants]
        self.figures = list(FIGURES)
        self.rows = {}

    def header(self):
        return ["name"] + self.params + self.figures + list(TAIL)

    def line(self, row):
        return [row.get(column, "") for column in self.header()]

    def text(self, names):
        out = io.StringIO()
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(self.header())
        writer.writerows(self.line(self.rows[n]) for n in names)
        return out.getvalue()

    def make_row(self, name, fields):
        row = {"name": name}
        row.update(self.values[name])
        row.update(fields)
        return row

    def start(self, kept):
        """Begins the file with the rows of the variants kept from before."""
        for name, old in kept.items():
            fields = {k: v for k, v in old.items()
                      if v is not None and (k in TAIL or is_figure(k))}
            self.add_columns(fields)
            self.rows[name] = self.make_row(name, fields)
        write_atomically(self.path, self.text([n for n in self.order if n in self.rows]))

    def add_columns(self, fields):
        new = [k for k in fields if k not in self.figures and k not in TAIL
               and k not in self.params and k != "name"]
        self.figures.extend(new)
        return bool(new)

    def add(self, record):
        """Adds a finished variant's row: appended, or the whole file written
        again when the row brings new columns (a room's figures)."""
        fields = dict(record.get("figures", {}))
        fields.update({k: record.get(k, "") for k in TAIL})
        name = record["name"]
        self.rows[name] = self.make_row(name, fields)
        if self.add_columns(fields):
            write_atomically(self.path, self.text(list(self.rows)))
            return
        with open(self.path, "a", encoding="utf-8", newline="") as f:
            csv.writer(f, lineterminator="\n").writerow(self.line(self.rows[name]))
            f.flush()
            os.fsync(f.fileno())

    def finish(self):
        """The rows in the order of the variations table."""
        write_atomically(self.path, self.text([n for n in self.order if n in self.rows]))
