/*
 * Paints a laid-out UI into the framebuffer, node by node in layout order, so later nodes cover
 * earlier ones without a depth test. draw() first stores the picture's height and the asset
 * library, which the per-widget methods read, then hands each visible node to drawSlider(),
 * drawImage() and drawText(). These turn the layout's upward y into rows counted from the top and
 * paint through fillRounded(), drawTexture() and drawLabel(). Sprites without a texture of their
 * own take colour, shape, picture and caption from the looks table.
 */
#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/assets.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/widgets.h"

namespace render {
namespace {

using engine::Color;

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Maps alpha to the 0..256 scale used for blending, where 256 means the colour replaces the pixel:
// 0.5 gives 128.
uint32_t coverage(float alpha) { return static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 256.0f + 0.5f); }

std::optional<Color> hexColor(std::string_view s) {
    if (!s.empty() && s[0] == '#') s.remove_prefix(1);
    // Six digits leave alpha at 1; eight set it, so a final "80" gives 128 / 255, about 0.5. Other
    // lengths, colour names among them, are refused.
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int x = 0;
        for (char ch : s.substr(i * 2, 2)) {
            if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
            x = x * 16 + (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::tolower(ch) - 'a' + 10));
        }
        v[i] = static_cast<float>(x) / 255.0f;
    }
    return Color{v[0], v[1], v[2], v[3]};
}

// Splits text into lines no wider than `maxWidth`, at spaces where it can.
std::vector<std::string> wrap(Font& font, std::string_view text, int px, bool bold, float maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets a trailing newline yield a last empty line: "a\n" makes two lines, and an empty
    // text makes one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view para = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
            size_t sp = para.find(' ', i);
            std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word is moved to a new line only if the current one already has something in it,
            // so a single word wider than maxWidth stays whole and sticks out.
            if (!line.empty() && static_cast<float>(font.width(candidate, px, bold)) > maxWidth) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            if (sp == std::string_view::npos) break;
            i = sp + 1;
        }
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Styles hold for the whole text, not for the part a tag encloses: "<b>Hi</b> you" gives plain "Hi
// you", all bold, and of several sizes or colours the last one wins. Closing and italic tags are
// dropped without effect. Anything not recognised, such as "<x>" or a "<" with no ">", stays in
// the text as written.
RichText parseRichText(std::string_view text) {
    RichText out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") out.bold = true;
                else if (tag.substr(0, 5) == "size=") {
                    int n = 0;
                    bool digits = tag.size() > 5;
                    for (char c : tag.substr(5)) {
                        // Capping at each digit keeps a long number from overflowing: "size=999"
                        // goes 9, 99, 400.
                        if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
                        else n = std::min(n * 10 + (c - '0'), 400);
                    }
                    if (digits) out.size = n;
                    else known = false;
                } else if (tag.substr(0, 6) == "color=") {
                    if (auto c = hexColor(tag.substr(6))) {
                        out.color = *c;
                        out.hasColor = true;
                    } else known = false;
                } else if (tag == "/b" || tag == "i" || tag == "/i" || tag == "/size" || tag == "/color") {
                } else known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.plain += text[i++];
    }
    return out;
}

