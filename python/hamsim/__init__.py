"""hamsim from Python: check a building, run it, and look at its results.

    import hamsim
    report = hamsim.check("examples/starter.toml")
    result = hamsim.run("examples/starter.toml")
    result.summary["heating_kWh"]            # the building's year, kWh
    result.room("living").air_temperature_C  # a NumPy array, one value a record

A building is a building file's path, a case folder's path (t.dat and its
column files), the text of a building file (a string with a line end), or
a dict with the building file's structure. The run is the program's own, in
this process; docs/python.md describes every function and attribute.
"""

import dataclasses
import numbers
import os
import tomllib
import warnings

import numpy

from . import _core

__all__ = [
    "check", "run", "Report", "Construction", "Room", "RunFacts", "Result",
    "RoomRecords", "Summary", "Error", "InputError", "SimulationError",
    "InputWarning", "ROOM_FIELDS", "RECORD_FIELDS",
]


class Error(Exception):
    """A building hamsim could not check or run. The message is the
    program's own, as `hamsim check` or `hamsim run` would write it
    (without its "hamsim: " prefix); `messages` holds what the program wrote
    to its console on the way."""

    def __init__(self, message, messages=()):
        super().__init__(message)
        self.messages = list(messages)


class InputError(Error):
    """The building's input is refused: a file that cannot be read, a key or
    value the building file does not allow, geometry that does not hold
    together."""


class SimulationError(Error):
    """The run stopped once its days had begun: a numerical failure, weather
    that ends before the run, or an output that could not be written."""


class InputWarning(UserWarning):
    """A value hamsim takes but warns of ("hamsim: WARNING: ..." on the
    command line)."""


# The values each room reports for each record (the columns of
# rooms-hourly.csv, and the humidity ratio of the result file), as the
# attributes of `Result` (records x rooms) and `RoomRecords` (records).
ROOM_FIELDS = (
    "air_temperature_C", "relative_humidity_pct", "humidity_ratio_g_kg",
    "sensible_load_W", "latent_load_W", "conditioned", "heating_setpoint_C",
    "cooling_setpoint_C", "pmv", "ppd_pct", "mean_radiant_temperature_C",
    "operative_temperature_C", "convection_exterior_walls_W",
    "convection_roof_W", "convection_floor_W", "convection_windows_W",
    "convection_interior_W", "outdoor_air_W", "other_room_air_W",
    "internal_gain_to_air_W", "stored_heat_change_W",
    "radiant_gain_to_surfaces_W", "solar_absorbed_at_surfaces_W",
)

# The values of each record as a whole: its date and time, and the outdoor
# air.
RECORD_FIELDS = (
    "month", "day", "hour", "step", "outdoor_temperature_C",
    "outdoor_relative_humidity_pct", "outdoor_humidity_ratio_g_kg",
)


def _plain(value):
    """A dict's values as tomli_w writes them: NumPy numbers as Python's,
    tuples as lists, paths as text."""
    if isinstance(value, dict):
        return {str(k): _plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple, numpy.ndarray)):
        return [_plain(v) for v in value]
    if isinstance(value, (bool, numpy.bool_)):
        return bool(value)
    if isinstance(value, numbers.Integral):
        return int(value)
    if isinstance(value, numbers.Real):
        return float(value)
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    return value


def building_text(building):
    """The text of the building file a dict describes (tomli_w)."""
    import tomli_w  # only dicts need it
    return tomli_w.dumps(_plain(building))


def _source(building):
    """(kind, path, text) of a building for hamsim._core."""
    if isinstance(building, dict):
        return "text", "<dict>", building_text(building)
    if isinstance(building, str) and "\n" in building:
        return "text", "<string>", building
    if isinstance(building, (str, os.PathLike)):
        path = os.fspath(building)
        return ("case" if os.path.isdir(path) else "file"), path, ""
    raise TypeError("a building is a path (building file or case folder), "
                    "the text of a building file, or a dict; not "
                    + type(building).__name__)


def _answer(out):
    """Warns of what the program warned of; raises what stopped it."""
    for line in out["warnings"]:
        warnings.warn(line, InputWarning, stacklevel=3)
    if "error" in out:
        kind = InputError if out["error"] == "input" else SimulationError
        raise kind(out["message"], out["messages"])
    return out


