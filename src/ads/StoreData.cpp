/*
 * Binds the keystoreAlias data field to its member and registers the asset type.
 */
#include "ads/StoreData.h"

#include "platform/engine/data_asset.h"

namespace carsim {

void StoreData::declare(engine::StructBuilder<StoreData>& s) { s.field("keystoreAlias", &StoreData::keystoreAlias); }

CARSIM_DATA_ASSET(StoreData)

}  // namespace carsim
