// The six anchors of the standard banner and the banner unit's position flags.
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

// One flag per position, all false at first. Flags are only ever set: once
// when the ads manager wakes and then by each reset of the position.
struct BannerPositionFlags {
    bool TopCenter = false, TopLeft = false, TopRight = false;
    bool BottomCenter = false, BottomLeft = false, BottomRight = false;

    // Sets the flag of `p`; false (and nothing set) for a value outside the six.
    bool set(BannerPosition p);
    // Where a newly requested banner goes: the first set flag in the fixed
    // order TopCenter, BottomCenter, TopLeft, TopRight, BottomLeft,
    // BottomRight. So after a reset to a position later in that order, new
    // banners keep the earlier one. Top when no flag is set.
    adsdk::AdPosition anchor() const;
};

}  // namespace carsim

CARSIM_ENUM(carsim::BannerPosition, "TopCenter", "TopLeft", "TopRight", "BottomCenter", "BottomLeft", "BottomRight")
