#!/usr/bin/python3
"""Annual heating and cooling against wall insulation, from a study of
hamsim-batch: one panel per climate, one pair of lines (heating solid,
cooling dashed) per window area.

    /usr/bin/python3 examples/study/plot_study.py STUDY_DIR

writes STUDY_DIR/heating-cooling.png. Failed variants are left out.
"""

import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

INSULATION = "constructions.wall.layers[1].thickness_m"
WINDOW_TOP = "elements.window_west.corners_m[1][2]"
CLIMATE = "weather.file"
# The two windows are 3 m wide and start 0.2 m above the floor.
WINDOWS = 2
WINDOW_WIDTH_M, WINDOW_SILL_M = 3.0, 0.2


def climate_label(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return {"725650TYCST": "Denver (TMY3)",
            "JPN_Tokyo.Hyakuri.477150_IWEC": "Tokyo Hyakuri (IWEC)"}.get(stem, stem)


def main(study_dir):
    with open(os.path.join(study_dir, "study.csv"), newline="", encoding="utf-8") as f:
        rows = [r for r in csv.DictReader(f) if r["status"] == "ok"]
    if not rows:
        sys.exit(f"{study_dir}/study.csv: no finished variant to plot")
    climates = list(dict.fromkeys(r[CLIMATE] for r in rows))
    fig, axes = plt.subplots(1, len(climates), figsize=(5.5 * len(climates), 4.2),
                             sharey=True, squeeze=False)
    for ax, climate in zip(axes[0], climates):
        here = [r for r in rows if r[CLIMATE] == climate]
        for top in sorted({r[WINDOW_TOP] for r in here}, key=float, reverse=True):
            series = sorted((r for r in here if r[WINDOW_TOP] == top),
                            key=lambda r: float(r[INSULATION]))
            x = [float(r[INSULATION]) * 100 for r in series]
            area = WINDOWS * WINDOW_WIDTH_M * (float(top) - WINDOW_SILL_M)
            line, = ax.plot(x, [float(r["heating_kWh"]) for r in series], "o-",
                            label=f"heating, {area:g} m² of windows")
            ax.plot(x, [float(r["cooling_kWh"]) for r in series], "s--",
                    color=line.get_color(), label=f"cooling, {area:g} m² of windows")
        ax.set_title(climate_label(climate))
        ax.set_xlabel("wall insulation (cm of fibreglass)")
        ax.grid(True, alpha=0.3)
    axes[0][0].set_ylabel("annual load (kWh)")
    axes[0][-1].legend(fontsize=8)
    fig.suptitle("The starter room: annual heating and cooling against wall insulation")
    fig.tight_layout()
    out = os.path.join(study_dir, "heating-cooling.png")
    fig.savefig(out, dpi=110)
    print(f"Plot written to {out}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: plot_study.py STUDY_DIR")
    main(sys.argv[1])
