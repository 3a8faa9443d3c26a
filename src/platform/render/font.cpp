/*
 * Finds font files and turns lines of text into alpha masks, keeping both the opened faces and the
 * finished masks. The constructor settles the two paths and opens one face as a probe; if that
 * fails, available_ stays false and the drawing and measuring calls answer with fallbacks instead
 * of touching the library. Those calls otherwise go through face(), which opens each size and
 * weight once.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>

namespace render {
namespace {

constexpr size_t kCachedLines = 2048;
constexpr int kMinPx = 4, kMaxPx = 400;

const char* const kRegular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
const char* const kBold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf", "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};

template <size_t N>
std::string firstExisting(const char* const (&paths)[N]) {
    for (const char* p : paths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

}  // namespace

Font::Font(std::string regular, std::string bold) {
    paths_[0] = regular.empty() ? firstExisting(kRegular) : std::move(regular);
    paths_[1] = bold.empty() ? firstExisting(kBold) : std::move(bold);
    if (paths_[1].empty()) paths_[1] = paths_[0];
    if (paths_[0].empty()) {
        problem_ = "no font: install fonts-dejavu-core (looked for DejaVuSans.ttf under /usr/share/fonts)";
        return;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        problem_ = std::string("the font library did not start: ") + TTF_GetError();
        return;
    }
    // Only the regular face is probed. A bold file that does not open shows up later as a null
    // face.
    available_ = face(16, false) != nullptr;
    if (!available_) problem_ = "the font " + paths_[0] + " could not be opened: " + TTF_GetError();
}

Font::~Font() {
    for (auto& [key, f] : faces_)
        if (f) TTF_CloseFont(f);
    // TTF_Quit is left to process exit: another Font may still be open.
}

// Sizes outside 4..400 share the face at the nearer limit. A failed open is stored as null, so it
// is not tried again.
TTF_Font* Font::face(int px, bool bold) {
    px = std::clamp(px, kMinPx, kMaxPx);
    auto key = std::pair{px, bold};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(paths_[bold ? 1 : 0].c_str(), px);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    faces_[key] = f;
    return f;
}

int Font::lineHeight(int px, bool bold) {
    TTF_Font* f = available_ ? face(px, bold) : nullptr;
    return f ? TTF_FontHeight(f) : px;
}

int Font::width(std::string_view text, int px, bool bold) {
    TTF_Font* f = available_ ? face(px, bold) : nullptr;
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h) != 0) return 0;
    return w;
}

// The reference points into the cache and lasts only as long as its entry, which can be dropped
// when later calls add new lines to a full cache.
const TextMask& Font::line(std::string_view text, int px, bool bold) {
    if (!available_ || text.empty()) return empty_;
    // Size and weight lead the key, as in "16b:Go" for bold, since the same text has a different
    // mask at each.
    std::string key = std::to_string(px) + (bold ? "b:" : ":");
    key += text;
    if (auto it = index_.find(key); it != index_.end()) {
        // splice moves the node without copying it, so the iterator held in index_ stays valid.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->mask;
    }
    TextMask mask;
    if (TTF_Font* f = face(px, bold)) {
        const SDL_Color white{255, 255, 255, 255};
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, std::string(text).c_str(), white)) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            if (argb) {
                mask.width = argb->w;
                mask.height = argb->h;
                mask.coverage.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
                SDL_LockSurface(argb);
                for (int y = 0; y < argb->h; ++y) {
                    // Rows are found through the pitch, which is in bytes and may exceed four
                    // times the width. The text is drawn in plain white, so the alpha byte alone
                    // carries its shape.
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                        static_cast<size_t>(y) * static_cast<size_t>(argb->pitch));
                    for (int x = 0; x < argb->w; ++x)
                        mask.coverage[static_cast<size_t>(y) * static_cast<size_t>(argb->w) + static_cast<size_t>(x)] =
                            static_cast<uint8_t>(row[x] >> 24);
                }
                SDL_UnlockSurface(argb);
                SDL_FreeSurface(argb);
            }
        }
    }
    if (lru_.size() >= kCachedLines) {
        // The index entry goes first, because the key it is found by lives in the node that
        // pop_back destroys.
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
    // A line that could not be rendered is stored with an empty mask too, so the failed work is
    // not repeated every frame.
    lru_.push_front({key, std::move(mask)});
    index_[key] = lru_.begin();
    return lru_.front().mask;
}

}  // namespace render