@dataclasses.dataclass(frozen=True)
class RunFacts:
    """The run as the building sets it."""
    days: int             # simulated days, the warm-up among them
    warm_up_days: int     # days before the output period
    start_month: int      # the first simulated day
    start_day: int
    time_step_s: float    # s
    steps_per_hour: int   # records an hour
    year: int             # the calendar of the sun
    moisture: bool        # whether the room air's moisture is computed


@dataclasses.dataclass(frozen=True)
class Construction:
    """A construction as the input report gives it."""
    name: str             # its name in the building file; "construction N" in a case
    number: int           # its number in the run (the input report's)
    glazing: bool
    layers: int
    u_value_W_m2K: float  # thermal transmittance, W/(m2 K)
    inside_coefficient_W_m2K: float   # surface coefficients used for it
    outside_coefficient_W_m2K: float
    heat_capacity_kJ_m2K: float       # areal heat capacity, kJ/(m2 K)


@dataclasses.dataclass(frozen=True)
class Room:
    """A room as the input report gives it."""
    name: str
    number: int
    volume_m3: float          # m3
    floor_area_m2: float      # its elements on the floor face, m2 (input report)
    box_floor_area_m2: float  # the plan of its box, m2 (summaries)


def _construction_name(key_path, number):
    """"wall" of "constructions.wall.layers" ("constructions."a b".layers")."""
    prefix, suffix = "constructions.", ".layers"
    if not (key_path.startswith(prefix) and key_path.endswith(suffix)):
        return f"construction {number}"
    key = key_path[len(prefix):-len(suffix)]
    return next(iter(tomllib.loads(f"{key} = 0"))) if key.startswith('"') else key


def _by_name(items, name, what):
    for item in items:
        if item.name == name or item.number == name:
            return item
    raise KeyError(f"no {what} {name!r}; there are: "
                   + ", ".join(item.name for item in items))


class Report:
    """What `hamsim check` tells of a building, without running it."""

    def __init__(self, out):
        self.text = out["text"]  # the input report, as input-report.txt holds it
        self.run = RunFacts(**out["run"])
        self.constructions = [
            Construction(name=_construction_name(c.pop("key_path"), c["number"]), **c)
            for c in out["constructions"]]
        self.rooms = [Room(**r) for r in out["rooms"]]
        self.warnings = list(out["warnings"])
        self.messages = list(out["messages"])

    def construction(self, name):
        """The construction of this name (or number)."""
        return _by_name(self.constructions, name, "construction")

    def room(self, name):
        """The room of this name (or number)."""
        return _by_name(self.rooms, name, "room")

    def __str__(self):
        return self.text

    def __repr__(self):
        return (f"<hamsim.Report: {len(self.constructions)} constructions, "
                f"{len(self.rooms)} rooms>")


def check(building):
    """Reads and checks the building as `hamsim check` does and returns its
    input report; runs nothing and writes nothing. Raises InputError."""
    return Report(_answer(_core.check(*_source(building))))


class RoomRecords:
    """One room's values of every record: each of ROOM_FIELDS a NumPy array
    of one value a record (views of the Result's arrays)."""

    def __init__(self, result, index):
        self.name = result.rooms[index]
        self.number = index + 1
        for field in ROOM_FIELDS:
            setattr(self, field, getattr(result, field)[:, index])

    def __repr__(self):
        return f"<hamsim.RoomRecords {self.name!r}>"


def _cell(column, text):
    if column in ("room", "peak_heating_date", "peak_cooling_date"):
        return text or None
    if column == "period":
        return text if text == "all" else int(text)
    if text == "":
        return None
    if column == "room_number" or column.endswith("_hour"):
        return int(text)
    return float(text)


