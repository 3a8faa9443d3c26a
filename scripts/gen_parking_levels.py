#!/usr/bin/env python3
"""Writes data/templates/parking_levels.json: the 22 numbered parking levels of
"Gameplay_City" and the free-roam parking missions of "Gameplay".

Each mission object carries a ParkingLevel with its start point and one bay:
the bay volume, four thin border volumes around it and the bay detector.
Level 0 is a bay straight ahead of the start; later levels move the bay to
the side, turn it and make it tighter. Run again after changing the layout.
"""
import json
import math
import pathlib

HEIGHT = 3.0    # volumes reach from the ground to above any roof
BORDER = 0.3    # thickness of the painted border lines


def volume(name, component, pos, size):
    return {"name": name, "position": pos,
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": size},
                           {"type": component}]}


def mission(name, origin, start_yaw, bay_local, bay_yaw, width, length):
    """A mission object at `origin`; the bay centre is given in the start's frame."""
    r = math.radians(start_yaw)
    bx, bz = bay_local
    bay_pos = [round(origin[0] + bx * math.cos(r) + bz * math.sin(r), 2), 0.0,
               round(origin[2] - bx * math.sin(r) + bz * math.cos(r), 2)]
    y = HEIGHT / 2
    bay = name + "/Bay"
    return {
        "name": name,
        "active": False,
        "components": [{"type": "ParkingLevel", "MissionStartPosition": name + "/StartPosition"}],
        "children": [
            {"name": "StartPosition", "position": [origin[0], 0.0, origin[2]], "rotation": [0, start_yaw, 0]},
            {"name": "Bay", "position": bay_pos, "rotation": [0, start_yaw + bay_yaw, 0],
             "components": [{"type": "ParkingArea_Handler", "inside": bay + "/Inside",
                             "outside_0": bay + "/Border_Back", "outside_1": bay + "/Border_Front",
                             "outside_2": bay + "/Border_Left", "outside_3": bay + "/Border_Right"}],
             "children": [
                 volume("Inside", "ParkingArea_Inside", [0, y, 0], [width, HEIGHT, length]),
                 volume("Border_Back", "ParkingArea_OutSide", [0, y, -(length + BORDER) / 2],
                        [width + 2 * BORDER, HEIGHT, BORDER]),
                 volume("Border_Front", "ParkingArea_OutSide", [0, y, (length + BORDER) / 2],
                        [width + 2 * BORDER, HEIGHT, BORDER]),
                 volume("Border_Left", "ParkingArea_OutSide", [-(width + BORDER) / 2, y, 0],
                        [BORDER, HEIGHT, length]),
                 volume("Border_Right", "ParkingArea_OutSide", [(width + BORDER) / 2, y, 0],
                        [BORDER, HEIGHT, length]),
             ]},
        ],
    }


def levels():
    out = []
    for i in range(22):
        # A grid west of the city, clear of its spawn points and obstacles.
        origin = [-400.0 - 80.0 * (i % 4), 0.0, -300.0 + 110.0 * (i // 4)]
        start_yaw = [0, 90, 180, -90][i % 4] if i else 0
        if i == 0:
            bay, bay_yaw, width, length = (0.0, 15.0), 0, 3.4, 7.0
        else:
            side = -1 if i % 2 else 1
            bay = (side * (3.0 + 1.5 * (i % 5)), 14.0 + 2.0 * (i % 6))
            bay_yaw = [0, 90, -90, 180, 45, -45][i % 6]
            width = round(3.4 - 0.05 * i, 2)
            length = round(7.0 - 0.08 * i, 2)
        out.append(mission("ParkingLevel_%d" % i, origin, start_yaw, bay, bay_yaw, width, length))
    return out


def free_roam():
    # In the "Gameplay" city, west of the straight that leads to the end wall.
    spots = [([-60.0, 0.0, 20.0], 0, (0.0, 14.0), 0),
             ([-60.0, 0.0, 90.0], 90, (4.0, 16.0), 90),
             ([-110.0, 0.0, 50.0], 180, (-3.0, 15.0), 0)]
    return [mission("FreeRoamParking_%d" % i, o, yaw, bay, bay_yaw, 3.4, 7.0)
            for i, (o, yaw, bay, bay_yaw) in enumerate(spots)]


def offer():
    return {"name": "ParkingOffer", "position": [-45.0, 0.0, 10.0],
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [6, 3, 6]},
                           {"type": "Trigger_PArk"}]}


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    data = {"templates": levels() + free_roam() + [offer()]}
    path = root / "data" / "templates" / "parking_levels.json"
    path.write_text(json.dumps(data, indent=1) + "\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
