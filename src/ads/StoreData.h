// The store account a build was made for: a data asset of the build's
// resources, "StoreData" in data/assets.json.
#pragma once

#include <string>

#include "platform/engine/reflection.h"

namespace carsim {

struct StoreData {
    static constexpr const char* kStructName = "StoreData";
    static void declare(engine::StructBuilder<StoreData>& s);

    std::string keystoreAlias;  // alias of the store account
};

}  // namespace carsim
