"""The study folder: one folder per variant, and study.csv.

    STUDY/inputs/           the weather files the variants read (copied once)
    STUDY/variants/NAME/    building.toml, and output/ (or failed/) of its run
    STUDY/study.csv         a row per variant: name, parameters, figures
                            (of the summary, then of the input report),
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
from .worker import FAILED, FIGURES, INPUT_FIGURES, OUTPUT, U_VALUE

STUDY_FILE = "study.csv"
TAIL = ("status", "exit_status", "error", "run_time_s", "worker")


class StudyError(Exception):
    """The study cannot start: one line for the user."""


class PlanRefused(StudyError):
    """Faults of the plan, found before anything is written: one line each."""

    def __init__(self, faults):
        super().__init__("\n".join(faults))
        self.faults = faults


def cannot(e, what):
    """An OSError as the study's one line: the path, what could not be done
    and the system's reason."""
    path = e.filename if e.filename is not None else "hamsim-batch"
    return StudyError(f"{path}: cannot {what}: {e.strerror or e}")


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


def listed(names):
    more = f" and {len(names) - 3} more" if len(names) > 3 else ""
    return f"{', '.join(names[:3])}{more}"


class Plan:
    """What a (re)run of the study does with each variant."""

    def __init__(self, study_dir, converter=None):
        self.inputs = Inputs(study_dir, converter)
        self.tasks = []      # variants to run: name, folder, building
        self.kept = {}       # name -> previous row of a finished variant
        self.buildings = []  # (building file, its text or None: unchanged)
        self.force = False

    def write(self):
        """Copies the inputs and writes the folders of the variants to run."""
        try:
            try:
                self.inputs.write()
            finally:
                self.inputs.close()
            for building, text in self.buildings:
                folder = os.path.dirname(building)
                os.makedirs(folder, exist_ok=True)
                if self.force:
                    for results in (OUTPUT, FAILED):
                        shutil.rmtree(os.path.join(folder, results), ignore_errors=True)
                if text is not None:
                    write_atomically(building, text)
        except OSError as e:
            raise cannot(e, "write the study's folders") from e


def plan_study(variants, base, study_dir, force, previous, check=None,
               converter=None):
    """Plans the study and writes nothing: every variant's building file,
    the files it names, and which variants run. Raises PlanRefused with a
    line per fault: a key path the base does not have, a file that is not
    there, a building file hamsim check refuses (check: texts, inputs ->
    variant name -> line), a variant whose folder holds another building
    file than the variations now give (unless force).

    base: (tables, folder of relative names, label). previous: the rows of
    an earlier study.csv by name. A finished variant (status ok, its output
    there, its building file unchanged) is kept unless force. converter:
    epw2weather, to convert each EPW file once for all the variants."""
    base_doc, base_dir, base_name = base
    plan = Plan(study_dir, converter)
    plan.force = force
    faults, texts, changed = {}, {}, []
    # The output table cannot be varied: every variant writes where the
    # base does.
    results = results_folder(base_doc)
    for v in variants:
        try:
            texts[v.name] = variant_building(base_doc, base_dir, v, plan.inputs,
                                             base_name)
        except BuildingError as e:
            faults.setdefault(str(e), []).append(v.name)
    if check is not None and texts:
        for name, line in check(texts, plan.inputs).items():
            faults.setdefault(line, []).append(name)
    for name, text in texts.items():
        folder = os.path.join(study_dir, VARIANTS, name)
        building = os.path.join(folder, BUILDING_FILE)
        old = read_text(building)
        if old is not None and old != text and not force:
            changed.append(name)
            continue
        summary = os.path.join(results, "summary.csv")
        row = previous.get(name)
        if (not force and old == text and row and row.get("status") == "ok"
                and os.path.isfile(os.path.join(folder, OUTPUT, summary))):
            plan.kept[name] = row
            continue
        plan.buildings.append((building, text if old != text else None))
        plan.tasks.append({"name": name, "folder": os.path.abspath(folder),
                           "building": BUILDING_FILE, "summary": summary})
    lines = [f"variant{'s' if len(names) > 1 else ''} {listed(names)}: {fault}"
             for fault, names in faults.items()]
    if changed:
        lines.append(
            f"{os.path.join(study_dir, VARIANTS)}: the folders of "
            f"{listed(changed)} hold building files written for "
            "other values than the variations now give; give --force to "
            "write and run them again, or another --out")
    if lines:
        plan.inputs.close()
        raise PlanRefused(lines)
    return plan


def read_previous(study_dir):
    path = os.path.join(study_dir, STUDY_FILE)
    try:
        with open(path, newline="", encoding="utf-8") as f:
            return {row["name"]: row for row in csv.DictReader(f) if row.get("name")}
    except (OSError, KeyError, csv.Error, UnicodeDecodeError):
        return {}


def is_figure(column):
    """A building's figure, or a room's (ROOM:FIGURE), or a construction's
    U-value."""
    return (column.rpartition(":")[2] in FIGURES + INPUT_FIGURES
            or column.startswith(U_VALUE))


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

    def write(self, names):
        try:
            write_atomically(self.path, self.text(names))
        except OSError as e:
            raise cannot(e, f"write {STUDY_FILE}") from e

    def start(self, kept):
        """Begins the file with the rows of the variants kept from before."""
        for name, old in kept.items():
            fields = {k: v for k, v in old.items()
                      if v is not None and (k in TAIL or is_figure(k))}
            self.add_columns(fields)
            self.rows[name] = self.make_row(name, fields)
        self.write([n for n in self.order if n in self.rows])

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
            self.write(list(self.rows))
            return
        try:
            with open(self.path, "a", encoding="utf-8", newline="") as f:
                csv.writer(f, lineterminator="\n").writerow(self.line(self.rows[name]))
                f.flush()
                os.fsync(f.fileno())
        except OSError as e:
            raise cannot(e, f"write {STUDY_FILE}") from e

    def finish(self):
        """The rows in the order of the variations table."""
        self.write([n for n in self.order if n in self.rows])
