#include "platform/engine/assets.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/reflection.h"
#include "platform/engine/texture_io.h"

namespace engine {
namespace {

std::vector<const DataAssetType*>& dataAssetTypes() {
    static std::vector<const DataAssetType*> types;
    return types;
}

// Reads one data asset's fields; a record may name other assets but no scene object.
class DataReadContext final : public ReadContext {
public:
    DataReadContext(std::string where, std::vector<std::string>& errors, const AssetLibrary& assets)
        : where_(std::move(where)), errors_(errors), assets_(assets) {}
    void error(const std::string& message) override { errors_.push_back(where_ + path_ + ": " + message); }
    void reference(std::string, std::function<bool(GameObject*)>, std::string) override {
        error("a data asset cannot refer to scene objects");
    }
    void* asset(const std::string& kind, const std::string& name) override { return assets_.byKind(kind, name); }
    void push(const std::string& segment) override {
        marks_.push_back(path_.size());
        path_ += segment;
    }
    void pop() override {
        path_.resize(marks_.back());
        marks_.pop_back();
    }

private:
    std::string where_, path_;
    std::vector<size_t> marks_;
    std::vector<std::string>& errors_;
    const AssetLibrary& assets_;
};

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool parseColor(const nlohmann::json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    return false;
}

// A texture drawn as an image file beside the assets file: a relative path
// that stays inside the data directory.
void loadTextureFile(Texture& t, const nlohmann::json& v, const std::filesystem::path& dir, const std::string& f,
                     std::vector<std::string>& errors) {
    const std::string where = f + ": textures." + t.name + ".file: ";
    if (!v.is_string() || v.get<std::string>().empty()) {
        errors.push_back(where + "expected a file name");
        return;
    }
    const std::filesystem::path rel(v.get<std::string>());
    bool inside = rel.is_relative() && !rel.has_root_name();
    for (const auto& part : rel) inside = inside && part != "..";
    if (!inside) {
        errors.push_back(where + "'" + rel.string() + "' must be a relative path inside the data directory");
        return;
    }
    std::string why;
    if (!ReadImage(dir / rel, t, why)) errors.push_back(where + why);
}

}  // namespace

void Texture::resize(int w, int h, Color fill) {
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = toByte(fill.r);
        pixels[i + 1] = toByte(fill.g);
        pixels[i + 2] = toByte(fill.b);
        pixels[i + 3] = toByte(fill.a);
    }
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    pixels[i] = toByte(c.r);
    pixels[i + 1] = toByte(c.g);
    pixels[i + 2] = toByte(c.b);
    pixels[i + 3] = toByte(c.a);
}

Texture* Material::GetTexture(std::string_view prop) const {
    auto it = textures.find(prop);
    return it == textures.end() ? nullptr : it->second;
}

Color Material::GetColor(std::string_view prop) const {
    if (prop == "_Color") return color;
    auto it = colors.find(prop);
    return it == colors.end() ? Color::white() : it->second;
}

void Material::SetColor(std::string_view prop, Color c) {
    if (prop == "_Color") color = c;
    else colors[std::string(prop)] = c;
}

void* AssetLibrary::byKind(std::string_view kind, std::string_view name) const {
    if (kind == AudioClip::kAssetKind) return clip(name);
    if (kind == Sprite::kAssetKind) return sprite(name);
    if (kind == Texture::kAssetKind) return texture(name);
    if (kind == Material::kAssetKind) return material(name);
    return nullptr;
}

void registerDataAssetType(const DataAssetType& type) {
    if (!findDataAssetType(type.name)) dataAssetTypes().push_back(&type);
}

const DataAssetType* findDataAssetType(std::string_view name) {
    for (const DataAssetType* t : dataAssetTypes())
        if (name == t->name) return t;
    return nullptr;
}

const void* AssetLibrary::data(const DataAssetType& type, std::string_view name) const {
    for (const auto& d : data_)
        if (d.name == name) return d.type == &type ? d.record.get() : nullptr;
    return nullptr;
}

void* AssetLibrary::addData(const DataAssetType& type, std::string name) {
    std::shared_ptr<void> record = type.create();
    for (auto& d : data_)
        if (d.name == name) {
            replacedData_.push_back(std::move(d.record));
            d.type = &type;
            d.record = record;
            return record.get();
        }
    data_.push_back({std::move(name), &type, record});
    return record.get();
}

void AssetLibrary::loadData(const nlohmann::json& section, const std::string& f, std::vector<std::string>& errors) {
    for (auto it = section.begin(); it != section.end(); ++it) {
        const std::string where = f + ": data." + it.key();
        const auto& v = it.value();
        auto type = v.is_object() ? v.find("type") : v.end();
        if (!v.is_object() || type == v.end() || !type->is_string()) {
            errors.push_back(where + ": expected {\"type\": \"<data asset type>\", <fields>...}");
            continue;
        }
        const DataAssetType* t = findDataAssetType(type->get<std::string>());
        if (!t) {
            std::string known;
            for (const DataAssetType* k : dataAssetTypes()) known += (known.empty() ? "" : ", ") + std::string(k->name);
            errors.push_back(where + ": unknown data asset type '" + type->get<std::string>() + "' (types: " +
                             (known.empty() ? std::string("none") : known) + ")");
            continue;
        }
        nlohmann::json fields = v;
        fields.erase("type");
        DataReadContext ctx(where, errors, *this);
        readStruct(t->info(), addData(*t, it.key()), fields, ctx);
    }
}

