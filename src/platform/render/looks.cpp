/*
 * Reads a JSON file of colours, shapes, sprite looks and lighting over the values a Looks already
 * holds, then answers look-ups from them. load() walks the sections and hands most values to
 * Reader, which either writes the target or adds a message and leaves it alone, so one bad entry
 * does not cost the rest. Sprite entries are split into exact names and prefixes, and load() ends
 * by sorting the prefixes, an order sprite() depends on. spriteCaption() stands apart and uses no
 * loaded data.
 */
#include "platform/render/looks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/reflection.h"

namespace render {
namespace {

using Json = nlohmann::json;

// Text may leave out the '#', and six digits mean full alpha: "FF8000" gives 1, 0.502, 0, 1. Array
// members run from 0 to 1, not to 255. Any other form gives nullopt, which Reader::color reports.
std::optional<engine::Color> colorOf(const Json& j) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        // The digits are checked before byte() runs, because stoi throws on text with no number in
        // it and would quietly read "1G" as 1.
        if ((s.size() != 6 && s.size() != 8) ||
            !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return std::nullopt;
        auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        return engine::Color{byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return std::nullopt;
            v[i] = j[i].get<float>();
            if (!std::isfinite(v[i]) || v[i] < 0 || v[i] > 1) return std::nullopt;
        }
        return engine::Color{v[0], v[1], v[2], v[3]};
    }
    return std::nullopt;
}

// `errors` refers to the caller's list, which is appended to and never cleared here.
struct Reader {
    std::string file;
    std::vector<std::string>& errors;

