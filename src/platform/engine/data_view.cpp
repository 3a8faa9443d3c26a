// The one place that knows which JSON parser reads data files.
//
// simdjson builds its document in a fraction of the time the others take
// (measured on a 503 KB scene: simdjson 0.5 ms, RapidJSON's SAX reader
// 1.7 ms, nlohmann 9 ms on the same loaded machine); its document is copied
// into our own node array so that the view above stays parser-neutral and
// inline. simdjson does not say where a syntax error is, so a text it refuses
// is read once more by nlohmann's SAX parser, which does: errors are rare and
// the second pass costs nothing on the good path.
#include "platform/engine/data_view.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace engine {

static_assert(DataDocument::kPadding >= simdjson::SIMDJSON_PADDING);

namespace {

using Node = DataView::Node;

// simdjson's own bound on nesting; the converter below recurses that deep at most.
constexpr size_t kMaxDepth = simdjson::DEFAULT_MAX_DEPTH;

// Copies simdjson's tape (documented in its doc/tape.md: one 64-bit word per
// value, type in the top byte, numbers in the following word, containers
// pointing past their end) into our nodes in one linear pass.
class Converter {
public:
    // `nodes` has room for one node per tape word, which is never too few:
    // every value takes at least one word, and closing words make no node.
    Converter(Node* nodes, char* strings) : first_(nodes), out_(nodes), text_(strings) {}

    // The number of nodes written.
    size_t run(const simdjson::dom::document& doc) {
        const uint64_t* tape = doc.tape.get();
        const uint8_t* strings = doc.string_buf.get();
        size_t end = static_cast<size_t>(tape[0] & simdjson::internal::JSON_VALUE_MASK);
        struct Open {
            Node* node;
            uint32_t children;
        };
        // simdjson refuses deeper nesting, so this never overflows.
        Open open[kMaxDepth + 1];
        size_t depth = 0;
        for (size_t i = 1; i < end; ++i) {
            uint64_t word = tape[i];
            char type = static_cast<char>(word >> 56);
            if (type == '}' || type == ']') {
                Open o = open[--depth];
                o.node->count = o.node->kind == DataView::Kind::Object ? o.children / 2 : o.children;
                o.node->span = static_cast<uint32_t>(out_ - o.node);
                continue;
            }
            if (depth) ++open[depth - 1].children;
            Node& n = *out_++;
            n.count = 0;
            switch (type) {
            case '{':
            case '[':
                n.kind = type == '{' ? DataView::Kind::Object : DataView::Kind::Array;
                open[depth++] = {&n, 0};
                continue;
            case '"': {
                const uint8_t* at = strings + (word & simdjson::internal::JSON_VALUE_MASK);
                uint32_t len;
                std::memcpy(&len, at, sizeof len);
                std::memcpy(text_, at + sizeof len, len);
                n.kind = DataView::Kind::String;
                n.count = len;
                n.s = text_;
                text_ += len;
                break;
            }
            case 'l':
                n.kind = DataView::Kind::Int;
                n.i = static_cast<int64_t>(tape[++i]);
                break;
            case 'u':  // beyond int64: no field can hold it as an integer
                n.kind = DataView::Kind::Number;
                n.d = static_cast<double>(tape[++i]);
                break;
            case 'd':
                n.kind = DataView::Kind::Number;
                std::memcpy(&n.d, &tape[++i], sizeof n.d);
                break;
            case 't':
            case 'f':
                n.kind = DataView::Kind::Bool;
                n.b = type == 't';
                break;
            default:
                n.kind = DataView::Kind::Null;
                n.i = 0;
                break;
            }
        }
        return static_cast<size_t>(out_ - first_);
    }

private:
    Node* first_;
    Node* out_;
    char* text_;
};

// Line and column (from 1, in characters) of byte `offset` of `text`.
void position(std::string_view text, size_t offset, uint32_t& line, uint32_t& column) {
    line = 1;
    column = 1;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;  // continuation bytes belong to the character before
        }
    }
}

// Finds where nlohmann's parser stops on `text`, without building anything.
struct ErrorFinder : nlohmann::json_sax<nlohmann::json> {
    bool failed = false;
    size_t byte = 0;
    std::string what;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        failed = true;
        byte = position;
        what = ex.what();
        return false;
    }
};