void UiRenderer::fillRounded(Framebuffer& fb, float x0, float y0, float x1, float y1, float radius, Color c, float shade) {
    if (c.a <= 0.002f || x1 <= x0 || y1 <= y0) return;
    // A radius above half the shorter side would make opposite corners overlap; at exactly half,
    // the ends become semicircles.
    radius = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) * 0.5f);
    const int r0 = std::max(0, static_cast<int>(std::floor(y0))), r1 = std::min(fb.height, static_cast<int>(std::ceil(y1)));
    const int c0 = std::max(0, static_cast<int>(std::floor(x0))), c1 = std::min(fb.width, static_cast<int>(std::ceil(x1)));
    const float h = y1 - y0;
    for (int y = r0; y < r1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        // The row's weight is how far its centre lies inside the nearer edge, up to one pixel:
        // with y0 = 10, row 10 gets 0.5 and row 11 gets 1.
        const float vy = std::clamp(std::min(yc - y0, y1 - yc), 0.0f, 1.0f);
        // A little lighter at the top and darker at the bottom, like a lit button.
        const float k = 1.0f + shade * (0.5f - (yc - y0) / h);
        const Pixel p = pack({c.r * k, c.g * k, c.b * k, 1});
        Pixel* row = &fb.color[static_cast<size_t>(y) * static_cast<size_t>(fb.width)];
        auto edge = [&](int x) {
            const float xc = static_cast<float>(x) + 0.5f;
            float cov = std::clamp(std::min(xc - x0, x1 - xc), 0.0f, 1.0f) * vy;
            // dx and dy measure how far the pixel lies beyond the centre of the nearest corner
            // circle; both are positive only in a corner, where the arc decides.
            const float dx = std::max({x0 + radius - xc, xc - (x1 - radius), 0.0f});
            const float dy = std::max({y0 + radius - yc, yc - (y1 - radius), 0.0f});
            // Fades over one pixel across the arc: with radius 10, a distance of 9.5 gives 1, 10
            // gives 0.5 and 10.5 gives 0.
            if (dx > 0 && dy > 0) cov = std::min(cov, std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f));
            const uint32_t a = coverage(cov * c.a);
            if (a >= 256) row[x] = p;
            else if (a > 0) row[x] = blend(row[x], p, a);
        };
        // Pixels wholly inside take the colour as it is; only the rim and
        // the rounded corners need their coverage worked out.
        int ia = c1, ib = c1;
        // Rows at the top and bottom rim are not fully covered, so they keep ia = ib = c1 and go
        // through edge() from end to end.
        if (vy >= 1.0f) {
            const float dy = std::max({y0 + radius - yc, yc - (y1 - radius), 0.0f});
            // hw is half the width of the corner circle at this row, taken half a pixel inside the
            // arc so that the pixels between ia and ib have full coverage.
            const float hw = dy > 0 ? std::sqrt(std::max(0.0f, (radius - 0.5f) * (radius - 0.5f) - dy * dy)) : radius;
            ia = std::clamp(static_cast<int>(std::ceil(x0 + radius - hw + 0.5f)), c0, c1);
            ib = std::clamp(static_cast<int>(std::floor(x1 - radius + hw - 0.5f)), ia, c1);
        }
        // The left rim, the inside and the right rim share the bounds ia and ib, so a translucent
        // pixel isn't blended twice where they meet.
        for (int x = c0; x < ia; ++x) edge(x);
        const uint32_t a = coverage(c.a);
        if (a >= 256) std::fill(row + ia, row + ib, p);
        else
            for (int x = ia; x < ib; ++x) row[x] = blend(row[x], p, a);
        for (int x = ib; x < c1; ++x) edge(x);
    }
}

void UiRenderer::drawLabel(Framebuffer& fb, std::string_view text, float x0, float y0, float x1, float y1, int px,
                           bool bold, Color c, int align, bool shadow) {
    if (text.empty() || !font_.available() || px < 1) return;
    const std::vector<std::string> lines = wrap(font_, text, px, bold, std::max(x1 - x0, 1.0f));
    const float lh = static_cast<float>(font_.lineHeight(px, bold));
    const float total = lh * static_cast<float>(lines.size());
    // An align of 4 gives column 1 and row 1, the middle centre; 2 gives the upper right.
    const int col = align % 3, row = align / 3;  // TextAnchor order: upper, middle, lower × left, centre, right
    // The box sets only the position and the wrapping width. Lines that don't fit run past it,
    // evenly above and below when centred, and are cut only at the picture's edges.
    float top = row == 0 ? y0 : row == 1 ? (y0 + y1 - total) * 0.5f : y1 - total;
    // The shadow's shift grows with the text: 2 pixels at size 28, and at least 1 for small sizes.
    const float offset = std::max(1.0f, static_cast<float>(px) / 14.0f);
    for (const std::string& l : lines) {
        const TextMask& m = font_.line(l, px, bold);
        const float w = static_cast<float>(m.width);
        const float left = col == 0 ? x0 : col == 1 ? (x0 + x1 - w) * 0.5f : x1 - w;
        // Pass 0 lays down the shadow and pass 1 the text over it; without a shadow the loop
        // starts at 1.
        for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
            const Pixel p = pack(pass == 0 ? Color{0, 0, 0, 1} : c);
            const float a = pass == 0 ? c.a * 0.55f : c.a;
            const int ox = static_cast<int>(std::lround(left + (pass == 0 ? offset : 0)));
            const int oy = static_cast<int>(std::lround(top + (pass == 0 ? offset : 0)));
            for (int y = 0; y < m.height; ++y) {
                const int fy = oy + y;
                if (fy < 0 || fy >= fb.height) continue;
                Pixel* dst = &fb.color[static_cast<size_t>(fy) * static_cast<size_t>(fb.width)];
                const uint8_t* src = &m.coverage[static_cast<size_t>(y) * static_cast<size_t>(m.width)];
                // Skips the mask columns left of the picture: a line starting at -3 begins with
                // its column 3.
                const int xa = std::max(0, -ox), xb = std::min(m.width, fb.width - ox);
                for (int x = xa; x < xb; ++x) {
                    if (src[x] == 0) continue;
                    // Mask value times alpha, rounded: 128 at half alpha gives 64. The most it can
                    // reach is 255, which is why that already counts as opaque below.
                    const uint32_t cov = (static_cast<uint32_t>(src[x]) * coverage(a) + 128) >> 8;
                    dst[ox + x] = cov >= 255 ? p : blend(dst[ox + x], p, cov);
                }
            }
        }
        top += lh;
    }
}

