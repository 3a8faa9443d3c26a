// The six places of the standard banner and the anchors the SDK is given for them.
#pragma once

#include "platform/adsdk/ad_sdk.h"
#include "platform/engine/reflection.h"

namespace carsim {

enum class BannerPosition { TopCenter = 0, TopLeft = 1, TopRight = 2, BottomCenter = 3, BottomLeft = 4, BottomRight = 5 };

// True for the six declared values; anything else (a bad stored or scripted
// number) is not a position.
bool isBannerPosition(BannerPosition p);

// The anchor the advertising SDK is given for a position.
adsdk::AdPosition anchorOf(BannerPosition p);

}  // namespace carsim

CARSIM_ENUM(carsim::BannerPosition, "TopCenter", "TopLeft", "TopRight", "BottomCenter", "BottomLeft", "BottomRight")
