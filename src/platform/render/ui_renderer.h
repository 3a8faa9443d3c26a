// The user interface over the world: every visible node of a layout in
// order. Images are rounded panels in their sprite's colour (data/looks.json)
// times the image's colour, with the sprite's caption when the image carries
// no text of its own; sprites cut from a texture show it. Texts in the system
// font at their size times the canvas scale; sliders as a track and a fill.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/ui/layout.h"
#include "platform/render/font.h"
#include "platform/render/framebuffer.h"
#include "platform/render/looks.h"

namespace engine {
class AssetLibrary;
class GameObject;
class Image;
class Slider;
class Text;
struct Texture;
}  // namespace engine

namespace render {

// A text with its rich-text tags taken out: <b>, <i>, <size=N> and
// <color=#RRGGBB[AA]> apply to the whole text.
struct RichText {
    std::string plain;
    int size = 0;  // 0: the Text's own
    bool bold = false;
    bool hasColor = false;
    engine::Color color;
};
RichText parseRichText(std::string_view text);

class UiRenderer {
public:
    UiRenderer(const Looks& looks, Font& font) : looks_(looks), font_(font) {}

    // `assets` names the textures sprites' looks show; without it they show none.
    void draw(Framebuffer& fb, const engine::UiLayout& layout, const engine::AssetLibrary* assets = nullptr);

    // Drawing primitives, in framebuffer pixels (rows from the top).
    void fillRounded(Framebuffer& fb, float x0, float y0, float x1, float y1, float radius, engine::Color c,
                     float shade = 0);
    void drawLabel(Framebuffer& fb, std::string_view text, float x0, float y0, float x1, float y1, int px, bool bold,
                   engine::Color c, int align = 4, bool shadow = true);

private:
    void drawImage(Framebuffer& fb, const engine::UiNode& n, const engine::Image& img, bool dim);
    void drawSlider(Framebuffer& fb, const engine::UiNode& n, const engine::Slider& s);
    void drawText(Framebuffer& fb, const engine::UiNode& n, const engine::Text& t);
    void drawTexture(Framebuffer& fb, const engine::Texture& tex, float x0, float y0, float x1, float y1,
                     engine::Color tint);
    bool hasTextBelow(const engine::GameObject& go) const;

    const Looks& looks_;
    Font& font_;
    float height_ = 0;  // of the framebuffer, to turn layout rects (y up) into rows
    const engine::AssetLibrary* assets_ = nullptr;
};

}  // namespace render
