#!/usr/bin/env python3
"""Writes data/templates/garage_ui.json: the garage's controller and user
interface, with the vehicle selection, the garage manager and its button
highlighter on one root object (which also holds the vehicle's spawn point), the main panel with its stat bars, photo mode, the modification menu
and one panel per customisation kind. Every item button carries its item
number (or colour string) and a lock icon; every purchase button shows its
price.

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
             "components": [{"type": "Slider", "minValue": 1, "maxValue": 10, "value": 3}]},
            {"name": "OpacitySlider", "children": [text("Label", "OPACITY")],
             "components": [{"type": "Slider", "minValue": 0.1, "maxValue": 1, "value": 1}]},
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
    text = compact({"templates": [template()]}, 0) + "\n"
    json.loads(text)
    OUT.write_text(text)


if __name__ == "__main__":
    sys.exit(main())
