// carsim prefs: reads and edits the store file directly.
//
// get and dump only look: they open the store read-only and create, move or
// change nothing. set, delete and load write as the game does and wait until
// the write is on disk. `prefs dump` prints one line per key,
//   "TotalCash" = 1200
//   "Car_SedanCurrentColor_index" = "FF0000FF"
// keys and string values quoted (\" \\ \n \t \r and \xHH for other control
// bytes), integers bare, so that `prefs load` can read it back.
#include <charconv>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "app/commands.h"
#include "app/game_keys.h"
#include "app/scenario.h"
#include "core/PrefKeys.h"
#include "platform/engine/prefs.h"

namespace carsim::app {

namespace {

using engine::PrefAccess;
using engine::PrefKind;
using engine::PrefSource;
using engine::PrefStore;

// The store for a command. What the store logs while it opens (a damaged
// store set aside) is passed on; a path that cannot be used is told in one
// line of our own, not in the game's words; later news of the writer is left
// to the one line the command ends with.
std::unique_ptr<PrefStore> openStore(const ProgramOptions& o, PrefAccess access, std::ostream& err) {
    auto held = std::make_shared<std::vector<std::string>>();
    auto store = PrefStore::open(o.prefsPath, [held](const std::string& l) { held->push_back(l); }, access);
    std::vector<std::string> opening = std::exchange(*held, {});
    switch (store->source()) {
    case PrefSource::Unusable: err << "carsim: " << store->problem() << "\n"; return nullptr;
    case PrefSource::ReadOnly:
        if (access == PrefAccess::Play) {
            err << "carsim: progress not saved: " << store->problem() << "\n";
            return nullptr;
        }
        break;
    default: break;
    }
    for (const auto& l : opening) err << "carsim: " << l << "\n";
    return store;
}

// Waits for the write to reach the disk; 1 with one line when it did not.
int saved(PrefStore& store, std::ostream& err) {
    engine::PrefSaveResult r = store.waitDurable();
    if (r.saved) return 0;
    err << "carsim: progress not saved: " << r.message() << "\n";
    return 1;
}

std::optional<int32_t> parseInt32(std::string_view s) {
    int64_t v = 0;
    const char* b = s.data();
    const char* end = s.data() + s.size();
    if (b != end && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, end, v);
    if (s.empty() || ec != std::errc() || p != end || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string dumpQuote(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string q = "\"";
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': q += "\\\""; break;
        case '\\': q += "\\\\"; break;
        case '\n': q += "\\n"; break;
        case '\t': q += "\\t"; break;
        case '\r': q += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                q += "\\x";
                q += hex[c >> 4];
                q += hex[c & 15];
            } else {
                q += ch;
            }
        }
    }
    return q + "\"";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted string of dumpQuote at `i`, leaving `i` after its closing quote.
bool readQuoted(std::string_view line, size_t& i, std::string& out, std::string& why) {
    if (i >= line.size() || line[i] != '"') {
        why = "expected a quoted string";
        return false;
    }
    for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= line.size()) break;
        switch (line[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            int hi = i + 2 < line.size() ? hexDigit(line[i + 1]) : -1;
            int lo = hi >= 0 ? hexDigit(line[i + 2]) : -1;
            if (lo < 0) {
                why = "\\x needs two hexadecimal digits";
                return false;
            }
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: why = std::string("unknown escape '\\") + line[i] + "'"; return false;
        }
    }
    why = "unterminated quoted string";
    return false;
}

struct Assignment {
    std::string key;
    std::optional<int32_t> number;  // else `text`
    std::string text;
};

// One line of a dump: "KEY" = 12 or "KEY" = "text".
bool parseDumpLine(std::string_view line, Assignment& a, std::string& why) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    blanks();
    if (!readQuoted(line, i, a.key, why)) return false;
    blanks();
    if (i >= line.size() || line[i] != '=') {
        why = "expected '=' after the key";
        return false;
    }
    ++i;
    blanks();
    if (i < line.size() && line[i] == '"') {
        if (!readQuoted(line, i, a.text, why)) return false;
    } else {
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        a.number = parseInt32(line.substr(start, i - start));
        if (!a.number) {
            why = fmt::format("'{}' is neither a 32-bit integer nor a quoted string", line.substr(start, i - start));
            return false;
        }
    }
    blanks();
    if (i != line.size()) {
        why = "unexpected text after the value";
        return false;
    }
    return true;
}