void UiRenderer::drawTexture(Framebuffer& fb, const engine::Texture& tex, float x0, float y0, float x1, float y1, Color tint) {
    if (tex.width <= 0 || tex.height <= 0 || tex.pixels.size() < static_cast<size_t>(tex.width * tex.height) * 4) return;
    const int r0 = std::max(0, static_cast<int>(y0)), r1 = std::min(fb.height, static_cast<int>(std::ceil(y1)));
    const int c0 = std::max(0, static_cast<int>(x0)), c1 = std::min(fb.width, static_cast<int>(std::ceil(x1)));
    for (int y = r0; y < r1; ++y) {
        // Texture rows run from the bottom.
        const int ty = std::clamp(static_cast<int>((y1 - (static_cast<float>(y) + 0.5f)) / (y1 - y0) * static_cast<float>(tex.height)), 0, tex.height - 1);
        for (int x = c0; x < c1; ++x) {
            // Takes the nearest texel to the pixel's centre, stretching the texture over the whole
            // box whatever its proportions.
            const int tx = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - x0) / (x1 - x0) * static_cast<float>(tex.width)), 0, tex.width - 1);
            const uint8_t* t = &tex.pixels[(static_cast<size_t>(ty) * static_cast<size_t>(tex.width) + static_cast<size_t>(tx)) * 4];
            const Color c{t[0] / 255.0f * tint.r, t[1] / 255.0f * tint.g, t[2] / 255.0f * tint.b, 1};
            const uint32_t a = coverage(t[3] / 255.0f * tint.a);
            Pixel& d = fb.at(x, y);
            d = a >= 256 ? pack(c) : blend(d, pack(c), a);
        }
    }
}

// Looks at the object itself and everything under it. A disabled Text counts as well, so it also
// suppresses the caption.
bool UiRenderer::hasTextBelow(const engine::GameObject& go) const {
    if (go.GetComponent<engine::Text>()) return true;
    for (const auto& c : go.children())
        if (hasTextBelow(*c)) return true;
    return false;
}

void UiRenderer::drawImage(Framebuffer& fb, const engine::UiNode& n, const engine::Image& img, bool dim) {
    const SpriteLook look = img.sprite ? looks_.sprite(img.sprite->name) : SpriteLook{};
    Color c = times(look.color, img.color);
    // Pulls a disabled button's colour towards grey while keeping its alpha: a channel of 1
    // becomes 0.7 and one of 0 becomes 0.2.
    if (dim) c = {c.r * 0.5f + 0.2f, c.g * 0.5f + 0.2f, c.b * 0.5f + 0.2f, c.a};
    // A partly filled image keeps its left edge and loses width on the right: 200 wide at 0.25
    // ends after 50.
    const float x0 = n.rect.x0, x1 = n.rect.x0 + n.rect.width() * img.fillAmount();
    // In a picture 720 high, a rect from 100 to 160 covers rows 560 to 620, so the rect's upper
    // edge y1 becomes the smaller y0 here.
    const float y0 = height_ - n.rect.y1, y1 = height_ - n.rect.y0;
    const bool button = n.object->GetComponent<engine::Button>() != nullptr;
    // Rounded corners, except on what spans the screen (a background).
    const bool spans = n.rect.width() >= static_cast<float>(fb.width) - 1 || n.rect.height() >= height_ - 1;
    // At scale 1 a box 24 high gets a radius of 6, and from 40 upwards it stays at 10.
    const float radius = look.round ? std::min(n.rect.width(), n.rect.height()) * 0.5f
                         : spans    ? 0.0f
                                    : std::min(10.0f * n.scale, n.rect.height() * 0.25f);
    if (img.sprite && img.sprite->texture) {
        drawTexture(fb, *img.sprite->texture, x0, y0, x1, y1, c);
    } else {
        // The drop shadow goes first so the face covers it. It is left out for faint faces,
        // through which it would show.
        if (button && c.a > 0.5f) fillRounded(fb, x0 + 2 * n.scale, y0 + 3 * n.scale, x1 + 2 * n.scale, y1 + 3 * n.scale, radius, {0, 0, 0, 0.35f * c.a});
        fillRounded(fb, x0, y0, x1, y1, radius, c, button ? 0.25f : 0.0f);
        // A picture the look gives the sprite, square in the middle of it.
        if (const engine::Texture* t = assets_ && !look.texture.empty() ? assets_->texture(look.texture) : nullptr) {
            // The picture takes 85% of the shorter side and is tinted by the image's colour alone,
            // not the look's. Once it is drawn the caption is skipped.
            const float side = std::min(x1 - x0, y1 - y0) * 0.85f, cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
            drawTexture(fb, *t, cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f, img.color);
            return;
        }
    }
    if (hasTextBelow(*n.object)) return;
    const bool buttonSprite = img.sprite && img.sprite->name.rfind("Spr_Btn_", 0) == 0;
    // A label set in the look wins even when empty, which is how a look silences a button's
    // caption.
    std::string caption = look.label            ? *look.label
                          : (button || buttonSprite) && img.sprite ? spriteCaption(img.sprite->name)
                                                                   : std::string();
    if (caption.empty()) return;
    const float pad = 6 * n.scale;
    // The size follows the image's height: 50 high gives 18. The loop below then shrinks it until
    // the caption fits, stopping at 8, where drawLabel() may still wrap it.
    int px = static_cast<int>(std::clamp(n.rect.height() * 0.36f, 8.0f, 34.0f * n.scale));
    // A caption fits its image on one line: smaller rather than wrapped or spilling over.
    while (px > 8 && static_cast<float>(font_.width(caption, px, true)) > n.rect.width() - 2 * pad) --px;
    drawLabel(fb, caption, n.rect.x0 + pad, y0, n.rect.x1 - pad, y1, px, true, dim ? Color{0.85f, 0.85f, 0.85f, 1} : Color::white());
}

