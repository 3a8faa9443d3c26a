#!/usr/bin/env python3
"""Writes data/templates/garage_ui.json: the garage's controller and user
interface, with the vehicle selection, the garage manager and its button
highlighter on one root object (which also holds the vehicle's spawn point), the main panel with its stat bars, photo mode, the modification menu
and one panel per customisation kind. Every item button carries its item
number (or colour string) and a lock icon; every purchase button shows its
price.

The screens are laid out as a UI designer would, in reference pixels of a
1280 x 720 canvas pinned to its corners and edges so that a 19.5:9 phone
gains room at the sides: `layout()` below, written into the tree by the
layout tool's own functions (scripts/lay_out_ui.py).

The components sit on the root in this order on purpose, and the camera rig
(with the decal brush) below it: the vehicle selection creates the shown
vehicle in its start step, which the garage manager's and the brush's start
steps then read.

Run again after changing the items, prices or colours below."""
import json
import pathlib
import sys

sys.dont_write_bytecode = True  # no cache beside the scripts
from gen_mission_lists import compact  # the data files' layout: short objects on one line
from lay_out_ui import apply, find, rect_of  # the layout files' rects, applied to the generated tree

OUT = pathlib.Path(__file__).resolve().parent.parent / "data/templates/garage_ui.json"
ROOT = "GarageController"
CANVAS = f"{ROOT}/Canvas"

PRICES = {"VinylsPrice": 1000, "RimPrice": 1500, "SpoilerPrice": 2000, "SkooperPrice": 1200}
INITIAL_SMOKE = "FFFFFF"
# Item counts: every vehicle template has this many of each.
VINYLS, RIMS, TIRE_WIDTHS, SPOILERS, SKOOPERS = 2, 3, 2, 2, 2
TIRE_LABELS = ["Standard", "Wide"]
STICKERS = 4  # the brush's sticker textures, in order

PAINT = [("Red", "D32F2F"), ("Orange", "F57C00"), ("Yellow", "FBC02D"), ("Green", "388E3C"),
         ("Blue", "1976D2"), ("Purple", "7B1FA2"), ("White", "F5F5F5"), ("Graphite", "2B2B2B")]
SMOKE = [("White", "FFFFFF"), ("Red", "FF3B30"), ("Blue", "2F80ED"), ("Green", "27AE60"),
         ("Yellow", "F2C94C"), ("Purple", "9B51E0")]
PARTS = [("Silver", "C0C0C8"), ("Black", "1A1A1A"), ("Gold", "D4AF37"), ("Red", "C62828"),
         ("Blue", "1565C0"), ("White", "FAFAFA")]
NEON = [("Cyan", [0.0, 0.9, 1.0, 1]), ("Magenta", [1.0, 0.0, 0.8, 1]), ("Lime", [0.6, 1.0, 0.0, 1])]

# The garage camera's viewpoints, by number: the view each panel opens on.
VIEW = {"initial": 0, "paint": 1, "decals": 2, "rims": 3, "smoke": 4, "spoiler": 5, "skooper": 6}

# The panel buttons also glide the camera rig's orbit pivot to the panel's viewpoint.
LERP_CAMERA = (ROOT, "LerpCamera")
# The camera rig (orbit camera, decal brush, viewpoints) is a copy of its own
# template under the controller.
CAMERAS = f"{ROOT}/Cameras"


