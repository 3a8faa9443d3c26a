// Data files (scenes, templates, assets) as the runtime reads them: one
// small view of a parsed document, whatever parser produced it. The parser
// is chosen once, in data_view.cpp; everything that reads data (the loader,
// field traits, the asset library) sees only DataView, so this header stays
// light enough for every component header to include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class DataKind : uint8_t { Null, Bool, Int, Number, String, Array, Object };

// Values are laid out in document order; an array or object is followed by
// its elements (an object's members as key, value), `span` nodes in all.
struct DataNode {
    DataKind kind;
    uint32_t count;  // string length; elements of an array; members of an object
    union {
        bool b;
        int64_t i;
        double d;
        const char* s;
        uint32_t span;  // arrays and objects: nodes of the whole subtree, itself included
    };
};

struct DataMember;
template <class Item>
class DataRange;

// One value of a parsed document. A view: valid while its DataDocument lives.
// A default-constructed view is a missing value (a key that is not there).
class DataView {
public:
    using Kind = DataKind;
    using Node = DataNode;

    DataView() = default;
    explicit DataView(const Node* n) : n_(n) {}

    bool exists() const { return n_ != nullptr; }
    Kind kind() const { return n_ ? n_->kind : Kind::Null; }
    bool isNull() const { return n_ && n_->kind == Kind::Null; }
    bool isBool() const { return n_ && n_->kind == Kind::Bool; }
    bool isInt() const { return n_ && n_->kind == Kind::Int; }  // a number written without fraction or exponent
    bool isNumber() const { return n_ && (n_->kind == Kind::Int || n_->kind == Kind::Number); }
    bool isString() const { return n_ && n_->kind == Kind::String; }
    bool isArray() const { return n_ && n_->kind == Kind::Array; }
    bool isObject() const { return n_ && n_->kind == Kind::Object; }

    // Each reads its own kind only (check first); numbers read as either.
    bool asBool() const { return n_->b; }
    int64_t asInt() const { return n_->i; }
    double asNumber() const { return n_->kind == Kind::Int ? static_cast<double>(n_->i) : n_->d; }
    std::string_view asString() const { return {n_->s, n_->count}; }

    // Elements of an array or members of an object; 0 for anything else.
    uint32_t size() const { return isArray() || isObject() ? n_->count : 0; }

    // for (DataView e : v.elements()); empty unless an array.
    DataRange<DataView> elements() const;
    // for (auto [key, value] : v.members()); empty unless an object.
    DataRange<DataMember> members() const;

    // The first member named `key`; missing when there is none (or not an object).
    DataView find(std::string_view key) const;
    // The element at `index` of an array; missing when out of range.
    DataView at(uint32_t index) const;

    // The value as compact JSON for messages: one line, at most about `limit`
    // characters (longer text ends in "...").
    std::string text(size_t limit = 80) const;

    // The node after this value and everything inside it.
    static const Node* skip(const Node* p) {
        return p->kind == Kind::Array || p->kind == Kind::Object ? p + p->span : p + 1;
    }

private:
    const Node* n_ = nullptr;
};

struct DataMember {
    std::string_view key;
    DataView value;
};

// The elements of an array (Item = DataView) or the members of an object
// (Item = DataMember), in document order.
template <class Item>
class DataRange {
    static constexpr bool kMembers = std::is_same_v<Item, DataMember>;

public:
    class Iterator {
    public:
        Iterator(const DataNode* p, uint32_t left) : p_(p), left_(left) {}
        Item operator*() const {
            if constexpr (kMembers) return {std::string_view(p_->s, p_->count), DataView(p_ + 1)};
            else return DataView(p_);
        }
        Iterator& operator++() {
            p_ = DataView::skip(kMembers ? p_ + 1 : p_);  // a member is its key, then its value
            --left_;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return left_ != o.left_; }

