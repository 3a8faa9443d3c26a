#!/usr/bin/env python3
"""Lays out user-interface objects of a template or scene file in place.

    scripts/lay_out_ui.py data/templates/main_menu.json scripts/ui_layouts/main_menu.json

The layout file maps object paths (as scene data writes them, from the
template's root: "MainMenuUI/Canvas/MainBGPanel/PlayBtn") to what to set:

    "rect":   where the object sits in its parent's rect, in reference pixels
              (1280 x 720 unless the canvas says otherwise), one of
                {"at": [ax, ay], "size": [w, h], "offset": [dx, dy]}
                    a fixed-size rect: the point (ax, ay) of the rect (0..1,
                    (0, 0) its bottom-left corner) sits on the same point of
                    the parent, moved by the offset;
                {"stretch": [x0, y0, x1, y1], "inset": [left, bottom, right, top]}
                    a rect that stretches between anchor fractions of the
                    parent, moved in from them by the insets;
              written as a RectTransform (anchorMin, anchorMax, offsetMin,
              offsetMax).
    "<Component>": {"field": value, ...}: fields merged into that component
              of the object ("Text": {"fontSize": 30}); Canvas and other
              components the object lacks are added.
    "add":    child objects (scene-data JSON) to place under the object, after
              its other children (drawn over them); "addFirst" before them
              (drawn under them, a panel's background). A child of the same
              name is replaced, so running twice changes nothing. "remove":
              names of children to take out.

Only the objects named change, each rewritten in the files' compact style
(short objects on one line); the rest of the file keeps its text.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from gen_mission_lists import compact, num  # noqa: E402  (the data files' one printer)


class Spans:
    """A JSON parser that remembers where each object of the document starts and ends."""

    def __init__(self, text):
        self.t = text
        self.spans = {}  # id of a parsed dict -> (start, end)

    def ws(self, i):
        while i < len(self.t) and self.t[i] in " \t\r\n":
            i += 1
        return i

    def value(self, i):
        i = self.ws(i)
        c = self.t[i]
        if c == "{":
            start, obj, i = i, {}, self.ws(i + 1)
            if self.t[i] == "}":
                self.spans[id(obj)] = (start, i + 1)
                return obj, i + 1
            while True:
                key, i = self.value(i)
                i = self.ws(i)
                assert self.t[i] == ":", f"':' expected at {i}"
                obj[key], i = self.value(i + 1)
                i = self.ws(i)
                if self.t[i] == "}":
                    self.spans[id(obj)] = (start, i + 1)
                    return obj, i + 1
                assert self.t[i] == ",", f"',' expected at {i}"
                i += 1
        if c == "[":
            arr, i = [], self.ws(i + 1)
            if self.t[i] == "]":
                return arr, i + 1
            while True:
                v, i = self.value(i)
                arr.append(v)
                i = self.ws(i)
                if self.t[i] == "]":
                    return arr, i + 1
                assert self.t[i] == ",", f"',' expected at {i}"
                i += 1
        v, end = json.JSONDecoder().raw_decode(self.t, i)
        return v, end


def rect_of(spec):
    if "at" in spec:
        (ax, ay), (w, h) = spec["at"], spec["size"]
        dx, dy = spec.get("offset", [0, 0])
        x0, y0 = dx - w * ax, dy - h * ay
        return {"type": "RectTransform", "anchorMin": [ax, ay], "anchorMax": [ax, ay],
                "offsetMin": [num(x0), num(y0)], "offsetMax": [num(x0 + w), num(y0 + h)]}
    x0, y0, x1, y1 = spec["stretch"]
    l, b, r, t = spec.get("inset", [0, 0, 0, 0])
    return {"type": "RectTransform", "anchorMin": [x0, y0], "anchorMax": [x1, y1],
            "offsetMin": [num(l), num(b)], "offsetMax": [num(-r), num(-t)]}


def find(roots, path):
    parts = path.split("/")
    level = roots
    obj = None
    for p in parts:
        obj = next((o for o in level if o.get("name") == p), None)
        if obj is None:
            raise SystemExit(f"lay_out_ui: no object '{path}' (missing '{p}')")
        level = obj.get("children", [])
    return obj


def apply(obj, spec):
    comps = obj.setdefault("components", [])
    for key, value in spec.items():
        if key == "rect":
            rt = rect_of(value)
            at = next((i for i, c in enumerate(comps) if c.get("type") == "RectTransform"), None)
            if at is None:
                comps.insert(0, rt)
            else:
                comps[at] = rt
        elif key == "remove":
            obj["children"] = [c for c in obj.get("children", []) if c.get("name") not in value]
        elif key in ("add", "addFirst"):
            kids = obj.setdefault("children", [])
            for n, child in enumerate(value):
                at = next((i for i, c in enumerate(kids) if c.get("name") == child["name"]), None)
                if at is not None:
                    kids[at] = child
                elif key == "add":
                    kids.append(child)
                else:
                    kids.insert(n, child)
        else:
            comp = next((c for c in comps if c.get("type") == key), None)
            if comp is None:
                comp = {"type": key}
                comps.append(comp)
            comp.update(value)
    if not comps:
        del obj["components"]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    file, layout = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    text = file.read_text()
    parser = Spans(text)
    doc, _ = parser.value(0)
    roots = doc.get("templates", doc.get("objects"))
    spec = json.loads(layout.read_text())
    touched = []
    for path, what in spec.items():
        obj = find(roots, path)
        before = (parser.spans[id(obj)], json.dumps(obj))
        apply(obj, what)
        touched.append((obj, before[0]))
    # Objects named inside another named object are rewritten with it.
    edits = {}
    for obj, (start, end) in touched:
        if not any(s <= start and end <= e and (s, e) != (start, end) for _, (s, e) in touched):
            edits[(start, end)] = obj
    out = text
    for (start, end), obj in sorted(edits.items(), reverse=True):
        line_start = out.rfind("\n", 0, start) + 1
        depth = len(out[line_start:start]) - len(out[line_start:start].lstrip(" "))
        out = out[:start] + compact(obj, depth) + out[end:]
    json.loads(out)  # still a JSON document
    if out != text:
        file.write_text(out)


if __name__ == "__main__":
    main()
