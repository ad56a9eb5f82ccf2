#!/usr/bin/env python3
"""Plots the results of a finished hamsim run as PNG files.

Usage: plot_results.py [RUN_DIR] [-o OUTPUT_DIR]

RUN_DIR is the directory the run was made in (it holds "t.dat"; default: the
current directory). The pictures go to OUTPUT_DIR, by default the directory
of the result file:

  temperatures.png  room air temperatures over the period, daily means,
                    against the outdoor air (daily mean and daily range)
  humidity.png      room relative humidities, daily means, against the
                    outdoor air
  weeks.png         hour by hour: room air and outdoor temperatures in the
                    coldest and in the hottest week of the period
  loads.png         monthly sensible and latent heating (up) and cooling
                    (down) loads per room, MJ, with the period totals in the
                    legend

Needs matplotlib (Debian: python3-matplotlib).
"""

import argparse
import datetime
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hamsim_results as hr  # noqa: E402

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.dates as mdates
    import matplotlib.pyplot as plt
except ImportError:  # pragma: no cover - depends on the machine
    print("plot_results: matplotlib is missing; on Debian install it with "
          "'apt-get install python3-matplotlib' (scripts/setup-tools "
          "python3-matplotlib does that)", file=sys.stderr)
    sys.exit(1)

OUTDOOR_COLOUR = "black"
MONTH_NAMES = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
               "Oct", "Nov", "Dec"]


def room_colours(count):
    cmap = plt.get_cmap("tab10")
    return [cmap(r % 10) for r in range(count)]


def _mean(values):
    good = [v for v in values if not math.isnan(v)]
    return sum(good) / len(good) if good else math.nan


def daily(records, value):
    """(date of the day, mean, minimum, maximum) of value(record) per day; a
    record of hour 24 belongs to the day it ends."""
    days = {}
    for rec in records:
        days.setdefault(rec.date, []).append(value(rec))
    out = []
    for day in sorted(days):
        v = [x for x in days[day] if not math.isnan(x)]
        if v:
            out.append((day, sum(v) / len(v), min(v), max(v)))
    return out


def _day_axis(ax):
    ax.xaxis.set_major_locator(mdates.MonthLocator())
    ax.xaxis.set_major_formatter(mdates.DateFormatter("%b"))
    ax.grid(True, color="0.85", linewidth=0.6)


def plot_daily(run, quantity, outdoor_value, ylabel, title, path):
    records = run.result.records
    colours = room_colours(len(run.names))
    fig, ax = plt.subplots(figsize=(12, 5.5), dpi=110)
    outdoor = daily(records, outdoor_value)
    days = [d for d, _, _, _ in outdoor]
    ax.fill_between(days, [lo for _, _, lo, _ in outdoor],
                    [hi for _, _, _, hi in outdoor], color="0.85",
                    label="outdoor, daily range", linewidth=0)
    ax.plot(days, [m for _, m, _, _ in outdoor], color=OUTDOOR_COLOUR,
            linewidth=1.0, label="outdoor, daily mean")
    for r, name in enumerate(run.names):
        series = daily(records, lambda rec, r=r: rec.rooms[quantity][r])
        ax.plot([d for d, _, _, _ in series], [m for _, m, _, _ in series],
                color=colours[r], linewidth=1.4, label=name)
    _day_axis(ax)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), fontsize=9,
              frameon=False)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def extreme_week(records, hottest):
    """The 7 consecutive days with the highest (or lowest) mean outdoor
    temperature; returns (first day, last day)."""
    means = [(d, m) for d, m, _, _ in daily(records, lambda r: r.outdoor_temperature)]
    if len(means) < 7:
        return (means[0][0], means[-1][0]) if means else (None, None)
    best = None
    for k in range(len(means) - 6):
        m = sum(x for _, x in means[k:k + 7]) / 7
        if best is None or (m > best[0] if hottest else m < best[0]):
            best = (m, means[k][0], means[k + 6][0])
    return best[1], best[2]