// Why `key` may not be stored with a value of this kind; "" when it may.
// Keys outside the game's own are refused unless `force`: a typo would
// otherwise be stored and never read.
std::string refusal(const std::string& key, bool asString, bool force, const GameKeys& game,
                    const std::vector<std::string>& dataErrors, const ProgramOptions& o) {
    std::optional<PrefKind> kind = game.kindOf(key);
    if (!kind && !force) {
        std::string why = dumpQuote(key) +
                          " is not one of the game's keys (the key table, a vehicle's keys, or an object of the "
                          "shipped scenes); use --force to store it anyway";
        if (!dataErrors.empty())
            why += " (the scene data at " + o.dataDir.string() + " could not be read: " + dataErrors.front() + ")";
        return why;
    }
    if (!kind) kind = keys::kindOfKey(key);
    if (kind == PrefKind::Int && asString) return dumpQuote(key) + " holds an integer";
    if (kind == PrefKind::String && !asString) return dumpQuote(key) + " holds a string (use --string)";
    return {};
}

}  // namespace

int prefsGet(const ProgramOptions& o, const std::string& key, std::ostream& out, std::ostream& err) {
    auto store = openStore(o, PrefAccess::ReadOnly, err);
    if (!store) return 1;
    if (!store->HasKey(key)) {
        if (store->source() == PrefSource::Absent) err << "carsim: " << store->problem() << "\n";
        err << "carsim: " << key << " is not set\n";
        return 1;
    }
    for (const auto& e : store->dump()) {
        if (e.key != key) continue;
        if (e.isString) out << e.stringValue << "\n";
        else out << e.intValue << "\n";
    }
    return 0;
}

int prefsSet(const ProgramOptions& o, const std::string& key, const std::string& value, bool asString, bool force,
             std::ostream& out, std::ostream& err) {
    (void)out;
    if (key.empty()) {
        err << "carsim: empty key\n";
        return 2;
    }
    std::optional<int32_t> number;
    if (!asString) {
        number = parseInt32(value);
        if (!number) {
            err << "carsim: '" << value << "' is not a 32-bit integer (use --string to store text)\n";
            return 2;
        }
    }
    std::vector<std::string> dataErrors;
    GameKeys game = GameKeys::load(o.dataDir, dataErrors);
    if (std::string why = refusal(key, asString, force, game, dataErrors, o); !why.empty()) {
        err << "carsim: " << why << "\n";
        return 2;
    }
    auto store = openStore(o, PrefAccess::Play, err);
    if (!store) return 1;
    if (number) store->SetInt(key, *number);
    else store->SetString(key, value);
    return saved(*store, err);
}

int prefsDelete(const ProgramOptions& o, const std::string& key, std::ostream& out, std::ostream& err) {
    (void)out;
    auto store = openStore(o, PrefAccess::Play, err);
    if (!store) return 1;
    if (!store->HasKey(key)) {
        err << "carsim: " << key << " was not set\n";
        return 0;
    }
    store->DeleteKey(key);
    return saved(*store, err);
}

int prefsDump(const ProgramOptions& o, std::ostream& out, std::ostream& err) {
    auto store = openStore(o, PrefAccess::ReadOnly, err);
    if (!store) return 1;
    if (store->source() == PrefSource::Absent) err << "carsim: " << store->problem() << "\n";
    for (const auto& e : store->dump()) {
        out << dumpQuote(e.key) << " = ";
        if (e.isString) out << dumpQuote(e.stringValue) << "\n";
        else out << e.intValue << "\n";
    }
    return 0;
}

int prefsLoad(const ProgramOptions& o, const std::string& file, bool force, std::istream& in, std::ostream& out,
              std::ostream& err) {
    std::ifstream f;
    std::istream* src = &in;
    const std::string name = file == "-" ? "standard input" : shown(file);
    if (file != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec)) {
            err << "carsim: cannot read " << shown(file) << ": it is a directory\n";
            return 2;
        }
        f.open(file, std::ios::binary);
        if (!f) {
            err << "carsim: cannot read " << shown(file) << "\n";
            return 2;
        }
        src = &f;
    }
    std::vector<std::string> dataErrors;
    GameKeys game = GameKeys::load(o.dataDir, dataErrors);
    // Everything is checked before anything is written: a bad line leaves the store as it was.
    std::vector<Assignment> all;
    size_t bad = 0;
    std::string line;
    for (size_t n = 1; std::getline(*src, line); ++n) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        Assignment a;
        std::string why;
        if (parseDumpLine(line, a, why)) why = refusal(a.key, !a.number, force, game, dataErrors, o);
        if (!why.empty()) {
            if (++bad <= 20) err << "carsim: " << name << ":" << n << ": " << why << "\n";
            continue;
        }
        all.push_back(std::move(a));
    }
    if (bad > 0) {
        err << "carsim: " << name << ": " << bad << (bad == 1 ? " bad line" : " bad lines") << "; nothing stored\n";
        return 2;
    }
    auto store = openStore(o, PrefAccess::Play, err);
    if (!store) return 1;
    for (const Assignment& a : all) {
        if (a.number) store->SetInt(a.key, *a.number);
        else store->SetString(a.key, a.text);
    }
    if (int rc = saved(*store, err); rc != 0) return rc;
    out << "stored " << all.size() << (all.size() == 1 ? " key\n" : " keys\n");
    return 0;
}

}  // namespace carsim::app
