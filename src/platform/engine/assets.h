// Named assets: audio clips, sprites, textures, materials and data assets.
// They are made once from data/assets.json (or in code) and live for the
// whole run, so a colour set on a shared material holds across scenes.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"

namespace engine {

struct StructInfo;

// The type of a data asset: a declared struct that assets.json can hold
// records of. Registered with CARSIM_DATA_ASSET (data_asset.h).
struct DataAssetType {
    const char* name;  // as the "type" of a record in assets.json
    const StructInfo& (*info)();
    std::shared_ptr<void> (*create)();  // a record with the struct's defaults
};
void registerDataAssetType(const DataAssetType& type);
const DataAssetType* findDataAssetType(std::string_view name);

struct AudioClip {
    static constexpr const char* kAssetKind = "AudioClip";
    std::string name;
    float length = 1.0f;  // seconds
};

struct Texture;

struct Sprite {
    static constexpr const char* kAssetKind = "Sprite";
    std::string name;
    // A sprite cut from a texture shows the whole texture, pivot at its centre.
    Texture* texture = nullptr;
    float pixelsPerUnit = 100.0f;
};

// RGBA8 pixels, row by row from the bottom.
struct Texture {
    static constexpr const char* kAssetKind = "Texture";
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    void resize(int w, int h, Color fill = Color::white());
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);  // outside the texture: ignored
};

struct Material {
    static constexpr const char* kAssetKind = "Material";
    std::string name;
    Color color = Color::white();
    std::map<std::string, Texture*, std::less<>> textures;  // "_MainTex", "_BumpMap", ...
    std::map<std::string, Color, std::less<>> colors;       // "_TintColor", ...
    Vec3 mainTextureOffset{};                                 // x, y used

    Texture* GetTexture(std::string_view prop) const;
    void SetTexture(std::string_view prop, Texture* t) { textures[std::string(prop)] = t; }
    Color GetColor(std::string_view prop) const;
    void SetColor(std::string_view prop, Color c);
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
};

// Lookups and additions may come from a background load and the main thread
// at once: both are locked. An asset, once made, stays where it is.
class AssetLibrary {
public:
    // Reads an assets file; errors are appended as "file: where: what". A file
    // that cannot be read or is not JSON gives one error and is brokenFile().
    void load(const std::filesystem::path& file, std::vector<std::string>& errors);
    // The assets file that did not load (so every name in it is unknown), or "".
    const std::string& brokenFile() const { return brokenFile_; }

    AudioClip* clip(std::string_view name) const { return find(clips_, name); }
    Sprite* sprite(std::string_view name) const { return find(sprites_, name); }
    Texture* texture(std::string_view name) const { return find(textures_, name); }
    Material* material(std::string_view name) const { return find(materials_, name); }
    void* byKind(std::string_view kind, std::string_view name) const;
    // The data asset `name` if it is of `type`; null otherwise. Typed access:
    // engine::dataAsset<T>(library, name) in data_asset.h. Read-only.
    const void* data(const DataAssetType& type, std::string_view name) const;

    // Runtime-made assets (instances of materials, painted textures).
    AudioClip& addClip(std::string name, float length);
    Sprite& addSprite(std::string name);
    // The sprite showing the whole of `texture` (made on first use, then reused).
    Sprite& spriteOf(Texture& texture, float pixelsPerUnit = 100.0f);
    Texture& addTexture(std::string name, int w, int h, Color fill = Color::white());
    Material& addMaterial(std::string name);
    Material& cloneMaterial(const Material& m);
    // A data asset with the type's defaults, replacing one of the same name
    // (whose record stays alive for those holding it, but is no longer found).
    void* addData(const DataAssetType& type, std::string name);

private:
    struct DataAsset {
        std::string name;
        const DataAssetType* type;
        std::shared_ptr<void> record;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Assets of one kind, and the first of each name.
    template <class T>
    struct Shelf {
        std::deque<T> items;
        std::unordered_map<std::string, T*, NameHash, std::equal_to<>> byName;
    };
    template <class T>
    T* find(const Shelf<T>& shelf, std::string_view name) const {
        std::lock_guard lock(mutex_);
        auto it = shelf.byName.find(name);
        return it == shelf.byName.end() ? nullptr : it->second;
    }
    template <class T>
    T& add(Shelf<T>& shelf, T item) {
        std::lock_guard lock(mutex_);
        T& t = shelf.items.emplace_back(std::move(item));
        shelf.byName.emplace(t.name, &t);
        return t;
    }
    mutable std::mutex mutex_;
    Shelf<AudioClip> clips_;
    Shelf<Sprite> sprites_;
    Shelf<Texture> textures_;
    Shelf<Material> materials_;
    std::deque<DataAsset> data_;
    std::vector<std::shared_ptr<void>> replacedData_;
    std::string brokenFile_;
};

}  // namespace engine