def plot_weeks(run, path):
    records = run.result.records
    n = run.control.steps_per_hour
    colours = room_colours(len(run.names))
    fig, axes = plt.subplots(2, 1, figsize=(12, 8), dpi=110)
    for ax, hottest in zip(axes, (False, True)):
        first, last = extreme_week(records, hottest)
        if first is None:
            continue
        week = [rec for rec in records if first <= rec.date <= last]
        times = [rec.end_time(n) for rec in week]
        ax.plot(times, [rec.outdoor_temperature for rec in week],
                color=OUTDOOR_COLOUR, linewidth=1.0, label="outdoor")
        for r, name in enumerate(run.names):
            ax.plot(times, [rec.rooms[0][r] for rec in week], color=colours[r],
                    linewidth=1.3, label=name)
        ax.xaxis.set_major_locator(mdates.DayLocator())
        ax.xaxis.set_major_formatter(mdates.DateFormatter("%a %d %b"))
        ax.grid(True, color="0.85", linewidth=0.6)
        ax.set_ylabel("air temperature (°C)")
        kind = "hottest" if hottest else "coldest"
        ax.set_title(f"The {kind} week: {first:%d %b} to {last:%d %b}, hour by hour")
        ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), fontsize=9,
                  frameon=False)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def conditioned_rooms(result, count):
    """Rooms with a load in some month or in the period; the others (rooms
    never conditioned) get no bars."""
    rows = list(result.monthly) + ([result.period] if result.period else [])
    return [r for r in range(count)
            if any(loads[k][r] != 0 for loads in rows for k in range(4))]


def plot_loads(run, path):
    result = run.result
    colours = room_colours(len(run.names))
    shown = conditioned_rooms(result, len(run.names))
    rooms = len(shown)
    width = 0.8 / max(rooms, 1)
    fig, axes = plt.subplots(2, 1, figsize=(12, 8.5), dpi=110, sharex=True)
    for ax, (heat, cool, what) in zip(
            axes, ((0, 1, "Sensible"), (2, 3, "Latent"))):
        for i, r in enumerate(shown):
            name = run.names[r]
            x = [m + (i - (rooms - 1) / 2) * width for m in range(12)]
            up = [result.monthly[m][heat][r] for m in range(12)]
            down = [result.monthly[m][cool][r] for m in range(12)]
            total = ""
            if result.period:
                total = (f" (period: {result.period[heat][r]:.0f} / "
                         f"{result.period[cool][r]:.0f} MJ)")
            ax.bar(x, up, width, color=colours[r], label=name + total)
            ax.bar(x, down, width, color=colours[r], alpha=0.55, hatch="//",
                   edgecolor="white", linewidth=0)
        ax.axhline(0, color="black", linewidth=0.8)
        ax.set_ylabel("MJ per month")
        ax.set_title(f"{what} loads per room: heating above zero, cooling "
                     f"below (hatched)")
        ax.grid(True, axis="y", color="0.85", linewidth=0.6)
        ax.set_axisbelow(True)
        ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1.0), fontsize=9,
                  frameon=False, title="heating / cooling")
    others = [run.names[r] for r in range(len(run.names)) if r not in shown]
    if others:
        fig.text(0.01, 0.005, "No loads (not conditioned): " + ", ".join(others),
                 fontsize=9)
    axes[-1].set_xticks(range(12))
    axes[-1].set_xticklabels(MONTH_NAMES)
    fig.tight_layout(rect=(0, 0.02, 1, 1))
    fig.savefig(path)
    plt.close(fig)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Plot the results of a hamsim run (temperatures.png, "
                    "humidity.png, weeks.png, loads.png).")
    parser.add_argument("run_dir", nargs="?", default=".",
                        help="directory holding the run's t.dat (default: .)")
    parser.add_argument("-o", "--output-dir",
                        help="where to write the pictures (default: the "
                             "directory of the result file)")
    args = parser.parse_args(argv)
    try:
        run = hr.read_run(args.run_dir)
    except hr.ResultError as e:
        print(f"plot_results: {e}", file=sys.stderr)
        return 1
    if not run.result.records:
        print(f"plot_results: {run.control.result_file} holds no records",
              file=sys.stderr)
        return 1
    out = args.output_dir or os.path.dirname(run.control.result_file) or "."
    os.makedirs(out, exist_ok=True)
    written = []
    path = os.path.join(out, "temperatures.png")
    plot_daily(run, 0, lambda rec: rec.outdoor_temperature,
               "air temperature (°C)",
               "Room air temperatures, daily means, against the outdoor air", path)
    written.append(path)
    path = os.path.join(out, "humidity.png")
    plot_daily(run, 1, lambda rec: rec.outdoor_relative_humidity,
               "relative humidity (%)",
               "Room relative humidities, daily means, against the outdoor air",
               path)
    written.append(path)
    path = os.path.join(out, "weeks.png")
    plot_weeks(run, path)
    written.append(path)
    if run.result.period:
        path = os.path.join(out, "loads.png")
        plot_loads(run, path)
        written.append(path)
    else:
        print(f"{run.control.result_file} holds no load summaries (the run "
              f"stopped early); loads.png not drawn")
    print("plots:", ", ".join(written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
