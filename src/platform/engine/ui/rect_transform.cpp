/*
 * Declares the fields of the two layout components, checks their values and computes the scale a
 * canvas applies to its offsets.
 */
#include "platform/engine/ui/rect_transform.h"

#include <cmath>

namespace engine {

CARSIM_REGISTER(RectTransform)
CARSIM_REGISTER(Canvas)

void RectTransform::declare(Class<RectTransform>& c) {
    c.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("offsetMin", &RectTransform::offsetMin)
        .field("offsetMax", &RectTransform::offsetMax);
}

void RectTransform::validate(std::vector<std::string>& problems) const {
    // NaN fails both comparisons, so it is reported as well.
    auto unit = [](float f) { return f >= 0.0f && f <= 1.0f; };
    if (!unit(anchorMin.x) || !unit(anchorMin.y) || !unit(anchorMax.x) || !unit(anchorMax.y))
        problems.emplace_back("anchorMin, anchorMax: anchors are fractions of the parent's rect, 0..1");
    // Equal anchors are valid: they pin the rect to a point or a line.
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
        problems.emplace_back("anchorMin: greater than anchorMax");
}

void Canvas::declare(Class<Canvas>& c) {
    c.field("renderMode", &Canvas::renderMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::scaleFor(float w, float h) const {
    // Written as negated tests so that NaN also ends here; a zero or negative size would have no
    // usable logarithm.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(w > 0) || !(h > 0)) return 1.0f;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blended in log space, so halfway between two scales is their geometric mean.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    // At 2560 × 720 against 1280 × 720 the logs are 1 and 0, so m = 0 gives 2, m = 1 gives 1 and m
    // = 0.5 gives about 1.41.
    return std::exp2(lw * (1.0f - m) + lh * m);
}

void Canvas::validate(std::vector<std::string>& problems) const {
    if (!(referenceResolution.x >= 1) || !(referenceResolution.y >= 1))
        problems.emplace_back("referenceResolution: must be at least 1 × 1 pixel");
    if (!(matchWidthOrHeight >= 0 && matchWidthOrHeight <= 1)) problems.emplace_back("matchWidthOrHeight: outside 0..1");
}

}  // namespace engine
