"""Reading a finished hamsim run: its control file, room names and result file.

The result file has no header. It holds one record per sub-step:

    columns  1-3   month          4-6  day          7-9  hour h (1-24)
    columns 10-15  outdoor air temperature, degC
    columns 16-21  outdoor relative humidity, %
    columns 22-27  outdoor humidity ratio, g/kg
    column  29 on  5 N values of 10 columns for the N rooms, in five groups
                   of N (room order 1..N): air temperature (degC), relative
                   humidity (%), humidity ratio (g/kg), sensible load (W),
                   latent load (W)

and after the last record twelve monthly blocks and one period block of the
heating and cooling loads per room in MJ (value lines: a label in columns
11-34, then N values of 13 columns). A value too wide for its field is
written as asterisks; it reads here as NaN.

Hour h is the hour that ends at h o'clock; with several sub-steps per hour
the records of one hour carry the same month, day and hour.

The room names are the labels (columns 1-13) of the room records of the
element file; a blank label gives "room r". Used by results_to_csv.py and
plot_results.py; needs nothing beyond the Python standard library.
"""

import datetime
import math
import os
import re
from dataclasses import dataclass, field
from typing import List, Optional

CONTROL_FILE = "t.dat"
LOAD_NAMES = ("sensible heating", "sensible cooling", "latent heating",
              "latent cooling")
ROOM_QUANTITIES = (
    ("temperature", "degC"),
    ("relative humidity", "%"),
    ("humidity ratio", "g/kg"),
    ("sensible load", "W"),
    ("latent load", "W"),
)

_REAL = re.compile(
    r"^([+-]?)(\d*)(\.?)(\d*)(?:(?:[EeDd]([+-]?\d+))|([+-]\d+))?$")


class ResultError(Exception):
    """A file that cannot be read as a hamsim input or result file."""


def parse_real(text: str, implied_decimals: int = 0) -> float:
    """A fixed-column real: blanks ignored, all blank = 0, an implied decimal
    point before the last `implied_decimals` digits when none is written,
    an optional exponent (E, D or a bare sign: "1.5-3" is 0.0015)."""
    compact = text.replace(" ", "")
    if compact == "":
        return 0.0
    if set(compact) == {"*"}:
        return math.nan
    m = _REAL.match(compact)
    if not m or (m.group(2) == "" and m.group(4) == ""):
        raise ValueError(f"not a real number: {text!r}")
    sign, whole, point, frac, exp1, exp2 = m.groups()
    if point:
        value = float(f"{whole or '0'}.{frac or '0'}")
    else:
        value = int(whole) / 10 ** implied_decimals
    exponent = exp1 if exp1 is not None else exp2
    if exponent is not None:
        value *= 10.0 ** int(exponent)
    return -value if sign == "-" else value


def _field(line: str, first: int, last: int) -> str:
    return line[first - 1:last].ljust(last - first + 1)


@dataclass
class Control:
    """What the tools need from "t.dat"; file names are made relative to the
    current directory (t.dat names them relative to its own directory)."""
    directory: str
    result_file: str
    element_file: str
    year: int
    time_step: float

    @property
    def steps_per_hour(self) -> int:
        if self.time_step <= 0:
            return 1
        return max(1, int(3600.0 / self.time_step + 1e-6))


def read_control(directory: str) -> Control:
    path = os.path.join(directory, CONTROL_FILE)
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ResultError(f"{path}: cannot read the control file ({e.strerror})")
    if len(lines) < 25:
        raise ResultError(f"{path}: a control file has 36 lines, found {len(lines)}")

    def text(n):
        return _field(lines[n - 1], 21, 40).rstrip()

    def number(n, last, decimals, what):
        raw = _field(lines[n - 1], 21, last)
        try:
            return parse_real(raw, decimals)
        except ValueError:
            raise ResultError(f"{path}, line {n}, columns 21-{last} ({what}): "
                              f"not a number: {raw!r}")

    return Control(
        directory=directory,
        result_file=os.path.join(directory, text(3)),
        element_file=os.path.join(directory, text(6)),
        year=int(number(11, 30, 0, "Year")),
        time_step=number(25, 28, 1, "TimeStep"),
    )


