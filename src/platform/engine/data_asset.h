// Data assets: read-only records of a declared struct, made from the "data"
// section of assets.json and looked up by name and type, as a build's
// resources are.
//
//   "data": {"StoreData": {"type": "StoreData", "keystoreAlias": "carsim-games"}}
//
//   struct StoreData {
//       static constexpr const char* kStructName = "StoreData";
//       static void declare(engine::StructBuilder<StoreData>& s);
//       std::string keystoreAlias;
//   };
//   CARSIM_DATA_ASSET(StoreData)                       // in the .cpp
//   const StoreData* d = engine::dataAsset<StoreData>(e.assets(), "StoreData");
//
// Records live as long as the asset library (the whole run).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/assets.h"
#include "platform/engine/reflection.h"

namespace engine {

template <class T>
const DataAssetType& dataAssetType() {
    static const DataAssetType type{
        T::kStructName,
        []() -> const StructInfo& { return structInfo<T>(T::kStructName); },
        []() -> std::shared_ptr<void> { return std::make_shared<T>(); },
    };
    return type;
}

// The record `name` of type T; null when there is none, or it is of another type.
template <class T>
const T* dataAsset(const AssetLibrary& assets, std::string_view name) {
    return static_cast<const T*>(assets.data(dataAssetType<T>(), name));
}

// Adds (or replaces) a record made in code: tests, and builds that carry no file.
template <class T>
T& addDataAsset(AssetLibrary& assets, std::string name, T value) {
    T& record = *static_cast<T*>(assets.addData(dataAssetType<T>(), std::move(name)));
    record = std::move(value);
    return record;
}

}  // namespace engine

// Makes T loadable from assets.json under its kStructName.
#define CARSIM_DATA_ASSET(T)                                                              \
    [[maybe_unused]] static const bool CARSIM_DATA_ASSET_CONCAT(carsim_data_asset_, __LINE__) = \
        (::engine::registerDataAssetType(::engine::dataAssetType<T>()), true);
#define CARSIM_DATA_ASSET_CONCAT(a, b) CARSIM_DATA_ASSET_CONCAT2(a, b)
#define CARSIM_DATA_ASSET_CONCAT2(a, b) a##b