    void error(const std::string& where, const std::string& what) { errors.push_back(file + ": " + where + ": " + what); }
    void color(const Json& j, const std::string& where, engine::Color& out) {
        if (auto c = colorOf(j)) out = *c;
        else error(where, "expected a colour \"#RRGGBB[AA]\" or [r, g, b(, a)] in 0..1");
    }
    // Both bounds are allowed. A value outside them is refused, not clamped: a scale of 20 is
    // reported and the old scale stays.
    void number(const Json& j, const std::string& where, float& out, float lo, float hi) {
        if (j.is_number() && std::isfinite(j.get<float>()) && j.get<float>() >= lo && j.get<float>() <= hi)
            out = j.get<float>();
        else error(where, "expected a number in " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    // A bare colour is shorthand for an object with only "color". Keys are handled one at a time,
    // so a bad mesh name does not undo a colour from the same object.
    void worldLook(const Json& j, const std::string& where, WorldLook& out) {
        if (!j.is_object()) {
            color(j, where, out.color);
            return;
        }
        for (const auto& [k, v] : j.items()) {
            if (k == "color") color(v, where + ".color", out.color);
            else if (k == "scale") number(v, where + ".scale", out.scale, 0.01f, 10);
            else if (k == "mesh") {
                const auto& names = engine::EnumNames<engine::MeshShape>::info();
                int m = v.is_string() ? names.valueOf(v.get<std::string>()) : -1;
                if (m >= 0) out.mesh = static_cast<engine::MeshShape>(m);
                else error(where + ".mesh", "expected Cube, Sphere or Cylinder");
            } else error(where, "unknown key '" + k + "'");
        }
    }
};

}  // namespace

void Looks::load(const std::filesystem::path& file, std::vector<std::string>& errors) {
    Reader r{file.filename().string(), errors};
    std::ifstream in(file);
    if (!in) {
        r.error("file", "cannot be read");
        return;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value instead of a throw.
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        r.error("file", "not a JSON object");
        return;
    }
    for (const auto& [section, body] : doc.items()) {
        if (!body.is_object()) {
            r.error(section, "expected an object");
            continue;
        }
        if (section == "world") {
            for (const auto& [k, v] : body.items()) {
                const std::string where = "world." + k;
                if (k == "static") r.worldLook(v, where, staticLook);
                else if (k == "trigger") r.worldLook(v, where, triggerLook);
                else if (k == "ambient") r.number(v, where, ambient, 0, 1);
                else if (k == "sun") {
                    if (v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); }))
                        sun = engine::normalize({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
                    else r.error(where, "expected a direction [x, y, z]");
                } else if (k == "fog") {
                    // The size is tested first, so v[1] is read only when it is there. The end
                    // must be strictly beyond the start, which refuses a fog range of no width.
                    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
                        v[0].get<float>() >= 0 && v[1].get<float>() > v[0].get<float>()) {
                        fogStart = v[0].get<float>();
                        fogEnd = v[1].get<float>();
                    } else r.error(where, "expected [start, end] in metres, start < end");
                } else if (k == "ground") {
                    if (!v.is_object()) {
                        r.error(where, "expected an object");
                        continue;
                    }
                    for (const auto& [gk, gv] : v.items()) {
                        if (gk == "minFootprint") r.number(gv, where + ".minFootprint", ground.minFootprint, 1, 1e6f);
                        else if (gk == "tile") r.number(gv, where + ".tile", ground.tile, 0.5f, 1000);
                        else if (gk == "colors" && gv.is_array() && gv.size() == 2) {
                            r.color(gv[0], where + ".colors[0]", ground.colors[0]);
                            r.color(gv[1], where + ".colors[1]", ground.colors[1]);
                        } else r.error(where, "unknown key '" + gk + "' (or colors is not a pair)");
                    }
                } else r.error("world", "unknown key '" + k + "'");
            }
        } else if (section == "components") {
            for (const auto& [name, v] : body.items()) {
                // An unknown name is reported, but its look is still stored below.
                if (!engine::ClassRegistry::get().find(name)) r.error("components." + name, "no such component");
                // Starts from the defaults, so loading a second file replaces an earlier entry of
                // the same name whole instead of merging the two.
                WorldLook look;
                r.worldLook(v, "components." + name, look);
                components_[name] = look;
            }
        } else if (section == "sprites") {
            for (const auto& [name, v] : body.items()) {
                const std::string where = "sprites." + name;
                SpriteLook look;
                if (!v.is_object()) r.color(v, where, look.color);
                else
                    for (const auto& [k, x] : v.items()) {
                        if (k == "color") r.color(x, where + ".color", look.color);
                        else if (k == "label" && x.is_string()) look.label = x.get<std::string>();
                        else if (k == "round" && x.is_boolean()) look.round = x.get<bool>();
                        else if (k == "texture" && x.is_string()) look.texture = x.get<std::string>();
                        else r.error(where, "unknown key '" + k + "' (or a label or texture that is not a string, round not true or false)");
                    }
                // The star is dropped and the rest kept as a prefix: "Spr_Btn_*" is stored as
                // "Spr_Btn_", and "*" alone becomes an empty prefix that matches every name.
                if (!name.empty() && name.back() == '*') spritePrefixes_.emplace_back(name.substr(0, name.size() - 1), look);
                else sprites_[name] = look;
            }
        } else if (section == "ui") {
            for (const auto& [k, v] : body.items()) {
                if (k == "sliderTrack") r.color(v, "ui.sliderTrack", sliderTrack);
                else if (k == "sliderFill") r.color(v, "ui.sliderFill", sliderFill);
                else r.error("ui", "unknown key '" + k + "'");
            }
        } else {
            r.error(section, "unknown section (world, components, sprites, ui)");
        }
    }
    // Longest first, so that the first match in sprite() is the most specific: "Spr_Btn_Play"
    // meets "Spr_Btn_" before "Spr_". Prefixes of equal length keep the order they were added in.
    std::stable_sort(spritePrefixes_.begin(), spritePrefixes_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

// Null means there is no entry for the class, which a caller can tell apart from an entry that
// holds default values.
const WorldLook* Looks::component(std::string_view className) const {
    auto it = components_.find(className);
    return it == components_.end() ? nullptr : &it->second;
}

// Prefix entries get their star back, so a caller can tell a pattern from the name of a single
// sprite.
std::vector<std::pair<std::string, std::string>> Looks::spriteTextures() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, look] : sprites_)
        if (!look.texture.empty()) out.emplace_back(name, look.texture);
    for (const auto& [prefix, look] : spritePrefixes_)
        if (!look.texture.empty()) out.emplace_back(prefix + "*", look.texture);
    return out;
}

// An exact name wins over any prefix, however long. With no match the answer is a default
// SpriteLook.
SpriteLook Looks::sprite(std::string_view name) const {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    for (const auto& [prefix, look] : spritePrefixes_)
        if (name.substr(0, prefix.size()) == prefix) return look;
    return {};
}

std::string spriteCaption(std::string_view name) {
    // At most one prefix is cut, and "Spr_" has to come last: tried first, it would turn
    // "Spr_Btn_Play" into "Btn Play".
    for (std::string_view prefix : {"Spr_Btn_", "Spr_World_", "Spr_"})
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') {
            // Several underscores in a row give one space, and leading ones give none.
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        const bool afterLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])) != 0;
        // A space goes in only where a capital follows a small letter, so "Spr_Btn_PlayAgain_2"
        // becomes "Play Again 2" while a run such as "GPS" stays whole.
        if (upper && afterLower && !out.empty() && out.back() != ' ') out += ' ';
        out += c;
    }
    return out;
}

}  // namespace render
