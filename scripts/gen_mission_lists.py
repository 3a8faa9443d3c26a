#!/usr/bin/env python3
"""Writes the two mission-list panels of data/templates/main_menu.json: one
button per mission bound to the list's selection with its index, two lock
pictures on each, a punch animation, and the panel's back button.

Run again after changing the counts; only the two panel objects change."""
import json
import pathlib
import sys

MENU = pathlib.Path(__file__).resolve().parent.parent / "data/templates/main_menu.json"
LISTS = [
    # panel, list component, selection operation, missions
    ("ParkingMissionsPanel", "ParkingEventsManager", "SelectParkingEvent", 22),
    ("StuntsMissionsPanel", "StuntsEventsManager", "SelectStuntsEvent", 10),
]
INDENT = 12  # the panels sit at this depth under Canvas


def panel(name, component, op, count):
    root = f"MainMenuUI/Canvas/{name}"
    missions, children = [], []
    for i in range(count):
        btn = f"{root}/Mission{i}"
        missions.append({"button": btn, "Lock": f"{btn}/Lock", "Lock1": f"{btn}/Lock1"})
        children.append({
            "name": f"Mission{i}",
            "components": [
                {"type": "Image", "sprite": "Spr_Btn_Mission"},
                {"type": "Button", "onClick": [{"target": root, "component": component, "op": op, "arg": i}]},
                {"type": "TweenAnimation", "amount": [0.15, 0.15, 0.15], "duration": 0.4, "delay": round(0.03 * i, 2)},
            ],
            "children": [
                {"name": "Lock", "components": [{"type": "Image", "sprite": "Spr_Lock"}]},
                {"name": "Lock1", "components": [{"type": "Image", "sprite": "Spr_Lock"}]},
            ],
        })
    children.append({
        "name": "BackBtn",
        "components": [
            {"type": "Image", "sprite": "Spr_Btn_Back"},
            {"type": "Button", "onClick": [
                {"target": f"MainMenuUI/PanelSwitches/{name}", "component": "ObjectSwitch", "op": "Hide"},
                {"target": "MainMenuUI/PanelSwitches/ChallangesPanel", "component": "ObjectSwitch", "op": "Show"},
            ]},
        ],
    })
    return {"name": name, "panel": True, "active": False,
            "components": [{"type": component, "missions": missions}], "children": children}


def compact(obj, depth):
    """Pretty-prints like the rest of the file: short objects on one line."""
    one = json.dumps(obj)
    pad = " " * depth
    if len(one) + depth <= 110 or not isinstance(obj, (dict, list)):
        return one
    inner = " " * (depth + 2)
    if isinstance(obj, list):
        return "[\n" + ",\n".join(inner + compact(v, depth + 2) for v in obj) + "\n" + pad + "]"
    return "{\n" + ",\n".join(f"{inner}{json.dumps(k)}: {compact(v, depth + 2)}" for k, v in obj.items()) + "\n" + pad + "}"


def object_span(text, name):
    """Start and end of the panel object called `name` (not its switch of the
    same name); braces occur only as JSON syntax in this file."""
    at = 0
    while True:
        at = text.index(f'"name": "{name}"', at) + 1
        start = text.rindex("{", 0, at)
        if '"panel": true' in text[start:start + 120]:
            break
    depth = 0
    for i in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return start, i + 1
    raise ValueError(f"unbalanced object {name}")


def main():
    text = MENU.read_text()
    for name, component, op, count in LISTS:
        start, end = object_span(text, name)
        text = text[:start] + compact(panel(name, component, op, count), INDENT) + text[end:]
    json.loads(text)  # still one valid document
    MENU.write_text(text)


if __name__ == "__main__":
    sys.exit(main())
