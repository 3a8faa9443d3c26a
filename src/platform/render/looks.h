// How things without a material of their own look: data/looks.json.
//
//   {
//     "world": {
//       "static":  "#9C9A92",            colliders without a renderer
//       "trigger": "#FFD24A40",          trigger volumes without a look
//       "ground":  {"minFootprint": 200, "tile": 10, "colors": ["#5E7F4A", "#58784A"]},
//       "sun": [0.35, 0.85, 0.4], "ambient": 0.55, "fog": [80, 650]
//     },
//     "components": {                    an object's colliders, by a component it carries
//       "MissionTrigger": {"color": "#FF7A1A59"},
//       "CashCollect_Trigger": {"color": "#2FBF4F", "mesh": "Sphere", "scale": 0.35}
//     },
//     "sprites": {                       images, by sprite name; "Spr_Btn_*" matches a prefix
//       "Spr_Btn_*": {"color": "#2E6FD8"},
//       "Spr_PanelBG": {"color": "#141C28E6", "label": ""},
//       "Spr_SteeringWheel": {"color": "#30343A", "round": true},
//       "Spr_Sticker_0": {"color": "#2B3646", "texture": "Sticker_Star"}   drawn over the colour
//     },
//     "ui": {"sliderTrack": "#0D121A99", "sliderFill": "#F5A623"}   sliders without images
//   }
//
// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1; a colour's
// alpha below 1 draws translucent. A sprite's label is the text drawn on an
// image that has no Text of its own; by default a button's sprite, and any
// "Spr_Btn_" sprite (an on-screen pedal), reads its name ("Spr_Btn_FreeRoam"
// reads "Free Roam"), and other sprites read nothing.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/math.h"

namespace render {

struct WorldLook {
    engine::Color color{0.6f, 0.6f, 0.6f, 1};
    engine::MeshShape mesh = engine::MeshShape::Cube;
    float scale = 1;  // of the collider's box
};

struct SpriteLook {
    engine::Color color{1, 1, 1, 1};
    std::optional<std::string> label;  // unset: the default rule
    bool round = false;                // a disc or a pill rather than a rounded rect
    std::string texture;               // a texture asset the sprite shows (a sticker's picture)
};

struct GroundLook {
    float minFootprint = 200;  // metres on both sides: a static box this big is ground
    float tile = 10;           // metres
    engine::Color colors[2] = {{0.37f, 0.50f, 0.29f, 1}, {0.35f, 0.47f, 0.29f, 1}};
};

class Looks {
public:
    // Reads a looks file; problems are appended as "file: where: what". A
    // missing or bad entry keeps its default.
    void load(const std::filesystem::path& file, std::vector<std::string>& errors);

    WorldLook staticLook{{0.61f, 0.60f, 0.57f, 1}, engine::MeshShape::Cube, 1};
    WorldLook triggerLook{{1.0f, 0.82f, 0.29f, 0.25f}, engine::MeshShape::Cube, 1};
    GroundLook ground;
    engine::Vec3 sun = engine::normalize(engine::Vec3{0.35f, 0.85f, 0.4f});  // towards the sun
    float ambient = 0.55f;
    float fogStart = 80, fogEnd = 650;  // metres
    engine::Color sliderTrack{0.05f, 0.07f, 0.10f, 0.6f};
    engine::Color sliderFill{0.96f, 0.65f, 0.14f, 1};

    // The look of a component class's colliders; null for none.
    const WorldLook* component(std::string_view className) const;
    SpriteLook sprite(std::string_view spriteName) const;
    const std::map<std::string, WorldLook, std::less<>>& components() const { return components_; }
    // The texture names sprites' looks show, with the sprite (or prefix*) that names each.
    std::vector<std::pair<std::string, std::string>> spriteTextures() const;

private:
    std::map<std::string, WorldLook, std::less<>> components_;
    std::map<std::string, SpriteLook, std::less<>> sprites_;         // exact names
    std::vector<std::pair<std::string, SpriteLook>> spritePrefixes_;  // longest first
};

// "Spr_Btn_FreeRoam" → "Free Roam": the part after the last known prefix, split at capitals.
std::string spriteCaption(std::string_view spriteName);

}  // namespace render
