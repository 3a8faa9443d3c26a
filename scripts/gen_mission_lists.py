#!/usr/bin/env python3
"""Writes the two mission-list panels of data/templates/main_menu.json: one
button per mission bound to the list's selection with its index, its number,
two lock pictures on each (a shade over the button and a strip under it), a
punch animation, the panel's title and its back button, laid out as a grid
centred on the screen (reference pixels of a 1280 x 720 canvas).

Run again after changing the counts; only the two panel objects change."""
import json
import pathlib
import sys

MENU = pathlib.Path(__file__).resolve().parent.parent / "data/templates/main_menu.json"
LISTS = [
    # panel, list component, selection operation, missions, title, columns, cell width and height
    ("ParkingMissionsPanel", "ParkingEventsManager", "SelectParkingEvent", 22, "PARKING", 6, 150, 100),
    ("StuntsMissionsPanel", "StuntsEventsManager", "SelectStuntsEvent", 10, "STUNTS", 5, 180, 120),
]
GAP = 16


def rect(ax, ay, w, h, dx=0, dy=0):
    """A fixed-size rect whose point (ax, ay) sits on the same point of its parent, moved by (dx, dy)."""
    x0, y0 = dx - w * ax, dy - h * ay
    return {"type": "RectTransform", "anchorMin": [ax, ay], "anchorMax": [ax, ay],
            "offsetMin": [num(x0), num(y0)], "offsetMax": [num(x0 + w), num(y0 + h)]}


def num(x):
    """Whole numbers without a fraction, as the data files write them."""
    x = round(x, 2)
    return int(x) if x == int(x) else x


def stretch(inset_bottom=0, height=None):
    """The parent's whole rect, or a strip of `height` along its bottom."""
    top = [0, 1] if height is None else [0, 0]
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, top[1]],
            "offsetMin": [0, inset_bottom], "offsetMax": [0, 0 if height is None else inset_bottom + height]}
INDENT = 12  # the panels sit at this depth under Canvas


def panel(name, component, op, count, title, columns, w, h):
    root = f"MainMenuUI/Canvas/{name}"
    missions = []
    children = [{"name": "Title", "components": [
        rect(0.5, 1, 700, 64, 0, -40), {"type": "Text", "text": title, "fontSize": 44, "fontStyle": "Bold"}]}]
    rows = (count + columns - 1) // columns
    for i in range(count):
        btn = f"{root}/Mission{i}"
        missions.append({"button": btn, "Lock": f"{btn}/Lock", "Lock1": f"{btn}/Lock1"})
        col, row = i % columns, i // columns
        x = (col - (columns - 1) / 2) * (w + GAP)
        y = ((rows - 1) / 2 - row) * (h + GAP) - 20
        children.append({
            "name": f"Mission{i}",
            "components": [
                rect(0.5, 0.5, w, h, x, y),
                {"type": "Image", "sprite": "Spr_Btn_Mission"},
                {"type": "Button", "onClick": [{"target": root, "component": component, "op": op, "arg": i}]},
                {"type": "TweenAnimation", "amount": [0.15, 0.15, 0.15], "duration": 0.4, "delay": round(0.03 * i, 2)},
            ],
            "children": [
                {"name": "Number", "components": [
                    {"type": "Text", "text": str(i + 1), "fontSize": 40, "fontStyle": "Bold"}]},
                {"name": "Lock", "components": [{"type": "Image", "sprite": "Spr_Lock"}]},
                {"name": "Lock1", "components": [
                    stretch(0, 8), {"type": "Image", "sprite": "Spr_Lock", "color": [0.9, 0.3, 0.25, 1]}]},
            ],
        })
    children.append({
        "name": "BackBtn",
        "components": [
            rect(0, 0, 200, 64, 32, 32),
            {"type": "Image", "sprite": "Spr_Btn_Back"},
            {"type": "Button", "shortcut": "Escape", "onClick": [
                {"target": f"MainMenuUI/PanelSwitches/{name}", "component": "ObjectSwitch", "op": "Hide"},
                {"target": "MainMenuUI/PanelSwitches/ChallangesPanel", "component": "ObjectSwitch", "op": "Show"},
            ]},
        ],
    })
    return {"name": name, "panel": True, "active": False,
            "components": [stretch(), {"type": component, "missions": missions}], "children": children}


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
    for name, *rest in LISTS:
        start, end = object_span(text, name)
        text = text[:start] + compact(panel(name, *rest), INDENT) + text[end:]
    json.loads(text)  # still one valid document
    MENU.write_text(text)


if __name__ == "__main__":
    sys.exit(main())