void UiRenderer::drawSlider(Framebuffer& fb, const engine::UiNode& n, const engine::Slider& s) {
    const float y0 = height_ - n.rect.y1, y1 = height_ - n.rect.y0;
    const float span = s.maxValue() - s.minValue();
    // A value of 30 in a range of 20 to 60 fills 0.25. An empty range counts as 0, which avoids a
    // division by zero.
    const float f = span > 0 ? std::clamp((s.value() - s.minValue()) / span, 0.0f, 1.0f) : 0.0f;
    const float radius = std::min(n.rect.height() * 0.5f, 12 * n.scale);
    if (!n.object->GetComponent<engine::Image>()) fillRounded(fb, n.rect.x0, y0, n.rect.x1, y1, radius, looks_.sliderTrack);
    if (s.fillRect.get()) return;  // the fill is an image of its own
    // At f = 0 the box has no width and fillRounded() paints nothing; for a narrow fill it reduces
    // the radius to half the width.
    fillRounded(fb, n.rect.x0, y0, n.rect.x0 + f * n.rect.width(), y1, radius, looks_.sliderFill, 0.2f);
}

void UiRenderer::drawText(Framebuffer& fb, const engine::UiNode& n, const engine::Text& t) {
    const RichText rt = parseRichText(t.text);
    // A size tag replaces the component's font size, and both are scaled: 40 at scale 0.5 gives 20
    // pixels. A size of 0 in the tag counts as not given.
    const int px = static_cast<int>(std::lround(static_cast<float>(rt.size > 0 ? rt.size : t.fontSize) * n.scale));
    const bool bold = rt.bold || t.fontStyle == engine::FontStyle::Bold;
    // A colour tag replaces the colour but is still multiplied by the component's alpha, so fading
    // the Text also fades tagged text.
    const Color c = rt.hasColor ? Color{rt.color.r, rt.color.g, rt.color.b, rt.color.a * t.color.a} : t.color;
    drawLabel(fb, rt.plain, n.rect.x0, height_ - n.rect.y1, n.rect.x1, height_ - n.rect.y0, px, bold, c,
              static_cast<int>(t.alignment));
}

void UiRenderer::draw(Framebuffer& fb, const engine::UiLayout& layout, const engine::AssetLibrary* assets) {
    // Has to be set before the loop, since the methods called there use it to turn y over.
    height_ = static_cast<float>(fb.height);
    assets_ = assets;
    for (const engine::UiNode& n : layout.nodes()) {
        if (!n.visible) continue;
        const engine::GameObject& go = *n.object;
        const auto* button = go.GetComponent<engine::Button>();
        // Only a button that can't be pressed dims its image; the object's own Text keeps its
        // colour.
        const bool dim = button && !button->interactable;
        if (const auto* s = go.GetComponent<engine::Slider>(); s && s->enabled()) drawSlider(fb, n, *s);
        if (const auto* img = go.GetComponent<engine::Image>(); img && img->enabled()) drawImage(fb, n, *img, dim);
        // Text comes last so that it lies over an image on the same object.
        if (const auto* t = go.GetComponent<engine::Text>(); t && t->enabled()) drawText(fb, n, *t);
    }
}

}  // namespace render