void describe(std::string_view text, simdjson::error_code code, DataSyntaxError& error) {
    ErrorFinder finder;
    nlohmann::json::sax_parse(text.begin(), text.end(), &finder, nlohmann::json::input_format_t::json, false);
    if (!finder.failed) {
        // The two parsers disagree (a number out of range, nesting too deep):
        // simdjson's word is all there is.
        error.line = error.column = 0;
        error.message = code == simdjson::DEPTH_ERROR ? "values nested more than " + std::to_string(kMaxDepth) + " levels deep"
                                                      : std::string(simdjson::error_message(code));
        return;
    }
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
    std::string_view what = finder.what;
    if (size_t at = what.find(": "); at != std::string_view::npos && what.find("parse error") < at)
        what.remove_prefix(at + 2);
    position(text, finder.byte > 0 ? finder.byte - 1 : 0, error.line, error.column);
    error.message = shownText(what, 200);
}

}  // namespace

DataView DataView::find(std::string_view key) const {
    for (auto [k, v] : members())
        if (k == key) return v;
    return {};
}

DataView DataView::at(uint32_t index) const {
    if (!isArray() || index >= n_->count) return {};
    const Node* p = n_ + 1;
    for (uint32_t i = 0; i < index; ++i) p = skip(p);
    return DataView(p);
}

namespace {

void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendJson(std::string& out, DataView v, size_t limit) {
    if (out.size() > limit) return;
    switch (v.kind()) {
    case DataView::Kind::Null: out += "null"; return;
    case DataView::Kind::Bool: out += v.asBool() ? "true" : "false"; return;
    case DataView::Kind::Int: out += std::to_string(v.asInt()); return;
    case DataView::Kind::Number: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", v.asNumber());
        out += buf;
        return;
    }
    case DataView::Kind::String: appendQuoted(out, v.asString()); return;
    case DataView::Kind::Array: {
        out += '[';
        bool first = true;
        for (DataView e : v.elements()) {
            if (!first) out += ", ";
            first = false;
            appendJson(out, e, limit);
            if (out.size() > limit) return;
        }
        out += ']';
        return;
    }
    case DataView::Kind::Object: {
        out += '{';
        bool first = true;
        for (auto [k, e] : v.members()) {
            if (!first) out += ", ";
            first = false;
            appendQuoted(out, k);
            out += ": ";
            appendJson(out, e, limit);
            if (out.size() > limit) return;
        }
        out += '}';
        return;
    }
    }
}

}  // namespace

std::string DataView::text(size_t limit) const {
    if (!n_) return "(missing)";
    std::string out;
    appendJson(out, *this, limit);
    return shownText(out, limit);
}

DataDocument::DataDocument() = default;
DataDocument::~DataDocument() = default;
DataDocument::DataDocument(DataDocument&&) noexcept = default;
DataDocument& DataDocument::operator=(DataDocument&&) noexcept = default;

bool DataDocument::parse(std::string_view text, size_t capacity, DataSyntaxError& error) {
    nodes_.reset();
    count_ = 0;
    strings_.reset();
    // A byte-order mark is no part of the JSON.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        capacity -= 3;
    }
    // One parser per thread, kept: its buffers grow to the largest file read.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::error_code code =
        capacity >= text.size() + simdjson::SIMDJSON_PADDING
            ? parser.parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false).get(root)
            : parser.parse(text.data(), text.size(), true).get(root);
    if (code != simdjson::SUCCESS) {
        describe(text, code, error);
        return false;
    }
    // Unescaped strings are never longer than the text that holds them, and
    // a value takes two characters at the least.
    strings_ = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    size_t words = static_cast<size_t>(parser.doc.tape[0] & simdjson::internal::JSON_VALUE_MASK);
    nodes_ = std::make_unique_for_overwrite<Node[]>(words);
    count_ = Converter(nodes_.get(), strings_.get()).run(parser.doc);
    return true;
}

bool readDataFile(const std::string& path, std::string& out, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = errno == ENOENT ? "cannot be read (no such file)" : "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "is a directory, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    out.clear();
    out.reserve(static_cast<size_t>(st.st_size) + DataDocument::kPadding);
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        out.append(buf, static_cast<size_t>(in.gcount()));
        if (out.capacity() < out.size() + DataDocument::kPadding) out.reserve(out.size() * 2 + DataDocument::kPadding);
    }
    if (in.bad()) {
        why = "cannot be read";
        return false;
    }
    return true;
}

std::string shownText(std::string_view text, size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit) + 8);
    size_t i = 0;
    while (i < text.size()) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A whole, well-formed UTF-8 character passes; a stray byte is shown as an escape.
            size_t len = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool ok = len > 0 && i + len <= text.size();
            for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (ok) {
                out.append(text.substr(i, len));
                i += len;
                continue;
            }
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
        ++i;
    }
    return out;
}

}  // namespace engine