class Summary:
    """The run's summaries, those of summary.csv and summary.txt: per room
    and for the building, over the output period and month by month."""

    def __init__(self, out, rooms):
        import csv
        import io
        self.csv = out["csv"]    # summary.csv as hamsim run writes it
        self.text = out["text"]  # summary.txt
        self.rooms = list(rooms)
        self.rows = [{k: _cell(k, v) for k, v in row.items()}
                     for row in csv.DictReader(io.StringIO(self.csv))]

    def _row(self, period, room_number):
        for row in self.rows:
            if row["period"] == period and row["room_number"] == room_number:
                return row
        raise KeyError(f"no figures of period {period!r}"
                       f"{'' if room_number == 0 else ', room ' + str(room_number)}")

    def _room_number(self, room):
        if room is None or room == "building":
            return 0
        if isinstance(room, numbers.Integral) and not isinstance(room, bool):
            return int(room)
        if room in self.rooms:
            return self.rooms.index(room) + 1
        raise KeyError(f"no room {room!r}; there are: " + ", ".join(self.rooms))

    @property
    def building(self):
        """The building's figures over the whole output period."""
        return self._row("all", 0)

    def room(self, room):
        """A room's figures (by name or number) over the whole output period."""
        return self._row("all", self._room_number(room))

    def month(self, month, room=None):
        """The figures of a calendar month (1-12), of the building or a room."""
        return self._row(int(month), self._room_number(room))

    def __getitem__(self, column):
        """A figure of the building over the whole output period."""
        return self.building[column]

    @property
    def frame(self):
        """summary.csv as a pandas DataFrame."""
        import pandas
        return pandas.DataFrame(self.rows)

    def __repr__(self):
        return f"<hamsim.Summary of {len(self.rooms)} rooms, {len(self.rows)} rows>"


class Result:
    """A finished run: every record of its output period, the summaries.

    Each of ROOM_FIELDS is a NumPy array of records x rooms (room i in
    column i, as in `rooms`), each of RECORD_FIELDS an array of one value a
    record."""

    def __init__(self, out):
        self.rooms = list(out["rooms"])
        self.run = RunFacts(**out["run"])
        for name, array in out["arrays"].items():
            setattr(self, name, array)
        self.summary = Summary(out["summary"], self.rooms)
        self.warnings = list(out["warnings"])
        self.messages = list(out["messages"])
        self.result_file = out.get("result_file")  # when written, its path

    def __len__(self):
        return len(self.month)

    @property
    def hours(self):
        """Hours from the start of the output period to the end of each
        record (1, 2, ... with one record an hour)."""
        return numpy.arange(1, len(self) + 1) / self.run.steps_per_hour

    def room(self, room):
        """One room's records, by name or number (from 1)."""
        if isinstance(room, numbers.Integral) and not isinstance(room, bool):
            if not 1 <= room <= len(self.rooms):
                raise KeyError(f"no room {room}; there are {len(self.rooms)}")
            return RoomRecords(self, int(room) - 1)
        if room not in self.rooms:
            raise KeyError(f"no room {room!r}; there are: " + ", ".join(self.rooms))
        return RoomRecords(self, self.rooms.index(room))

    @property
    def nbytes(self):
        """Bytes the records' arrays hold."""
        return sum(getattr(self, f).nbytes for f in ROOM_FIELDS + RECORD_FIELDS)

    @property
    def hourly(self):
        """The records as a pandas DataFrame in the rows of rooms-hourly.csv:
        a row per record and room, the date and time, the room's name, then
        ROOM_FIELDS. Made anew on each use."""
        import pandas
        count, rooms = len(self), len(self.rooms)
        columns = {f: numpy.repeat(getattr(self, f), rooms)
                   for f in ("month", "day", "hour", "step")}
        columns["room"] = pandas.Categorical.from_codes(
            numpy.tile(numpy.arange(rooms), count), self.rooms)
        for field in ROOM_FIELDS:
            columns[field] = getattr(self, field).reshape(-1)
        return pandas.DataFrame(columns)

    def __repr__(self):
        return (f"<hamsim.Result: {len(self)} records of {len(self.rooms)} "
                f"rooms>")


def run(building, output=None, progress=False):
    """Runs the building in this process and returns its Result.

    output: None writes nothing; a folder (made when missing) gets what
    `hamsim run BUILDING --output FOLDER` writes there. progress: True shows
    the days done on sys.stderr. Raises InputError before the first day,
    SimulationError once the days have begun; Ctrl-C stops the run within a simulated day
    (KeyboardInterrupt). The interpreter's lock is released while the
    building is read and simulated: threads run buildings side by side."""
    kind, path, text = _source(building)
    folder = None if output is None else os.fspath(output)
    return Result(_answer(_core.run(kind, path, text, folder, bool(progress))))
