/*
 * Builds the asset library from a JSON file and answers lookups by name, along with the pixel and
 * material accessors the assets use. load reads clips, sprites, textures, data records and
 * materials in that order, because names are resolved as they are read. A file that cannot be read
 * or parsed ends the load, while a bad entry adds a message to errors and reading goes on, so one
 * pass can report many problems. The mutex guards the record list and the sprite search.
 */
#include "platform/engine/assets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/data_view.h"
#include "platform/engine/reflection.h"
#include "platform/engine/texture_io.h"

namespace engine {
namespace {

// Kept inside a function so the list exists on first use, even when a registration runs during
// static initialisation, before this file's own globals.
std::vector<const DataAssetType*>& dataAssetTypes() {
    static std::vector<const DataAssetType*> types;
    return types;
}

// Reads one data asset's fields; a record may name other assets but no scene object.
class DataReadContext final : public ReadContext {
public:
    DataReadContext(std::string where, std::vector<std::string>& errors, const AssetLibrary& assets)
        : where_(std::move(where)), errors_(errors), assets_(assets) {}
    void error(std::string_view message) override { errors_.push_back(where_ + path_ + ": " + std::string(message)); }
    void reference(std::string_view, void*, Assign, const FieldType*) override {
        error("a data asset cannot refer to scene objects");
    }
    void* asset(std::string_view kind, std::string_view name) override {
        void* a = assets_.byKind(kind, name);
        if (!a) error("unknown " + std::string(kind) + " '" + shownText(name) + "'");
        return a;
    }
    // Each push saves the path's length and pop cuts back to it, so pushes and pops must pair up:
    // member items then index 2 gives .items[2], and one pop leaves .items.
    void pushIndex(size_t index) override {
        marks_.push_back(path_.size());
        path_ += '[' + std::to_string(index) + ']';
    }
    void pushMember(std::string_view name) override {
        marks_.push_back(path_.size());
        path_ += '.';
        path_ += name;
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

// Out-of-range channels are clamped before scaling, then rounded to nearest: 0.5 gives 127.5,
// stored as 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Three numbers leave alpha at 1. The result is written only once every element has passed, so on
// failure the caller keeps its default.
bool parseColor(DataView j, Color& out) {
    if (!j.isArray() || (j.size() != 3 && j.size() != 4)) return false;
    float v[4] = {1, 1, 1, 1};
    int i = 0;
    for (DataView e : j.elements()) {
        if (!e.isNumber()) return false;
        v[i++] = static_cast<float>(e.asNumber());
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// A texture drawn as an image file beside the assets file: a relative path
// that stays inside the data directory.
void loadTextureFile(Texture& t, DataView v, const std::filesystem::path& dir, const std::string& f,
                     std::vector<std::string>& errors) {
    const std::string where = f + ": textures." + shownText(t.name, 80) + ".file: ";
    if (!v.isString() || v.asString().empty()) {
        errors.push_back(where + "expected a file name");
        return;
    }
    const std::filesystem::path rel(v.asString());
    // has_root_name catches Windows paths such as C:x.png, which count as relative. A .. component
    // is refused even in a/../b.png, which would stay inside; a name like a..b.png passes, since
    // whole components are compared.
    bool inside = rel.is_relative() && !rel.has_root_name();
    for (const auto& part : rel) inside = inside && part != "..";
    if (!inside) {
        errors.push_back(where + "'" + shownText(rel.string()) + "' must be a relative path inside the data directory");
        return;
    }
    std::string why;
    if (!ReadImage(dir / rel, t, why)) errors.push_back(where + why);
}

// The "data" section: records of registered data asset types.
void loadData(AssetLibrary& assets, DataView section, const std::string& f, std::vector<std::string>& errors) {
    for (auto [key, v] : section.members()) {
        const std::string where = f + ": data." + shownText(key, 80);
        DataView type = v.find("type");
        if (!v.isObject() || !type.isString()) {
            errors.push_back(where + ": expected {\"type\": \"<data asset type>\", <fields>...}");
            continue;
        }
        const DataAssetType* t = findDataAssetType(type.asString());
        if (!t) {
            std::string known;
            for (const DataAssetType* k : dataAssetTypes()) known += (known.empty() ? "" : ", ") + std::string(k->name);
            errors.push_back(where + ": unknown data asset type '" + shownText(type.asString()) + "' (types: " +
                             (known.empty() ? std::string("none") : known) + ")");
            continue;
        }
        DataReadContext ctx(where, errors, assets);
        // The record is added before its fields are read, so it stays in the library under its
        // name even if some fields are reported as errors.
        readStruct(t->info(), assets.addData(*t, std::string(key)), v, ctx, "type");
    }
}

}  // namespace

// Pixels take four bytes each, so 4 by 4 needs 64. Negative sizes become 0 and leave an empty
// buffer.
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
    // Widened to size_t before multiplying so a large texture does not overflow int. Rows follow
    // one another: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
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

// Null covers both a property that was never set and one that load stored with an unknown texture.
Texture* Material::GetTexture(std::string_view prop) const {
    auto it = textures.find(prop);
    return it == textures.end() ? nullptr : it->second;
}

// _Color lives in its own field, not in the map; SetColor makes the same split and the two must
// agree. An unset property reads as white.
Color Material::GetColor(std::string_view prop) const {
    if (prop == "_Color") return color;
    auto it = colors.find(prop);
    return it == colors.end() ? Color::white() : it->second;
}

void Material::SetColor(std::string_view prop, Color c) {
    if (prop == "_Color") color = c;
    else colors[std::string(prop)] = c;
}

// Data records are not reachable here, and an unknown kind gives null, which
// DataReadContext::asset reports as an unknown asset.
void* AssetLibrary::byKind(std::string_view kind, std::string_view name) const {
    if (kind == AudioClip::kAssetKind) return clip(name);
    if (kind == Sprite::kAssetKind) return sprite(name);
    if (kind == Texture::kAssetKind) return texture(name);
    if (kind == Material::kAssetKind) return material(name);
    return nullptr;
}

// The first type registered under a name wins. Just its address is kept, so the type object must
// live as long as the list is used.
void registerDataAssetType(const DataAssetType& type) {
    if (!findDataAssetType(type.name)) dataAssetTypes().push_back(&type);
}

const DataAssetType* findDataAssetType(std::string_view name) {
    for (const DataAssetType* t : dataAssetTypes())
        if (name == t->name) return t;
    return nullptr;
}

// A record of another type under that name gives null; types are compared by address, not by name.
const void* AssetLibrary::data(const DataAssetType& type, std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& d : data_)
        if (d.name == name) return d.type == &type ? d.record.get() : nullptr;
    return nullptr;
}

void* AssetLibrary::addData(const DataAssetType& type, std::string name) {
    std::shared_ptr<void> record = type.create();
    std::lock_guard lock(mutex_);
    for (auto& d : data_)
        if (d.name == name) {
            // Pointers to the old record may have been handed out by data or addData, so it is set
            // aside rather than dropped.
            replacedData_.push_back(std::move(d.record));
            d.type = &type;
            d.record = record;
            return record.get();
        }
    data_.push_back({std::move(name), &type, record});
    return record.get();
}


AudioClip& AssetLibrary::addClip(std::string name, float length) {
    return add(clips_, AudioClip{std::move(name), std::max(0.0f, length)});
}

Sprite& AssetLibrary::addSprite(std::string name) { return add(sprites_, Sprite{std::move(name)}); }

// Reuses a sprite that already has the same texture and the same pixelsPerUnit; another scale gets
// its own. The inner block releases the lock before add is called.
Sprite& AssetLibrary::spriteOf(Texture& texture, float pixelsPerUnit) {
    {
        std::lock_guard lock(mutex_);
        for (auto& s : sprites_.items)
            if (s.texture == &texture && s.pixelsPerUnit == pixelsPerUnit) return s;
    }
    return add(sprites_, Sprite{texture.name, &texture, pixelsPerUnit});
}

Texture& AssetLibrary::addTexture(std::string name, int w, int h, Color fill) {
    Texture t;
    t.name = std::move(name);
    t.resize(w, h, fill);
    return add(textures_, std::move(t));
}

Material& AssetLibrary::addMaterial(std::string name) {
    Material m;
    m.name = std::move(name);
    return add(materials_, std::move(m));
}

// The copy has its own colours and property maps but points at the same textures as the original.
Material& AssetLibrary::cloneMaterial(const Material& m) {
    Material c = m;
    c.name = m.name + " (Instance)";
    return add(materials_, std::move(c));
}

void AssetLibrary::load(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string f = file.string();
    std::string text, why;
    DataDocument doc;
    DataSyntaxError syntax;
    if (!readDataFile(f, text, why)) {
        errors.push_back(f + ": " + why);
        brokenFile_ = f;
        return;
    }
    if (!doc.parse(text, syntax)) {
        // A line of 0 means there is no position to show, so the message names just the file.
        errors.push_back(syntax.line ? f + ":" + std::to_string(syntax.line) + ":" + std::to_string(syntax.column) +
                                           ": not valid JSON: " + syntax.message
                                     : f + ": not valid JSON: " + syntax.message);
        brokenFile_ = f;
        return;
    }
    DataView j = doc.root();
    if (!j.isObject()) {
        errors.push_back(f + ": not a JSON object");
        brokenFile_ = f;
        return;
    }
    // A missing section and one of the wrong kind both give a view with nothing to loop over; just
    // the second is an error.
    auto section = [&](const char* key) -> DataView {
        DataView v = j.find(key);
        if (v.exists() && !v.isObject()) {
            errors.push_back(f + ": " + key + ": expected an object of name → settings");
            return {};
        }
        return v;
    };
    auto named = [](std::string_view key) { return shownText(key, 80); };
    for (auto [key, v] : section("clips").members()) {
        // Both {"length": 2} and a bare 2 are accepted; anything else is reported and the clip is
        // still added, at 1 second.
        float len = 1.0f;
        if (DataView l = v.find("length"); l.isNumber()) len = static_cast<float>(l.asNumber());
        else if (v.isNumber()) len = static_cast<float>(v.asNumber());
        else errors.push_back(f + ": clips." + named(key) + ": expected {\"length\": seconds}");
        if (!std::isfinite(len) || len < 0) {
            errors.push_back(f + ": clips." + named(key) + ": length must be a non-negative number");
            len = 0;
        }
        addClip(std::string(key), len);
    }
    if (DataView sprites = j.find("sprites"); sprites.exists()) {
        if (!sprites.isArray()) errors.push_back(f + ": sprites: expected an array of names");
        else
            for (DataView n : sprites.elements()) {
                if (n.isString()) addSprite(std::string(n.asString()));
                else errors.push_back(f + ": sprites: expected names (strings)");
            }
    }
    for (auto [key, v] : section("textures").members()) {
        int64_t w = 4, h = 4;
        Color fill = Color::white();
        if (v.isObject()) {
            if (DataView x = v.find("width"); x.isInt()) w = x.asInt();
            if (DataView x = v.find("height"); x.isInt()) h = x.asInt();
            if (DataView x = v.find("fill"); x.exists() && !parseColor(x, fill))
                errors.push_back(f + ": textures." + named(key) + ".fill: expected [r, g, b, a]");
        }
        // Tested while still 64-bit, so a huge number cannot wrap when cast to int. A bad size
        // such as 5000 by 10 becomes 1 by 1, and the texture still exists for materials to name.
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
            errors.push_back(f + ": textures." + named(key) + ": size must be 1..4096");
            w = h = 1;
        }
        Texture& t = addTexture(std::string(key), static_cast<int>(w), static_cast<int>(h), fill);
        if (DataView x = v.find("file"); x.exists()) loadTextureFile(t, x, file.parent_path(), f, errors);
    }
    // Records are read here so they can name this file's clips, sprites and textures; its
    // materials are not added yet.
    loadData(*this, section("data"), f, errors);
    for (auto [key, v] : section("materials").members()) {
        Material& m = addMaterial(std::string(key));
        if (!v.isObject()) continue;
        if (DataView c = v.find("color"); c.exists() && !parseColor(c, m.color))
            errors.push_back(f + ": materials." + named(key) + ".color: expected [r, g, b, a]");
        if (DataView t = v.find("textures"); t.isObject())
            for (auto [prop, tv] : t.members()) {
                Texture* tex = tv.isString() ? texture(tv.asString()) : nullptr;
                if (!tex)
                    errors.push_back(f + ": materials." + named(key) + ".textures." + named(prop) + ": unknown texture");
                m.textures[std::string(prop)] = tex;
            }
        if (DataView c = v.find("colors"); c.isObject())
            for (auto [prop, cv] : c.members()) {
                Color col;
                if (!parseColor(cv, col))
                    errors.push_back(f + ": materials." + named(key) + ".colors." + named(prop) + ": expected [r, g, b, a]");
                // Stored even when parsing failed, so GetColor then returns Color's default value
                // instead of treating the property as unset.
                m.colors[std::string(prop)] = col;
            }
    }
}

}  // namespace engine
