/*
 * Checks that a position is a declared one and maps it to the SDK's anchor.
 */
#include "ads/BannerPosition.h"

namespace carsim {

using adsdk::AdPosition;

bool isBannerPosition(BannerPosition p) {
    int v = static_cast<int>(p);
    // Relies on the values running from 0 without gaps and on BottomRight being the last.
    return v >= 0 && v <= static_cast<int>(BannerPosition::BottomRight);
}

AdPosition anchorOf(BannerPosition p) {
    switch (p) {
    case BannerPosition::TopCenter: return AdPosition::Top;
    case BannerPosition::TopLeft: return AdPosition::TopLeft;
    case BannerPosition::TopRight: return AdPosition::TopRight;
    case BannerPosition::BottomCenter: return AdPosition::Bottom;
    case BannerPosition::BottomLeft: return AdPosition::BottomLeft;
    case BannerPosition::BottomRight: return AdPosition::BottomRight;
    }
    // Values that match no case fall back to Top.
    return AdPosition::Top;
}

}  // namespace carsim