def read_room_names(element_file: str) -> List[str]:
    """Room labels from the element file: its header's first count says how
    many room records follow; each record's columns 1-13 are its label."""
    try:
        with open(element_file, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ResultError(f"{element_file}: cannot read the element file ({e.strerror})")
    if not lines:
        raise ResultError(f"{element_file}: empty element file")
    try:
        rooms = int(_field(lines[0], 1, 4).replace(" ", "") or "0")
    except ValueError:
        raise ResultError(f"{element_file}, line 1, columns 1-4: the number of "
                          f"rooms is not a whole number")
    names = []
    for r in range(1, rooms + 1):
        label = lines[r].rstrip("\n")[:13].strip() if r < len(lines) else ""
        names.append(label or f"room {r}")
    return names


@dataclass
class Record:
    """One sub-step of the result file."""
    month: int
    day: int
    hour: int
    outdoor_temperature: float  # degC
    outdoor_relative_humidity: float  # %
    outdoor_humidity_ratio: float  # g/kg
    # rooms[q][r]: quantity q of ROOM_QUANTITIES for room r (0-based)
    rooms: List[List[float]]
    step: int = 1  # sub-step within the hour, 1..steps per hour
    date: Optional[datetime.date] = None

    def end_time(self, steps_per_hour: int) -> datetime.datetime:
        """The clock time at the end of the sub-step (hour 24 ends at the next
        day's 00:00)."""
        start = datetime.datetime.combine(self.date, datetime.time())
        return start + datetime.timedelta(
            hours=self.hour - 1 + self.step / steps_per_hour)


@dataclass
class Result:
    room_count: int
    records: List[Record] = field(default_factory=list)
    # monthly[m - 1][load][r] and period[load][r], MJ; load in LOAD_NAMES order
    monthly: List[List[List[float]]] = field(default_factory=list)
    period: List[List[float]] = field(default_factory=list)


def room_count_of_record(line: str) -> int:
    """Rooms in a record line: 28 columns of date and outdoor state, then 50
    columns per room."""
    width = len(line.rstrip())
    if width < 78 or (width - 28) % 50 != 0:
        raise ResultError(f"a result record is 28 + 50 N columns wide, found {width}")
    return (width - 28) // 50


def _parse_record(line: str, n: int, where: str) -> Record:
    try:
        month = int(_field(line, 1, 3))
        day = int(_field(line, 4, 6))
        hour = int(_field(line, 7, 9))
        outdoor = [parse_real(_field(line, a, a + 5)) for a in (10, 16, 22)]
        values = [parse_real(_field(line, 29 + 10 * j, 38 + 10 * j))
                  for j in range(5 * n)]
    except ValueError as e:
        raise ResultError(f"{where}: not a result record ({e})")
    rooms = [values[q * n:(q + 1) * n] for q in range(5)]
    return Record(month, day, hour, outdoor[0], outdoor[1], outdoor[2], rooms)


def _parse_values(line: str, n: int, where: str) -> List[float]:
    try:
        return [parse_real(_field(line, 35 + 13 * j, 47 + 13 * j)) for j in range(n)]
    except ValueError as e:
        raise ResultError(f"{where}: not a line of load values ({e})")


def parse_result(lines: List[str], room_count: Optional[int] = None,
                 name: str = "result file") -> Result:
    """Parses the lines of a result file. Without `room_count` the number of
    rooms is taken from the width of the first record."""
    records = []
    k = 0
    while k < len(lines) and lines[k].strip() != "":
        if room_count is None:
            room_count = room_count_of_record(lines[k])
        records.append(_parse_record(lines[k], room_count, f"{name}, line {k + 1}"))
        k += 1
    if room_count is None:
        room_count = 0
    result = Result(room_count, records)
    blocks = []  # (month or 0 for the period, line index of its first value)
    for j in range(k, len(lines)):
        text = lines[j]
        if "monthly heating & cooling load" in text:
            try:
                month = int(_field(text, 57, 58))
            except ValueError:
                raise ResultError(f"{name}, line {j + 1}: no month in columns 57-58")
            blocks.append((month, j + 1))
        elif "heating & cooling load of period" in text:
            blocks.append((0, j + 1))
    if not blocks:
        return result  # a run that stopped early has no summaries
    result.monthly = [[[0.0] * room_count for _ in LOAD_NAMES] for _ in range(12)]
    for month, first in blocks:
        if first + 4 > len(lines):
            raise ResultError(f"{name}, line {first}: a load block needs four value lines")
        loads = [_parse_values(lines[first + i], room_count,
                               f"{name}, line {first + i + 1}") for i in range(4)]
        if month == 0:
            result.period = loads
        elif 1 <= month <= 12:
            result.monthly[month - 1] = loads
    return result


def read_result(path: str, room_count: Optional[int] = None) -> Result:
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ResultError(f"{path}: cannot read the result file ({e.strerror})")
    if not lines:
        raise ResultError(f"{path}: the result file is empty (did the run stop "
                          f"before the warm-up ended?)")
    return parse_result(lines, room_count, path)


def number_sub_steps(records: List[Record], steps_per_hour: int) -> None:
    """Sets `step` of each record. Records of one hour are consecutive; the
    first hour written may hold only its last sub-step."""
    k = 0
    while k < len(records):
        j = k
        key = (records[k].month, records[k].day, records[k].hour)
        while j < len(records) and (records[j].month, records[j].day,
                                    records[j].hour) == key:
            j += 1
        size = j - k
        for i in range(size):
            records[k + i].step = max(1, steps_per_hour - size + 1 + i)
        k = j


def assign_dates(records: List[Record], year: int) -> None:
    """Dates for the records. The run's calendar has no year of its own: the
    weather file simply starts again after 31 December. The stretch between
    two such wraps that holds the most records gets `year` (the Year of
    t.dat); the stretches before and after it get the years before and after.
    29 February never occurs in the records."""
    if not records:
        return
    stretch = [0]
    for k in range(1, len(records)):
        wrapped = records[k].month < records[k - 1].month
        stretch.append(stretch[-1] + (1 if wrapped else 0))
    sizes = {}
    for s in stretch:
        sizes[s] = sizes.get(s, 0) + 1
    main = max(sizes, key=lambda s: (sizes[s], -s))
    for rec, s in zip(records, stretch):
        y = year + s - main
        try:
            rec.date = datetime.date(y, rec.month, rec.day)
        except ValueError:
            raise ResultError(f"a record dated month {rec.month}, day {rec.day} "
                              f"is not a calendar date")


@dataclass
class Run:
    """A finished run: its control values, room names and parsed results."""
    control: Control
    names: List[str]
    result: Result


def read_run(directory: str) -> Run:
    control = read_control(directory)
    names = read_room_names(control.element_file)
    result = read_result(control.result_file, len(names))
    number_sub_steps(result.records, control.steps_per_hour)
    assign_dates(result.records, control.year)
    return Run(control, names, result)