AudioClip& AssetLibrary::addClip(std::string name, float length) {
    return clips_.emplace_back(AudioClip{std::move(name), std::max(0.0f, length)});
}

Sprite& AssetLibrary::addSprite(std::string name) {
    Sprite& s = sprites_.emplace_back();
    s.name = std::move(name);
    return s;
}

Sprite& AssetLibrary::spriteOf(Texture& texture, float pixelsPerUnit) {
    for (auto& s : sprites_)
        if (s.texture == &texture && s.pixelsPerUnit == pixelsPerUnit) return s;
    Sprite& s = addSprite(texture.name);
    s.texture = &texture;
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

Texture& AssetLibrary::addTexture(std::string name, int w, int h, Color fill) {
    Texture& t = textures_.emplace_back();
    t.name = std::move(name);
    t.resize(w, h, fill);
    return t;
}

Material& AssetLibrary::addMaterial(std::string name) {
    Material& m = materials_.emplace_back();
    m.name = std::move(name);
    return m;
}

Material& AssetLibrary::cloneMaterial(const Material& m) {
    Material& c = materials_.emplace_back(m);
    c.name = m.name + " (Instance)";
    return c;
}

void AssetLibrary::load(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::ifstream in(file);
    if (!in) {
        errors.push_back(file.string() + ": cannot be read");
        return;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::string f = file.string();
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back(f + ": not a JSON object");
        return;
    }
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (!it->is_object()) {
            errors.push_back(f + ": " + key + ": expected an object of name → settings");
            return nullptr;
        }
        return &*it;
    };
    if (auto* s = section("clips")) {
        for (auto it = s->begin(); it != s->end(); ++it) {
            const auto& v = it.value();
            float len = 1.0f;
            if (v.is_object() && v.contains("length") && v["length"].is_number()) len = v["length"].get<float>();
            else if (v.is_number()) len = v.get<float>();
            else errors.push_back(f + ": clips." + it.key() + ": expected {\"length\": seconds}");
            if (!std::isfinite(len) || len < 0) {
                errors.push_back(f + ": clips." + it.key() + ": length must be a non-negative number");
                len = 0;
            }
            addClip(it.key(), len);
        }
    }
    if (auto it = j.find("sprites"); it != j.end()) {
        if (!it->is_array()) errors.push_back(f + ": sprites: expected an array of names");
        else
            for (const auto& n : *it) {
                if (n.is_string()) addSprite(n.get<std::string>());
                else errors.push_back(f + ": sprites: expected names (strings)");
            }
    }
    if (auto* s = section("textures")) {
        for (auto it = s->begin(); it != s->end(); ++it) {
            const auto& v = it.value();
            int w = 4, h = 4;
            Color fill = Color::white();
            if (v.is_object()) {
                if (v.contains("width") && v["width"].is_number_integer()) w = v["width"].get<int>();
                if (v.contains("height") && v["height"].is_number_integer()) h = v["height"].get<int>();
                if (v.contains("fill") && !parseColor(v["fill"], fill))
                    errors.push_back(f + ": textures." + it.key() + ".fill: expected [r, g, b, a]");
            }
            if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
                errors.push_back(f + ": textures." + it.key() + ": size must be 1..4096");
                w = h = 1;
            }
            Texture& t = addTexture(it.key(), w, h, fill);
            if (v.is_object() && v.contains("file")) loadTextureFile(t, v["file"], file.parent_path(), f, errors);
        }
    }
    if (auto* s = section("data")) loadData(*s, f, errors);
    if (auto* s = section("materials")) {
        for (auto it = s->begin(); it != s->end(); ++it) {
            const auto& v = it.value();
            Material& m = addMaterial(it.key());
            if (!v.is_object()) continue;
            if (v.contains("color") && !parseColor(v["color"], m.color))
                errors.push_back(f + ": materials." + it.key() + ".color: expected [r, g, b, a]");
            if (auto t = v.find("textures"); t != v.end() && t->is_object())
                for (auto tt = t->begin(); tt != t->end(); ++tt) {
                    Texture* tex = tt->is_string() ? texture(tt->get<std::string>()) : nullptr;
                    if (!tex) errors.push_back(f + ": materials." + it.key() + ".textures." + tt.key() + ": unknown texture");
                    m.textures[tt.key()] = tex;
                }
            if (auto c = v.find("colors"); c != v.end() && c->is_object())
                for (auto cc = c->begin(); cc != c->end(); ++cc) {
                    Color col;
                    if (!parseColor(*cc, col)) errors.push_back(f + ": materials." + it.key() + ".colors." + cc.key() + ": expected [r, g, b, a]");
                    m.colors[cc.key()] = col;
                }
        }
    }
}

}  // namespace engine
