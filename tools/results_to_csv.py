#!/usr/bin/env python3
"""Turns the result file of a finished hamsim run into two CSV files.

Usage: results_to_csv.py [RUN_DIR] [-o OUTPUT_DIR]

RUN_DIR is the directory the run was made in (it holds "t.dat"; default: the
current directory). The result file and the room names (labels of the room
records of the element file) are found through "t.dat". The CSV files go to
OUTPUT_DIR, by default the directory of the result file:

  hourly.csv  one row per result record: date, hour (the hour ending at h
              o'clock, 1-24), sub-step within the hour, end of the sub-step
              as a clock time, outdoor temperature, relative humidity and
              humidity ratio, then for every room its air temperature,
              relative humidity, humidity ratio, sensible load and latent load
              (loads positive when heat or moisture is supplied, negative when
              it is removed).
  loads.csv   the load summaries in MJ: one row per month (1-12) and room,
              then one row per room for the whole period ("period"), with the
              sensible and latent heating and cooling loads (cooling <= 0).

Values the run wrote as asterisks (too wide for their field) are left empty.
"""

import argparse
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hamsim_results as hr  # noqa: E402


def _text(value: float, decimals: int) -> str:
    return "" if math.isnan(value) else f"{value:.{decimals}f}"


def _cell(text: str) -> str:
    """A text cell a spreadsheet will not take for a formula: one that
    begins with =, +, -, @, a tab or a carriage return gets a ' before it
    (hamsim's own CSV files follow the same rule)."""
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t", "\r") else text


def hourly_header(names):
    header = ["date", "hour", "step", "end of step",
              "outdoor temperature (degC)", "outdoor relative humidity (%)",
              "outdoor humidity ratio (g/kg)"]
    for name in names:
        for quantity, unit in hr.ROOM_QUANTITIES:
            header.append(_cell(f"{name} {quantity} ({unit})"))
    return header


def hourly_rows(run):
    n = run.control.steps_per_hour
    for rec in run.result.records:
        row = [rec.date.isoformat(), rec.hour, rec.step,
               rec.end_time(n).strftime("%Y-%m-%d %H:%M"),
               _text(rec.outdoor_temperature, 2),
               _text(rec.outdoor_relative_humidity, 2),
               _text(rec.outdoor_humidity_ratio, 2)]
        for r in range(len(run.names)):
            row.extend(_text(rec.rooms[q][r], 2) for q in range(5))
        yield row


def load_header():
    return ["month", "room"] + [f"{name} load (MJ)" for name in hr.LOAD_NAMES]


def load_rows(run):
    result = run.result
    for m, loads in enumerate(result.monthly, start=1):
        for r, name in enumerate(run.names):
            yield [m, _cell(name)] + [_text(loads[k][r], 5) for k in range(4)]
    if result.period:
        for r, name in enumerate(run.names):
            yield ["period", _cell(name)] + [_text(result.period[k][r], 5) for k in range(4)]


def write_csv(path, header, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        writer.writerow(header)
        count = 0
        for row in rows:
            writer.writerow(row)
            count += 1
    return count


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Write the records and load summaries of a hamsim result "
                    "file as CSV (hourly.csv, loads.csv).")
    parser.add_argument("run_dir", nargs="?", default=".",
                        help="directory holding the run's t.dat (default: .)")
    parser.add_argument("-o", "--output-dir",
                        help="where to write the CSV files (default: the "
                             "directory of the result file)")
    args = parser.parse_args(argv)
    try:
        run = hr.read_run(args.run_dir)
    except hr.ResultError as e:
        print(f"results_to_csv: {e}", file=sys.stderr)
        return 1
    out = args.output_dir or os.path.dirname(run.control.result_file) or "."
    os.makedirs(out, exist_ok=True)
    hourly = os.path.join(out, "hourly.csv")
    loads = os.path.join(out, "loads.csv")
    records = write_csv(hourly, hourly_header(run.names), hourly_rows(run))
    print(f"{hourly}: {records} records, rooms: {', '.join(run.names)}")
    if run.result.period:
        write_csv(loads, load_header(), load_rows(run))
        print(f"{loads}: monthly and period loads")
    else:
        print(f"{run.control.result_file} holds no load summaries (the run "
              f"stopped early); {loads} not written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
