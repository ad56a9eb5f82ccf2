#!/usr/bin/python3
"""Two rooms built as a Python dict and run with hamsim, without a file.

A living room (5 x 6 m) and a bedroom (3 x 6 m) side by side under one
roof, on the Denver weather of the starter; the living room heated and
cooled all day, the bedroom heated at night only. Prints each room's
annual loads and comfort, and the hours the bedroom ran below 18 degC.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/two_rooms.py [DAYS]

Run it from the repository's top folder: relative paths in a dict (the
weather file here) are taken from the current folder.
"""

import sys

import numpy

import hamsim

SIDE = {"solar_absorptance": 0.6, "emissivity": 0.9}


def layer(material, thickness_m, divisions=1):
    return {"material": material, "thickness_m": thickness_m, "divisions": divisions}


def wall(room, face, corners, construction="wall", **more):
    return {"type": "exterior wall", "construction": construction,
            "rooms": {room: face}, "corners_m": corners, **more}


def window(room, corners):
    """Double glazing in the room's south wall."""
    return {"type": "window", "construction": "double_glazing",
            "rooms": {room: "south"}, "corners_m": corners}


# The rooms' plans, m: x east, y north.
PLANS = {"living": [[0, 0], [5, 6]], "bedroom": [[5, 0], [8, 6]]}


def roof_or_floor(room, part, plan):
    """A flat roof facing up, or a floor over a ventilated space facing
    down, of construction `part`."""
    return {"type": "roof or exterior floor", "construction": part,
            "rooms": {room: "ceiling" if part == "roof" else "floor"},
            "plan_corners_m": plan, "tilt_deg": 0 if part == "roof" else 180}


