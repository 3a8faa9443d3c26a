#include "ads/BannerPosition.h"

namespace carsim {

using adsdk::AdPosition;

bool isBannerPosition(BannerPosition p) {
    int v = static_cast<int>(p);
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
    return AdPosition::Top;
}

bool BannerPositionFlags::set(BannerPosition p) {
    switch (p) {
    case BannerPosition::TopCenter: TopCenter = true; return true;
    case BannerPosition::TopLeft: TopLeft = true; return true;
    case BannerPosition::TopRight: TopRight = true; return true;
    case BannerPosition::BottomCenter: BottomCenter = true; return true;
    case BannerPosition::BottomLeft: BottomLeft = true; return true;
    case BannerPosition::BottomRight: BottomRight = true; return true;
    }
    return false;
}

AdPosition BannerPositionFlags::anchor() const {
    if (TopCenter) return AdPosition::Top;
    if (BottomCenter) return AdPosition::Bottom;
    if (TopLeft) return AdPosition::TopLeft;
    if (TopRight) return AdPosition::TopRight;
    if (BottomLeft) return AdPosition::BottomLeft;
    if (BottomRight) return AdPosition::BottomRight;
    return AdPosition::Top;
}

}  // namespace carsim
