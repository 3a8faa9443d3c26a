// carsim prefs: reads and edits the store file directly.
#include <charconv>
#include <limits>
#include <ostream>

#include "app/commands.h"
#include "app/scenario.h"
#include "core/PrefKeys.h"
#include "platform/engine/prefs.h"

namespace carsim::app {

namespace {

// The store at --prefs, or null (with a message) when that file cannot be used:
// an edit must never land in a silent in-memory fallback.
std::unique_ptr<engine::PrefStore> openStore(const ProgramOptions& o, std::ostream& err) {
    auto store = engine::PrefStore::open(o.prefsPath, [&err](const std::string& l) { err << "carsim: " << l << "\n"; });
    if (o.prefsPath != ":memory:" && store->filePath().empty()) {
        err << "carsim: cannot use the store at " << o.prefsPath << "\n";
        return nullptr;
    }
    return store;
}

std::optional<int32_t> parseInt32(const std::string& s) {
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

const engine::PrefEntry* findEntry(const std::vector<engine::PrefEntry>& all, const std::string& key) {
    for (const auto& e : all)
        if (e.key == key) return &e;
    return nullptr;
}

}  // namespace

int prefsGet(const ProgramOptions& o, const std::string& key, std::ostream& out, std::ostream& err) {
    auto store = openStore(o, err);
    if (!store) return 1;
    auto all = store->dump();
    const engine::PrefEntry* e = findEntry(all, key);
    if (!e) {
        err << "carsim: " << key << " is not set\n";
        return 1;
    }
    if (e->isString) out << e->stringValue << "\n";
    else out << e->intValue << "\n";
    return 0;
}

int prefsSet(const ProgramOptions& o, const std::string& key, const std::string& value, bool asString,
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
    if (auto kind = keys::kindOfKey(key)) {
        if (*kind == engine::PrefKind::Int && asString) {
            err << "carsim: " << key << " holds an integer\n";
            return 2;
        }
        if (*kind == engine::PrefKind::String && !asString) {
            err << "carsim: " << key << " holds a string (use --string)\n";
            return 2;
        }
    }
    auto store = openStore(o, err);
    if (!store) return 1;
    if (number) store->SetInt(key, *number);
    else store->SetString(key, value);
    return 0;
}

int prefsDelete(const ProgramOptions& o, const std::string& key, std::ostream& out, std::ostream& err) {
    (void)out;
    auto store = openStore(o, err);
    if (!store) return 1;
    if (!store->HasKey(key)) err << "carsim: " << key << " was not set\n";
    else store->DeleteKey(key);
    return 0;
}

int prefsDump(const ProgramOptions& o, std::ostream& out, std::ostream& err) {
    auto store = openStore(o, err);
    if (!store) return 1;
    for (const auto& e : store->dump()) {
        out << e.key << " = ";
        if (e.isString) out << quote(e.stringValue) << "\n";
        else out << e.intValue << "\n";
    }
    return 0;
}

}  // namespace carsim::app
