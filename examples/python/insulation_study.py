#!/usr/bin/python3
"""The starter room's annual heating and cooling against the thickness of
its walls' insulation: the building file read once, its insulation layer
varied in a loop, each variant run with hamsim in this process, the loads
plotted with matplotlib into a PNG.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/insulation_study.py [PNG]

(default: insulation-study.png in the current folder). Two threads run the
variants side by side: hamsim.run lets go of the interpreter while it
simulates.
"""

import concurrent.futures
import os
import sys
import tomllib

import matplotlib

matplotlib.use("Agg")  # files only, no window
import matplotlib.pyplot as plt  # noqa: E402

import hamsim  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
STARTER = os.path.join(HERE, "..", "starter.toml")
THICKNESSES_M = [0.02, 0.04, 0.066, 0.1, 0.15, 0.2, 0.3]


def starter():
    """The starter as a dict; its weather file's path made absolute, since
    a dict's relative paths are taken from the current folder."""
    with open(STARTER, "rb") as f:
        building = tomllib.load(f)
    weather = building["weather"]["file"]
    building["weather"]["file"] = os.path.normpath(
        os.path.join(os.path.dirname(STARTER), weather))
    return building


def with_insulation(building, thickness_m):
    """The building with its walls' insulation (layer 1 of the
    construction "wall", counted from 0) `thickness_m` thick."""
    variant = dict(building)
    wall = dict(building["constructions"]["wall"])
    layers = [dict(layer) for layer in wall["layers"]]
    layers[1]["thickness_m"] = thickness_m
    wall["layers"] = layers
    variant["constructions"] = {**building["constructions"], "wall": wall}
    return variant


def main():
    png = sys.argv[1] if len(sys.argv) > 1 else "insulation-study.png"
    base = starter()
    variants = [with_insulation(base, t) for t in THICKNESSES_M]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(hamsim.run, variants))
    heating = [r.summary["heating_kWh"] for r in results]
    cooling = [r.summary["cooling_kWh"] for r in results]
    u_values = [hamsim.check(v).construction("wall").u_value_W_m2K for v in variants]
    for t, u, h, c in zip(THICKNESSES_M, u_values, heating, cooling):
        print(f"insulation {1000 * t:5.0f} mm  U {u:.3f} W/(m2 K)  "
              f"heating {h:7.1f} kWh  cooling {c:7.1f} kWh")

    fig, ax = plt.subplots(figsize=(7, 4.5))
    mm = [1000 * t for t in THICKNESSES_M]
    ax.plot(mm, heating, "o-", color="tab:red", label="heating")
    ax.plot(mm, cooling, "s-", color="tab:blue", label="cooling")
    ax.set_xlabel("insulation of the walls, mm")
    ax.set_ylabel("energy over the year, kWh")
    ax.set_title("Starter room, Denver: loads against wall insulation")
    ax.set_ylim(bottom=0)
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(png, dpi=120)
    print(f"plot written to {png}")


if __name__ == "__main__":
    main()
