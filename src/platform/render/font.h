// Text as coverage masks, from the system's DejaVu Sans (fonts-dejavu-core)
// through SDL2_ttf. Lines are rendered once and kept, since most labels
// show the same text frame after frame.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace render {

struct TextMask {
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // rows from the top, 0..255
};

class Font {
public:
    // `regular` and `bold` are font files; empty picks the system's DejaVu Sans.
    explicit Font(std::string regular = {}, std::string bold = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False when no font file could be opened: text is then not drawn.
    bool available() const { return available_; }
    const std::string& problem() const { return problem_; }

    // One line of UTF-8 text at `px` pixels; an empty mask for empty text.
    const TextMask& line(std::string_view text, int px, bool bold);
    int width(std::string_view text, int px, bool bold);
    int lineHeight(int px, bool bold);

private:
    TTF_Font* face(int px, bool bold);

    std::string paths_[2];
    bool available_ = false;
    std::string problem_;
    std::map<std::pair<int, bool>, TTF_Font*> faces_;
    // Least recently used lines go first once the cache is full.
    struct Entry {
        std::string key;
        TextMask mask;
    };
    std::list<Entry> lru_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    TextMask empty_;
};

}  // namespace render