def rgba(hex_string):
    return [round(int(hex_string[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [1]


def call(op, arg=None, target=ROOT, component="Garage_Manager"):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def view(name):
    return [call("StartCamLerp", VIEW[name], *LERP_CAMERA)] if LERP_CAMERA else []


def button(name, sprite, calls, active=True, children=None, color=None):
    image = {"type": "Image", "sprite": sprite}
    if color is not None:
        image["color"] = color
    o = {"name": name, "components": [image, {"type": "Button", "onClick": calls}]}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def text(name, value):
    return {"name": name, "components": [{"type": "Text", "text": value}]}


def lock():
    return {"name": "Lock", "components": [{"type": "Image", "sprite": "Spr_Lock"}]}


def panel(name, children, active=False):
    o = {"name": name, "panel": True, "children": children}
    if not active:
        o["active"] = False
    return o


def page(name, children, active=True):
    o = {"name": name, "children": children}
    if not active:
        o["active"] = False
    return o


def swatches(op, colours):
    return [button(n, "Spr_Swatch", [call(op, h)], color=rgba(h)) for n, h in colours]


def items(prefix, sprite, op, count):
    return [button(f"{prefix}_{i}", f"{sprite}_{i}", [call(op, i)], children=[lock()]) for i in range(count)]


def purchase(op, price):
    return button("PurchaseBtn", "Spr_Btn_Purchase", [call(op)], active=False, children=[text("Price", f"{price} $")])


def save(op):
    return button("SaveBtn", "Spr_Btn_Save", [call(op)], active=False)


def back(op, to_view="initial"):
    return button("BackBtn", "Spr_Btn_Back", [call(op)] + view(to_view))


def confirmation(name, message, watch_op, back_op):
    return panel(name, [
        text("Message", message),
        button("WatchAdBtn", "Spr_Btn_WatchAd", [call(watch_op)]),
        button("BackBtn", "Spr_Btn_No", [call(back_op)]),
    ])


def selection_panel():
    sel = [ROOT, "VehicleSelection"]
    return {"name": "MainSelectionPanel", "children": [
        text("NameText", ""),
        text("PriceText", "OWNED"),
        text("Status", "Status: Unlocked"),
        button("LeftBtn", "Spr_Btn_Left", [call("LeftBtnFun", None, *sel)], active=False),
        button("RightBtn", "Spr_Btn_Right", [call("RightBtnFun", None, *sel)]),
        button("BuyBtn", "Spr_Btn_Buy", [call("BuyBtn", None, *sel)], active=False),
        button("SelectBtn", "Spr_Btn_Select", [call("SelectBtn", None, *sel)]),
        button("TuneBtn", "Spr_Btn_Tune", [call("GaragePanel_Modify")]),
    ]}


def stat_bar(name, label, top):
    return {"name": name, "children": [text("Label", label)],
            "components": [{"type": "Slider", "minValue": 0, "maxValue": top, "value": 0}]}


def main_panel():
    return panel("GarageMainPanel", [
        selection_panel(),
        {"name": "VehicleStats", "children": [
            stat_bar("Speed", "SPEED", 300), stat_bar("Acceleration", "ACCELERATION", 20),
            stat_bar("Handle", "HANDLING", 10), stat_bar("Grip", "GRIP", 10)]},
        button("PhotoModeBtn", "Spr_Btn_Photo", [call("GaragePanel_PhotoMode")]),
        button("BackBtn", "Spr_Btn_Back", [call("GaragePanel_Back")]),
    ], active=True)


def modification_panel():
    def entry(name, sprite, op, v):
        return button(name, sprite, [call(op)] + view(v))
    return panel("ModificationPanel", [
        entry("PaintBtn", "Spr_Btn_Paint", "ModifyPanel_Paint", "paint"),
        entry("VinylsBtn", "Spr_Btn_Vinyls", "ModifyPanel_Vinyls", "paint"),
        entry("DecalsBtn", "Spr_Btn_Decals", "ModifyPanel_Decal", "decals"),
        entry("RimsBtn", "Spr_Btn_Rims", "ModifyPanel_Rim", "rims"),
        entry("SmokeBtn", "Spr_Btn_Smoke", "ModifyPanel_Smoke", "smoke"),
        entry("SpoilersBtn", "Spr_Btn_Spoilers", "ModifyPanel_Spoiler", "spoiler"),
        entry("SkoopersBtn", "Spr_Btn_Skoopers", "ModifyPanel_Skooper", "skooper"),
        entry("NeonBtn", "Spr_Btn_Neon", "ModifyPanel_Neon", "initial"),
        back("ModifyPanel_Back"),
    ])


def paint_panels():
    return [
        panel("PaintPanel", [
            page("Colors", swatches("PaintPanel_ApplyPaint", PAINT)),
            save("PaintPanel_AdConfirmation_Btn"),
            back("PaintPanel_Back", "initial"),
        ]),
        confirmation("Paint_ConfirmationPanel", "Watch a short video to keep this paint?",
                     "PaintPanel_WatchAd", "PaintPanel_Confirmation_Back"),
        panel("VinylsPanel", [
            page("Vinyals_Bottom", items("Vinyl", "Spr_Vinyl", "VinylsPanel_ApplyVinyl", VINYLS)),
            page("Vinyls_Bottom_Bolide", items("Vinyl", "Spr_VinylBolide", "VinylsPanel_ApplyVinyl", VINYLS),
                 active=False),
            purchase("VinylsPanel_PurchaseVinyl", PRICES["VinylsPrice"]),
            save("VinylsPanel_AdConfirmation_Btn"),
            button("RemoveBtn", "Spr_Btn_Remove", [call("VinylsPanel_RemoveVinyl")], active=False),
            back("VinylsPanel_Back"),
        ]),
        panel("SmokePanel", [
            page("Colors", swatches("SmokePanel_ApplySmokeColor", SMOKE)),
            save("SmokePanel_AdConfirmation_Btn"),
            back("SmokePanel_Back"),
        ]),
        confirmation("Smoke_ConfirmationPanel", "Watch a short video to keep this smoke colour?",
                     "SmokePanel_WatchAd", "SmokePanel_Confirmation_Back"),
        panel("NeonPanel", [
            page("Colors", [{"name": n, "components": [{"type": "Image", "sprite": "Spr_Swatch", "color": c}]}
                            for n, c in NEON]),
            button("BackBtn", "Spr_Btn_Back", [call("NeonPanel_Back")]),
        ]),
    ]


def parts_panels():
    widths = [button(f"Width_{i}", "Spr_Tire_Width", [call("RimsPanel_SelectWidth", i)],
                     children=[text("Label", TIRE_LABELS[i])]) for i in range(TIRE_WIDTHS)]

    def tab(name, op, active=True):
        return button(name, "Spr_Btn_Tab", [call(op)], active=active)

    def part_panel(name, prefix, kind, select_op, paint_op, choice_tab_op, colour_tab_op, buy_op, save_op,
                   remove_op, back_op, count, price):
        choice, colours = f"{kind}Selection", f"{kind[0].upper()}{kind[1:]}ColorSelection"
        return panel(name, [
            tab(f"{prefix}SelectionBtn", choice_tab_op, active=False),
            tab(f"{prefix}ColorSelectionBtn", colour_tab_op, active=False),
            page(choice, items(prefix, f"Spr_{prefix}", select_op, count)),
            page(colours, swatches(paint_op, PARTS), active=False),
            purchase(buy_op, price),
            save(save_op),
            button("RemoveBtn", "Spr_Btn_Remove", [call(remove_op)]),
            back(back_op),
        ])

    return [
        panel("RimsPanel", [
            tab("RimSelectionBtn", "RimsPanel_RimSelection_Btn", active=False),
            tab("RimColorSelectionBtn", "RimsPanel_ColorSelection_Btn"),
            tab("TireWidthBtn", "RimsPanel_TireWidth_Btn"),
            page("rimSelection", items("Rim", "Spr_Rim", "RimsPanel_SelectRim", RIMS)),
            page("RimColorSelection", swatches("RimsPanel_ApplyPaint", PARTS), active=False),
            page("TireWidth", widths, active=False),
            purchase("Rims_PurchaseRim", PRICES["RimPrice"]),
            save("Rim_AdConfirmation_Btn"),
            back("RimsPanel_Back"),
        ]),
        part_panel("SpoilerPanel", "Spoiler", "spoiler", "SpoilerPanel_SelectSpoiler", "SpoilerPanel_ApplyPaint",
                   "SpoilerPanel_SpoilerSelection_Btn", "SpoilerPanel_spoilerColorSelection_Btn",
                   "SpoilerPanel_PurchaseSpoiler", "SpoilerPanel_AdConfirmation_Btn", "SpoilerPanel_RemoveSpoiler",
                   "SpoilerPanel_Back", SPOILERS, PRICES["SpoilerPrice"]),
        part_panel("RoofSkooperPanel", "Skooper", "skooper", "SkooperPanel_SelectSkooper", "SkooperPanel_ApplyPaint",
                   "SkooperPanel_SkooperSelection_Btn", "SkooperPanel_skooperColorSelection_Btn",
                   "SkooperPanel_PurchaseSkooper", "SkooperPanel_AdConfirmation_Btn", "SkooperPanel_RemoveSkooper",
                   "SkooperPanel_Back", SKOOPERS, PRICES["SkooperPrice"]),
    ]


def decal_panels():
    return [
        panel("DecalsPanel", [
            page("Stickers", [button(f"Sticker_{i}", f"Spr_Sticker_{i}", [call("Decals_SelectDecal", i)])
                              for i in range(STICKERS)]),
            {"name": "CurrentlySelected", "components": [{"type": "Image", "sprite": "Spr_Sticker_0"}]},
            {"name": "BrushSizeSlider", "children": [text("Label", "SIZE")],
             "components": [{"type": "Slider", "minValue": 1, "maxValue": 10, "value": 3,
                             "onValueChanged": [call("BrushSize")]}]},
            {"name": "OpacitySlider", "children": [text("Label", "OPACITY")],
             "components": [{"type": "Slider", "minValue": 0.1, "maxValue": 1, "value": 1,
                             "onValueChanged": [call("Opacity")]}]},
            button("ApplyBtn", "Spr_Btn_Apply", [call("Decals_ApplySticker")]),
            button("ClearBtn", "Spr_Btn_Clear", [call("Decals_Clear")]),
            button("SaveBtn", "Spr_Btn_Save", [call("Decals_Save_Btn")]),
            back("Decals_Back"),
        ]),
        confirmation("Decals_ConfirmationPanel", "Watch a short video to keep these decals for this drive?",
                     "Decals_WatchAd", "Decals_Confirmation_Back"),
    ]


def canvas():
    return {"name": "Canvas", "children": [
        {"name": "TopBar", "children": [
            {"name": "CashIcon", "components": [{"type": "Image", "sprite": "Spr_Cash"}]},
            text("Cash_Text", "0"),
            {"name": "DiamondIcon", "components": [{"type": "Image", "sprite": "Spr_Diamond"}]},
            text("Diamond_Text", "0"),
        ]},
        main_panel(),
        panel("WarningPanel", [
            text("Message", "Not enough cash for this vehicle."),
            button("OkBtn", "Spr_Btn_Yes", [call("InsufficeintCashOkButton", None, ROOT, "VehicleSelection")]),
        ]),
        panel("PhotoModePanel", [button("BackBtn", "Spr_Btn_Back", [call("PhotoModePanel_Back")])]),
        modification_panel(),
    ] + paint_panels() + decal_panels() + parts_panels()}


def manager():
    c, m = CANVAS, f"{CANVAS}/ModificationPanel"

    def locks(panel_path, prefix, count):
        return [f"{panel_path}/{prefix}_{i}/Lock" for i in range(count)]

    fields = {
        "type": "Garage_Manager",
        "initialSmokeValue": INITIAL_SMOKE,
        **PRICES,
        "VinylLocks": locks(f"{c}/VinylsPanel/Vinyals_Bottom", "Vinyl", VINYLS),
        "BolideVinylLocks": locks(f"{c}/VinylsPanel/Vinyls_Bottom_Bolide", "Vinyl", VINYLS),
        "RimLocks": locks(f"{c}/RimsPanel/rimSelection", "Rim", RIMS),
        "SpoilerLocks": locks(f"{c}/SpoilerPanel/spoilerSelection", "Spoiler", SPOILERS),
        "SkooperLocks": locks(f"{c}/RoofSkooperPanel/skooperSelection", "Skooper", SKOOPERS),
        "VehicleStats": f"{c}/GarageMainPanel/VehicleStats",
        "Cash_Text": f"{c}/TopBar/Cash_Text",
        "Diamond_Text": f"{c}/TopBar/Diamond_Text",
        "GarageMainPanel": f"{c}/GarageMainPanel",
        "PhotoModePanel": f"{c}/PhotoModePanel",
        "ModificationPanel": m,
        "PaintPanel": f"{c}/PaintPanel",
        "VinylsPanel": f"{c}/VinylsPanel",
        "RimsPanel": f"{c}/RimsPanel",
        "SmokePanel": f"{c}/SmokePanel",
        "SpoilerPanel": f"{c}/SpoilerPanel",
        "NeonPanel": f"{c}/NeonPanel",
        "RoofSkooperPanel": f"{c}/RoofSkooperPanel",
        "spoilerSelection": f"{c}/SpoilerPanel/spoilerSelection",
        "SpoilerColorSelection": f"{c}/SpoilerPanel/SpoilerColorSelection",
        "SpoilerSelectionPanel_SpoilerSelectionBtn": f"{c}/SpoilerPanel/SpoilerSelectionBtn",
        "SpoilerSelectionPanel_SpoilerColorSelectionBtn": f"{c}/SpoilerPanel/SpoilerColorSelectionBtn",
        "Decals_btn": f"{m}/DecalsBtn",
        "Vinyls_Btn": f"{m}/VinylsBtn",
        "Spoilers_btn": f"{m}/SpoilersBtn",
        "Skoopers_btn": f"{m}/SkoopersBtn",
        "RemoveVinyl_Btn": f"{c}/VinylsPanel/RemoveBtn",
        "rimSelection": f"{c}/RimsPanel/rimSelection",
        "RimColorSelection": f"{c}/RimsPanel/RimColorSelection",
        "TireWidth": f"{c}/RimsPanel/TireWidth",
        "RimSelectionPanel_RimColorSelectionBtn": f"{c}/RimsPanel/RimColorSelectionBtn",
        "RimSelectionPanel_RimSelectionBtn": f"{c}/RimsPanel/RimSelectionBtn",
        "RimSelectionPanel_TireWidthBtn": f"{c}/RimsPanel/TireWidthBtn",
        "skooperSelection": f"{c}/RoofSkooperPanel/skooperSelection",
        "SkooperColorSelection": f"{c}/RoofSkooperPanel/SkooperColorSelection",
        "SkooperSelectionPanel_SkooperSelectionBtn": f"{c}/RoofSkooperPanel/SkooperSelectionBtn",
        "SkooperSelectionPanel_SkooperColorSelectionBtn": f"{c}/RoofSkooperPanel/SkooperColorSelectionBtn",
        "VinylSave_Btn": f"{c}/VinylsPanel/SaveBtn",
        "PaintSave_Btn": f"{c}/PaintPanel/SaveBtn",
        "SmokeSave_Btn": f"{c}/SmokePanel/SaveBtn",
        "SpoilerSave_Btn": f"{c}/SpoilerPanel/SaveBtn",
        "SkooperSave_Btn": f"{c}/RoofSkooperPanel/SaveBtn",
        "RimsSave_Btn": f"{c}/RimsPanel/SaveBtn",
        "VinylPurchase_Btn": f"{c}/VinylsPanel/PurchaseBtn",
        "SpoilerPurchase_Btn": f"{c}/SpoilerPanel/PurchaseBtn",
        "SkooperPurchase_Btn": f"{c}/RoofSkooperPanel/PurchaseBtn",
        "RimsPurchase_Btn": f"{c}/RimsPanel/PurchaseBtn",
        "Paint_ConfirmationPanel": f"{c}/Paint_ConfirmationPanel",
        "Smoke_ConfirmationPanel": f"{c}/Smoke_ConfirmationPanel",
        "Vinyals_Bottom": f"{c}/VinylsPanel/Vinyals_Bottom",
        "Vinyls_Bottom_Bolide": f"{c}/VinylsPanel/Vinyls_Bottom_Bolide",
        "Sfx": f"{ROOT}/Sfx",
        "Music": f"{ROOT}/Music",
        "BtnSound": "Clip_Button",
    }
    fields.update(decal_fields())
    return fields


def decal_fields():
    """The garage manager's decal panel, and the brush on the rig's camera."""
    d = f"{CANVAS}/DecalsPanel"
    return {
        "brushPaint": f"{CAMERAS}/Main Camera",
        "Brush": f"{CAMERAS}/Main Camera/Brush",
        "BrushSizeSlider": f"{d}/BrushSizeSlider",
        "OpacitySlider": f"{d}/OpacitySlider",
        "CurrentlySelected": f"{d}/CurrentlySelected",
        "DecalsPanel": d,
        "Decals_ConfirmationPanel": f"{CANVAS}/Decals_ConfirmationPanel",
    }


def selection():
    c = f"{CANVAS}/GarageMainPanel"
    s = f"{c}/MainSelectionPanel"
    return {
        "type": "VehicleSelection",
        "BtnClick": f"{ROOT}/Sfx",
        "MainSelectionPanel": s,
        "WarningPanel": f"{CANVAS}/WarningPanel",
        "SpawnPoint": f"{ROOT}/SpawnPoint",
        "Cars": [], "Price": [], "Name": [],
        "Speed": f"{c}/VehicleStats/Speed",
        "Acceleration": f"{c}/VehicleStats/Acceleration",
        "Handle": f"{c}/VehicleStats/Handle",
        "Grip": f"{c}/VehicleStats/Grip",
        "SpeedValue": [], "AccelerationValue": [], "HandleValue": [], "GripValue": [],
        "PriceText": f"{s}/PriceText",
        "NameText": f"{s}/NameText",
        "Status": f"{s}/Status",
        "TuneButton": f"{s}/TuneBtn",
        "LeftBtn": f"{s}/LeftBtn",
        "RightBtn": f"{s}/RightBtn",
        "selectbtn": f"{s}/SelectBtn",
        "buyBtn": f"{s}/BuyBtn",
    }


def highlighter():
    c = CANVAS
    return {
        "type": "ButtonsSelection_Handler",
        "Selected": [1.0, 0.78, 0.1, 1],
        "NotSelected": [1, 1, 1, 1],
        "RimsBtn_image": [f"{c}/RimsPanel/rimSelection/Rim_{i}" for i in range(RIMS)],
        "TiresBtn_text": [f"{c}/RimsPanel/TireWidth/Width_{i}/Label" for i in range(TIRE_WIDTHS)],
        "SkoopersBtn_image": [f"{c}/RoofSkooperPanel/skooperSelection/Skooper_{i}" for i in range(SKOOPERS)],
        "SpoilerBtn_image": [f"{c}/SpoilerPanel/spoilerSelection/Spoiler_{i}" for i in range(SPOILERS)],
    }


def camera_mover():
    v = f"{CAMERAS}/Viewpoints"
    return {
        "type": "LerpCamera",
        "Camera": f"{CAMERAS}/CameraPivot",
        "initialPosition": f"{v}/Initial",
        "PaintPosition": f"{v}/Paint",
        "DecalsPosition": f"{v}/Decals",
        "RimPosition": f"{v}/Rim",
        "SmokePosition": f"{v}/Smoke",
        "SpoilerPosition": f"{v}/Spoiler",
        "RoofSpookPosition": f"{v}/RoofSkooper",
    }

# ---------------------------------------------------------------------------
# Layout: rects in the layout files' form ("at" a point of the parent with a
# size and an offset, or "stretch" between anchors with insets), by object
# path below the canvas.

WHITE, MUTED, GOLD = "#FFFFFFFF", "#9FB0C4FF", "#FFD24AFF"
FILL = {"stretch": [0, 0, 1, 1]}
BACK = {"rect": {"at": [0, 1], "size": [180, 60], "offset": [32, -24]}, "Button": {"shortcut": "Escape"}}
# The bottom tray every part panel shows its choices in, and the row of tabs above it.
TRAY = {"at": [0.5, 0], "size": [760, 140], "offset": [0, 24]}
TAB_Y = 24 + 140 + 12
# The bottom-right action (save, purchase) and the bottom-left one (remove).
ACTION = {"at": [1, 0], "size": [220, 80], "offset": [-32, 32]}
REMOVE = {"rect": {"at": [0, 0], "size": [200, 64], "offset": [32, 40]}}


def at(ax, ay, w, h, dx=0, dy=0):
    return {"at": [ax, ay], "size": [w, h], "offset": [dx, dy]}


def label(name, value, rect, size, color=WHITE, bold=True, align=None):
    t = {"type": "Text", "text": value, **text_style(size, color, bold, align)}
    return {"name": name, "components": [rect_of(rect), t]}


def backdrop(name, rect, color=None):
    image = {"type": "Image", "sprite": "Spr_PanelBG"}
    if color:
        image["color"] = color
    return {"name": name, "components": [rect_of(rect), image]}


def title(value):
    return label("Title", value, at(0.5, 1, 600, 60, 0, -24), 40)


def row(parent, names, w, h, gap):
    """Fixed-size cells centred side by side in the parent."""
    step = w + gap
    first = -(len(names) - 1) / 2 * step
    return {f"{parent}/{n}": {"rect": at(0.5, 0.5, w, h, first + i * step)} for i, n in enumerate(names)}


def text_style(size, color=WHITE, bold=True, align=None):
    t = {"fontSize": size}
    if color != WHITE:
        t["color"] = color
    if bold:
        t["fontStyle"] = "Bold"
    if align:
        t["alignment"] = align
    return t


def dialog(name, ok, no=None, ok_key="Return"):
    """A message over a shade in a box at the screen's centre, its answers below it."""
    lay = {
        name: {"rect": FILL, "addFirst": [backdrop("Shade", FILL, "#FFFFFF80"),
                                          backdrop("Background", at(0.5, 0.5, 640, 300))]},
        f"{name}/Message": {"rect": at(0.5, 0.5, 580, 120, 0, 40), "Text": text_style(28)},
    }
    if no is None:
        lay[f"{name}/{ok}"] = {"rect": at(0.5, 0.5, 220, 70, 0, -80), "Button": {"shortcut": ok_key}}
    else:
        lay[f"{name}/{ok}"] = {"rect": at(0.5, 0.5, 240, 70, -130, -80), "Button": {"shortcut": ok_key}}
        lay[f"{name}/{no}"] = {"rect": at(0.5, 0.5, 220, 70, 130, -80), "Button": {"shortcut": "Escape"}}
    return lay


def pill(icon, value, glyph, glyph_color, w, dx):
    """A dark pill at the top-right with its sign at the left and the amount beside it."""
    return {
        icon: {"rect": at(1, 1, w, 52, dx, -24),
               "add": [label("Icon", glyph, at(0, 0.5, 40, 40, 28, 0), 28, glyph_color)]},
        value: {"rect": at(1, 1, w - 44, 52, dx, -24), "Text": text_style(26)},
    }


def tabs(panel_name, slots):
    """The tab row above the tray: each slot a list of alternative tabs (one shows at a time) with its label."""
    lay = {}
    for i, alternatives in enumerate(slots):
        x = (i - (len(slots) - 1) / 2) * 200
        for name, caption in alternatives:
            lay[f"{panel_name}/{name}"] = {
                "rect": at(0.5, 0, 190, 52, x, TAB_Y),
                "add": [label("Label", caption, FILL, 22)]}
    return lay


def items_page(path, prefix, count, w=150, h=110, locks=True):
    lay = {path: {"rect": TRAY}}
    names = [f"{prefix}_{i}" for i in range(count)]
    lay.update(row(path, names, w, h, 16))
    if locks:
        for n in names:
            lay[f"{path}/{n}/Lock"] = {"rect": at(1, 1, 36, 36, -6, -6)}
    return lay


def swatch_page(path, colours, size=76):
    lay = {path: {"rect": TRAY}}
    lay.update(row(path, [n for n, _ in colours], size, size, 12))
    return lay


def purchase_button(path):
    """The purchase action with what it does on top and the price below, since its texts hide the caption."""
    return {path: {"rect": ACTION, "add": [label("Label", "Purchase", at(0.5, 1, 200, 36, 0, -8), 24)]},
            f"{path}/Price": {"rect": at(0.5, 0, 200, 28, 0, 10), "Text": text_style(20, GOLD)}}


def part_panel_layout(name, heading, extra=None):
    lay = {name: {"rect": FILL, "addFirst": [backdrop("Tray", TRAY), title(heading)]},
           f"{name}/BackBtn": BACK,
           f"{name}/SaveBtn": {"rect": ACTION, "Button": {"shortcut": "Return"}}}
    lay.update(extra or {})
    return lay


def stats_layout():
    s = "GarageMainPanel/VehicleStats"
    lay = {s: {"rect": at(0, 0, 380, 230, 32, 32),
               "addFirst": [backdrop("Background", FILL)]}}
    for i, n in enumerate(["Speed", "Acceleration", "Handle", "Grip"]):
        lay[f"{s}/{n}"] = {"rect": at(0, 1, 340, 14, 20, -48 - i * 52)}
        lay[f"{s}/{n}/Label"] = {"rect": at(0, 0, 300, 24, 0, 18), "Text": text_style(18, MUTED, align="MiddleLeft")}
    return lay


def decals_layout():
    d = "DecalsPanel"

    def right(w, h, dx, dy, ay=1):
        return at(1, ay, w, h, dx, dy)

    lay = {
        d: {"rect": FILL, "addFirst": [
            backdrop("Tools", {"stretch": [1, 0, 1, 1], "inset": [-336, 24, 24, 100]}), title("DECALS"),
            label("StickerLabel", "STICKER", right(280, 28, -40, -112), 18, MUTED, align="MiddleLeft"),
            label("SelectedLabel", "SELECTED", right(140, 28, -156, -250), 18, MUTED, align="MiddleLeft")]},
        f"{d}/Stickers": {"rect": right(280, 64, -40, -144)},
        f"{d}/CurrentlySelected": {"rect": right(80, 80, -60, -224)},
        f"{d}/BrushSizeSlider": {"rect": right(280, 16, -40, -356)},
        f"{d}/OpacitySlider": {"rect": right(280, 16, -40, -420)},
        f"{d}/ApplyBtn": {"rect": right(280, 64, -40, 116, 0), "Button": {"shortcut": "Return"}},
        f"{d}/ClearBtn": {"rect": right(136, 56, -184, 44, 0)},
        f"{d}/SaveBtn": {"rect": right(136, 56, -40, 44, 0)},
        f"{d}/BackBtn": BACK,
    }
    lay.update(row(f"{d}/Stickers", [f"Sticker_{i}" for i in range(STICKERS)], 64, 64, 8))
    for s in ("BrushSizeSlider", "OpacitySlider"):
        lay[f"{d}/{s}/Label"] = {"rect": at(0, 0, 280, 24, 0, 20), "Text": text_style(18, MUTED, align="MiddleLeft")}
    return lay


def layout():
    sel = "GarageMainPanel/MainSelectionPanel"
    lay = {
        "TopBar": {"rect": FILL},
        **pill("TopBar/CashIcon", "TopBar/Cash_Text", "$", "#3CD26AFF", 200, -24),
        **pill("TopBar/DiamondIcon", "TopBar/Diamond_Text", "\u25c6", "#47D7FFFF", 170, -240),
        "GarageMainPanel": {"rect": FILL},
        sel: {"rect": FILL},
        f"{sel}/NameText": {"rect": at(0.5, 1, 600, 60, 0, -24), "Text": text_style(44)},
        f"{sel}/PriceText": {"rect": at(0.5, 1, 400, 40, 0, -86), "Text": text_style(28, GOLD)},
        f"{sel}/Status": {"rect": at(0.5, 1, 400, 30, 0, -128), "Text": text_style(20, "#DCE6F2FF", bold=False)},
        f"{sel}/LeftBtn": {"rect": at(0, 0.5, 88, 88, 32, 0), "Button": {"shortcut": "LeftArrow"}},
        f"{sel}/RightBtn": {"rect": at(1, 0.5, 88, 88, -32, 0), "Button": {"shortcut": "RightArrow"}},
        # Buy shows instead of select and tune while the vehicle is not owned.
        f"{sel}/BuyBtn": {"rect": at(1, 0, 280, 90, -32, 32)},
        f"{sel}/SelectBtn": {"rect": at(1, 0, 280, 90, -32, 32), "Button": {"shortcut": "Return"}},
        f"{sel}/TuneBtn": {"rect": at(1, 0, 240, 80, -328, 37)},
        **stats_layout(),
        "GarageMainPanel/BackBtn": BACK,
        "GarageMainPanel/PhotoModeBtn": {"rect": at(0, 1, 180, 60, 32, -96)},
        **dialog("WarningPanel", "OkBtn"),
        "PhotoModePanel": {"rect": FILL},
        "PhotoModePanel/BackBtn": BACK,
        "ModificationPanel": {"rect": FILL, "addFirst": [title("CUSTOMISE")]},
        "ModificationPanel/BackBtn": BACK,
    }
    # Its answer acknowledges: it reads "OK", not its sprite's "Yes".
    lay["WarningPanel/OkBtn"]["add"] = [label("Label", "OK", FILL, 26)]
    for i, n in enumerate(["PaintBtn", "VinylsBtn", "DecalsBtn", "RimsBtn", "SmokeBtn", "SpoilersBtn",
                           "SkoopersBtn", "NeonBtn"]):
        lay[f"ModificationPanel/{n}"] = {"rect": at(0, 1, 240, 56, 32, -112 - i * 64)}

    lay.update(part_panel_layout("PaintPanel", "PAINT", swatch_page("PaintPanel/Colors", PAINT)))
    lay.update(part_panel_layout("SmokePanel", "TIRE SMOKE", swatch_page("SmokePanel/Colors", SMOKE)))
    lay.update(part_panel_layout("NeonPanel", "NEON", swatch_page("NeonPanel/Colors", NEON)))
    del lay["NeonPanel/SaveBtn"]
    lay.update(part_panel_layout("VinylsPanel", "VINYLS", {
        **items_page("VinylsPanel/Vinyals_Bottom", "Vinyl", VINYLS),
        **items_page("VinylsPanel/Vinyls_Bottom_Bolide", "Vinyl", VINYLS),
        **purchase_button("VinylsPanel/PurchaseBtn"),
        "VinylsPanel/RemoveBtn": REMOVE}))
    lay.update(part_panel_layout("RimsPanel", "RIMS & TIRES", {
        **tabs("RimsPanel", [[("RimSelectionBtn", "Rims"), ("RimColorSelectionBtn", "Colours")],
                             [("TireWidthBtn", "Tire Width")]]),
        **items_page("RimsPanel/rimSelection", "Rim", RIMS),
        **swatch_page("RimsPanel/RimColorSelection", PARTS),
        **items_page("RimsPanel/TireWidth", "Width", TIRE_WIDTHS, 180, 80, locks=False),
        **{f"RimsPanel/TireWidth/Width_{i}/Label": {"rect": FILL, "Text": text_style(24)}
           for i in range(TIRE_WIDTHS)},
        **purchase_button("RimsPanel/PurchaseBtn")}))
    for name, prefix, kind, heading in [("SpoilerPanel", "Spoiler", "spoiler", "SPOILERS"),
                                        ("RoofSkooperPanel", "Skooper", "skooper", "ROOF SCOOPS")]:
        colours = f"{kind[0].upper()}{kind[1:]}ColorSelection"
        lay.update(part_panel_layout(name, heading, {
            **tabs(name, [[(f"{prefix}SelectionBtn", heading.title()), (f"{prefix}ColorSelectionBtn", "Colours")]]),
            **items_page(f"{name}/{kind}Selection", prefix, SPOILERS if kind == "spoiler" else SKOOPERS),
            **swatch_page(f"{name}/{colours}", PARTS),
            **purchase_button(f"{name}/PurchaseBtn"),
            f"{name}/RemoveBtn": REMOVE}))
    lay.update(decals_layout())
    for name in ("Paint_ConfirmationPanel", "Smoke_ConfirmationPanel", "Decals_ConfirmationPanel"):
        lay.update(dialog(name, "WatchAdBtn", "BackBtn"))
    return lay


def laid_out(root):
    for path, spec in layout().items():
        apply(find([root], f"{CANVAS}/{path}"), spec)
    return root


def template():
    return {
        "name": ROOT,
        "components": [selection(), manager(), highlighter(), camera_mover()],
        "children": [
            # Where the shown vehicle stands: on the turntable under the garage controller.
            {"name": "SpawnPoint", "position": [0, 0.05, 0], "rotation": [0, 150, 0]},
            {"name": "Sfx", "components": [{"type": "AudioSource"}]},
            {"name": "Music", "components": [{"type": "AudioSource", "clip": "Clip_MenuMusic", "loop": True}]},
            # After the selection's start step: the brush on the camera reads the vehicle in its own.
            {"name": "Cameras", "from": "GarageCameras"},
            canvas(),
        ],
    }


def main():
    text = compact({"templates": [laid_out(template())]}, 0) + "\n"
    json.loads(text)
    OUT.write_text(text)


if __name__ == "__main__":
    sys.exit(main())