    private:
        const DataNode* p_;
        uint32_t left_;
    };
    DataRange(const DataNode* first, uint32_t n) : first_(first), n_(n) {}
    Iterator begin() const { return {first_, n_}; }
    Iterator end() const { return {nullptr, 0}; }

private:
    const DataNode* first_;
    uint32_t n_;
};

inline DataRange<DataView> DataView::elements() const {
    return isArray() ? DataRange<DataView>(n_ + 1, n_->count) : DataRange<DataView>(nullptr, 0);
}
inline DataRange<DataMember> DataView::members() const {
    return isObject() ? DataRange<DataMember>(n_ + 1, n_->count) : DataRange<DataMember>(nullptr, 0);
}

// a == b for the short names data is full of (keys, object and class
// names): inline and a word at a time, where the library's comparison is a
// call into memcmp. Names of 4 to 16 bytes compare as two overlapping words.
inline bool sameText(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    const char *p = a.data(), *q = b.data();
    if (n > 16) return std::memcmp(p, q, n) == 0;
    if (n >= 8) {
        uint64_t x1, x2, y1, y2;
        std::memcpy(&x1, p, 8), std::memcpy(&x2, p + n - 8, 8);
        std::memcpy(&y1, q, 8), std::memcpy(&y2, q + n - 8, 8);
        return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    }
    if (n >= 4) {
        uint32_t x1, x2, y1, y2;
        std::memcpy(&x1, p, 4), std::memcpy(&x2, p + n - 4, 4);
        std::memcpy(&y1, q, 4), std::memcpy(&y2, q + n - 4, 4);
        return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    }
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Every bit of `x` moves every bit of the result (splitmix64's finaliser).
inline uint64_t mixBits(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A hash of a name for the runtime's lookup tables: its length and its
// first and last eight bytes, read a word at a time (a byte-at-a-time hash
// is a chain of multiplications as long as the name).
inline uint64_t hashText(std::string_view s) {
    uint64_t a = 0, b = 0;
    if (s.size() >= 8) {
        std::memcpy(&a, s.data(), 8);
        std::memcpy(&b, s.data() + s.size() - 8, 8);
    } else {
        for (size_t i = 0; i < s.size(); ++i) a |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    }
    return mixBits(a ^ mixBits(b + s.size()));
}

// Where and why a text is not valid JSON.
struct DataSyntaxError {
    uint32_t line = 0, column = 0;  // from 1; 0 when the parser could not say where
    std::string message;            // one line, no more than a couple of hundred characters
};

// A parsed document: its values and its strings, owned together.
class DataDocument {
public:
    DataDocument();
    ~DataDocument();
    DataDocument(DataDocument&&) noexcept;
    DataDocument& operator=(DataDocument&&) noexcept;

    // Replaces the content with `text` parsed; false (and `error` set) when the
    // text is not valid JSON. Reading is faster when `text` has at least
    // kPadding bytes of spare capacity after its end (readDataFile leaves them).
    bool parse(std::string_view text, size_t capacity, DataSyntaxError& error);
    bool parse(const std::string& text, DataSyntaxError& error) { return parse(text, text.capacity(), error); }

    DataView root() const { return count_ ? DataView(nodes_.get()) : DataView(); }
    size_t nodeCount() const { return count_; }

    static constexpr size_t kPadding = 64;

private:
    std::unique_ptr<DataNode[]> nodes_;  // count_ of them, in document order
    size_t count_ = 0;
    std::unique_ptr<char[]> strings_;  // every string and key, unescaped, back to back
};

// Reads a whole data file into `out` (with the spare capacity DataDocument
// likes). On failure `why` says so in words: "cannot be read", "is a directory".
bool readDataFile(const std::string& path, std::string& out, std::string& why);

// `text` cut to about `limit` characters, with control characters (newlines
// among them) shown as escapes, for messages that echo outside input.
std::string shownText(std::string_view text, size_t limit = 200);

}  // namespace engine