def two_rooms(days=365, warm_up_days=31):
    """The building as a dict with the structure of a building file
    (docs/building-file.md); `days` of results after the warm-up."""
    height = 2.7
    return {
        "run": {"year": 2023, "start_month": 12, "start_day": 1,
                "days": warm_up_days + days, "warm_up_days": warm_up_days,
                "time_step_s": 3600, "moisture_model": "none"},
        "site": {"building_azimuth_deg": 0, "ground_solar_absorptance": 0.8,
                 "ground_emissivity": 0.9},
        "weather": {"file": "examples/weather/725650TYCST.epw"},
        "materials": {
            "plasterboard": {"conductivity_W_per_mK": 0.16, "density_kg_per_m3": 950,
                             "specific_heat_J_per_kgK": 840},
            "fibreglass": {"conductivity_W_per_mK": 0.04, "density_kg_per_m3": 12,
                           "specific_heat_J_per_kgK": 840},
            "wood": {"conductivity_W_per_mK": 0.14, "density_kg_per_m3": 530,
                     "specific_heat_J_per_kgK": 900},
            "glass": {"conductivity_W_per_mK": 1.06, "density_kg_per_m3": 2500,
                      "specific_heat_J_per_kgK": 840},
            "air": {"conductivity_W_per_mK": 0, "density_kg_per_m3": 1.2,
                    "specific_heat_J_per_kgK": 1005},
        },
        "constructions": {
            "wall": {"side_1": SIDE, "side_2": SIDE, "layers": [
                layer("plasterboard", 0.012), layer("fibreglass", 0.1, 2),
                layer("wood", 0.009)]},
            "partition": {"side_1": SIDE, "side_2": SIDE, "layers": [
                layer("plasterboard", 0.012), layer("fibreglass", 0.05),
                layer("plasterboard", 0.012)]},
            "roof": {"side_1": SIDE, "side_2": SIDE, "layers": [
                layer("plasterboard", 0.010), layer("fibreglass", 0.2, 3),
                layer("wood", 0.019)]},
            "floor": {"side_1": SIDE,
                      "side_2": {"solar_absorptance": 0, "emissivity": 0.9},
                      "layers": [layer("wood", 0.025, 2), layer("fibreglass", 0.2, 2)]},
            "double_glazing": {
                "kind": "glazing",
                "side_1": {"emissivity": 0.9, "finish_permeance_kg_per_m2sPa": 1},
                "side_2": {"emissivity": 0.9, "finish_permeance_kg_per_m2sPa": 1},
                "layers": [
                    {"type": "glass", "material": "glass", "thickness_m": 0.003175,
                     "face_emissivity": [0.9, 0.9]},
                    {"type": "closed cavity", "material": "air", "thickness_m": 0.013},
                    {"type": "glass", "material": "glass", "thickness_m": 0.003175,
                     "face_emissivity": [0.9, 0.9]}]},
        },
        "rooms": {
            "living": {"corners_m": [[0, 0, 0], [5, 6, height]],
                       "schedule": {"conditioned": True, "heating_setpoint_C": 20,
                                    "cooling_setpoint_C": 26, "internal_gain_W": 300}},
            "bedroom": {"corners_m": [[5, 0, 0], [8, 6, height]],
                        "schedule": {"conditioned": [1] * 7 + [0] * 15 + [1] * 2,
                                     "heating_setpoint_C": 18,
                                     "cooling_setpoint_C": 28,
                                     "internal_gain_W": [80] * 7 + [0] * 15 + [80] * 2}},
        },
        "elements": {
            "living_south": wall("living", "south", [[0, 0, 0], [5, 0, height]],
                                 openings=["living_window"]),
            "living_window": window("living", [[0.5, 0, 0.2], [4.5, 0, 2.2]]),
            "living_west": wall("living", "west", [[0, 0, 0], [0, 6, height]]),
            "living_north": wall("living", "north", [[0, 6, 0], [5, 6, height]]),
            "bedroom_south": wall("bedroom", "south", [[5, 0, 0], [8, 0, height]],
                                  openings=["bedroom_window"]),
            "bedroom_window": window("bedroom", [[5.5, 0, 0.7], [7.5, 0, 2.2]]),
            "bedroom_east": wall("bedroom", "east", [[8, 0, 0], [8, 6, height]]),
            "bedroom_north": wall("bedroom", "north", [[5, 6, 0], [8, 6, height]]),
            "partition": {"type": "interior wall", "construction": "partition",
                          "rooms": {"living": "east", "bedroom": "west"},
                          "corners_m": [[5, 0, 0], [5, 6, height]]},
            **{f"{room}_{part}": roof_or_floor(room, part, plan)
               for room, plan in PLANS.items() for part in ("roof", "floor")},
        },
        "airflows": {
            "living_air": {"to": "living", "from": "outdoors", "flow_m3_per_h": 40},
            "bedroom_air": {"to": "bedroom", "from": "outdoors", "flow_m3_per_h": 25},
        },
        "calendar": {"months": ["heating and cooling"] * 12},
    }


def main():
    days = int(sys.argv[1]) if len(sys.argv) > 1 else 365
    building = two_rooms(days)
    report = hamsim.check(building)
    for room in report.rooms:
        print(f"{room.name}: {room.volume_m3:.1f} m3, floor {room.floor_area_m2:.1f} m2")
    result = hamsim.run(building)
    for name in result.rooms:
        figures = result.summary.room(name)
        print(f"{name}: heating {figures['heating_kWh']:.0f} kWh, cooling "
              f"{figures['cooling_kWh']:.0f} kWh, |PMV| > 0.5 for "
              f"{figures['pmv_above_0.5_hours']:.0f} of "
              f"{figures['conditioned_hours']:.0f} conditioned hours")
    bedroom = result.room("bedroom")
    cold = numpy.count_nonzero(bedroom.air_temperature_C < 18) / result.run.steps_per_hour
    print(f"bedroom below 18 degC: {cold:.0f} h of {len(result) / result.run.steps_per_hour:.0f}")


if __name__ == "__main__":
    main()
