#include "app/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/GameManifest.h"
#include "core/PrefKeys.h"
#include "platform/engine/ui/widgets.h"

namespace carsim::app {

using engine::ArgKind;
using engine::ClassInfo;
using engine::ClassRegistry;
using engine::FieldKind;
using engine::FieldType;
using engine::Json;

// ---------------------------------------------------------------------------
// Tokens

bool tokenize(std::string_view line, std::vector<Token>& out, std::string& why) {
    out.clear();
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n || line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= n) break;
                    char e = line[i++];
                    if (e == '"' || e == '\\') t.text += e;
                    else if (e == 'n') t.text += '\n';
                    else if (e == 't') t.text += '\t';
                    else {
                        why = fmt::format("unknown escape '\\{}' in a quoted string", e);
                        return false;
                    }
                    continue;
                }
                t.text += c;
            }
            if (!closed) {
                why = "unterminated quoted string";
                return false;
            }
            if (i < n && !blank(line[i]) && line[i] != '#') {
                why = "a quoted string must be followed by a blank";
                return false;
            }
        } else {
            size_t start = i;
            while (i < n && !blank(line[i]) && line[i] != '#') {
                if (line[i] == '"') {
                    why = "a quote inside a word; quote the whole token";
                    return false;
                }
                ++i;
            }
            t.text = std::string(line.substr(start, i - start));
        }
        out.push_back(std::move(t));
    }
    return true;
}

std::string quoteIfNeeded(std::string_view text) {
    bool plain = !text.empty();
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\' || c == '\n' || c == '\r' || c == '\v' ||
            c == '\f')
            plain = false;
    return plain ? std::string(text) : quote(text);
}

std::string quote(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        if (c == '\n') {
            q += "\\n";
            continue;
        }
        if (c == '\t') {
            q += "\\t";
            continue;
        }
        q += c;
    }
    return q + "\"";
}

// ---------------------------------------------------------------------------
// Script queries

std::optional<size_t> Script::afterMarker(std::string_view scene) const {
    for (size_t i = 0; i < steps.size(); ++i)
        if (const auto* at = std::get_if<step::At>(&steps[i].action); at && at->scene == scene) return i + 1;
    return std::nullopt;
}

std::vector<std::string> Script::markers() const {
    std::vector<std::string> out;
    for (const auto& s : steps)
        if (const auto* at = std::get_if<step::At>(&s.action)) out.push_back(at->scene);
    return out;
}

std::string formatError(const std::string& file, const ParseError& e) {
    return fmt::format("{}:{}: {}", file, e.line, e.message);
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// A problem with the line being parsed.
struct LineError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw LineError{std::move(message)}; }

bool isIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return !std::isdigit(static_cast<unsigned char>(s[0]));
}

std::optional<double> toNumber(std::string_view s) {
    double d = 0;
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    if (*b == '+') ++b;  // from_chars takes no plus sign
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), d);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<int64_t> toInteger(std::string_view s) {
    int64_t v = 0;
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int32_t> toInt32(std::string_view s) {
    auto v = toInteger(s);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

const ClassInfo& findClass(std::string_view name) {
    const ClassInfo* cls = ClassRegistry::get().find(name);
    if (!cls) fail(fmt::format("unknown component '{}'", name));
    return *cls;
}

std::string fieldNames(const ClassInfo& cls) {
    std::vector<std::string> names;
    for (const auto& f : cls.fields) names.push_back(f.name);
    return names.empty() ? std::string("it declares no fields") : "fields: " + joinNames(names);
}

std::string opNames(const ClassInfo& cls) {
    std::vector<std::string> names;
    for (const auto& o : cls.ops) names.push_back(o.name);
    return names.empty() ? std::string("it declares no operations") : "operations: " + joinNames(names);
}

// Class.field followed by [index] and .member steps.
FieldPath parseFieldPath(std::string_view text) {
    FieldPath fp;
    fp.text = std::string(text);
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) fail(fmt::format("'{}' is not Component.field", text));
    fp.cls = &findClass(text.substr(0, dot));
    size_t i = dot + 1;
    size_t end = i;
    while (end < text.size() && text[end] != '.' && text[end] != '[') ++end;
    std::string_view fname = text.substr(i, end - i);
    fp.field = fp.cls->field(fname);
    if (!fp.field) fail(fmt::format("unknown field '{}' of {} ({})", fname, fp.cls->name, fieldNames(*fp.cls)));
    fp.type = fp.field->type;
    i = end;
    while (i < text.size()) {
        if (text[i] == '[') {
            size_t close = text.find(']', i);
            if (close == std::string_view::npos) fail(fmt::format("unclosed '[' in '{}'", text));
            auto idx = toInteger(text.substr(i + 1, close - i - 1));
            if (!idx || *idx < 0) fail(fmt::format("'{}' is not an array index", text.substr(i + 1, close - i - 1)));
            if (fp.type->kind != FieldKind::Array || !fp.type->element)
                fail(fmt::format("'{}' indexes a {}, not an array", text.substr(0, i), fp.type->name));
            fp.steps.emplace_back(static_cast<size_t>(*idx));
            fp.type = fp.type->element;
            i = close + 1;
        } else if (text[i] == '.') {
            size_t e = i + 1;
            while (e < text.size() && text[e] != '.' && text[e] != '[') ++e;
            std::string_view member = text.substr(i + 1, e - i - 1);
            if (fp.type->kind == FieldKind::ComponentRef && fp.type->componentClass) {
                const engine::ClassInfo* cls = fp.type->componentClass;
                const engine::FieldInfo* f = cls->field(member);
                if (!f) fail(fmt::format("unknown field '{}' of {} ({})", member, cls->name, fieldNames(*cls)));
                fp.steps.emplace_back(FieldPath::Through{cls, f});
                fp.type = f->type;
                i = e;
                continue;
            }
            if (fp.type->kind != FieldKind::Struct || !fp.type->structInfo)
                fail(fmt::format("'{}' is of type {}, which has no members", text.substr(0, i), fp.type->name));
            const engine::FieldInfo* m = fp.type->structInfo->field(member);
            if (!m) fail(fmt::format("unknown member '{}' of {}", member, fp.type->structInfo->name));
            fp.steps.emplace_back(std::string(member));
            fp.type = m->type;
            i = e;
        } else {
            fail(fmt::format("unexpected '{}' in '{}'", text[i], text));
        }
    }
    return fp;
}

// Word.word with no slash reads as Component.field; quoting forces an object path.
bool looksLikeFieldPath(const Token& t) {
    if (t.quoted || t.text.find('/') != std::string::npos) return false;
    size_t dot = t.text.find('.');
    return dot != std::string::npos && isIdentifier(std::string_view(t.text).substr(0, dot));
}

ObjectTarget parseTarget(const Token& t) {
    ObjectTarget target;
    target.text = t.text;
    if (t.text.empty()) fail("empty object path");
    if (looksLikeFieldPath(t)) {
        FieldPath fp = parseFieldPath(t.text);
        if (fp.type->kind != FieldKind::ObjectRef && fp.type->kind != FieldKind::ComponentRef)
            fail(fmt::format("{} is of type {}, not a reference to an object", fp.text, fp.type->name));
        target.field = std::move(fp);
    }
    return target;
}

std::string sceneName(const Token& t) {
    const engine::GameManifest& game = carsim::gameManifest();
    if (!game.hasScene(t.text)) fail(fmt::format("unknown scene '{}' (scenes: {})", t.text, joinNames(game.scenes)));
    return t.text;
}

bool parseBool(const Token& t, std::string_view what) {
    if (!t.quoted && t.text == "true") return true;
    if (!t.quoted && t.text == "false") return false;
    fail(fmt::format("{} must be true or false, not '{}'", what, t.text));
}

// Ad requests are the ads manager's operations, when it is linked in.
void checkAdRequest(const std::string& request) {
    const ClassInfo* ads = ClassRegistry::get().find("AdsManager");
    if (!ads || ads->ops.empty()) return;
    if (!ads->op(request)) fail(fmt::format("unknown ad request '{}' ({})", request, opNames(*ads)));
}

// An integer or a quoted string for the store.
void parsePrefValue(const std::string& key, const Token& v, std::optional<int32_t>& intValue,
                    std::string& stringValue) {
    if (v.quoted) stringValue = v.text;
    else if (auto i = toInt32(v.text)) intValue = *i;
    else fail(fmt::format("'{}' is neither a 32-bit integer nor a quoted string", v.text));
    if (auto kind = carsim::keys::kindOfKey(key)) {
        bool wantString = *kind == engine::PrefKind::String;
        if (wantString && intValue) fail(fmt::format("{} holds a string; quote the value", key));
        if (!wantString && !intValue) fail(fmt::format("{} holds an integer", key));
    }
}

// The expected value of a field must at least be of the field's kind.
void checkFieldValue(const FieldPath& fp, const Token& v) {
    const FieldType& t = *fp.type;
    switch (t.kind) {
    case FieldKind::Bool:
        parseBool(v, fp.text);
        break;
    case FieldKind::Int:
        if (v.quoted || !toInteger(v.text)) fail(fmt::format("{} is of type int; '{}' is not an integer", fp.text, v.text));
        break;
    case FieldKind::Float:
        if (v.quoted || !toNumber(v.text)) fail(fmt::format("{} is of type float; '{}' is not a number", fp.text, v.text));
        break;
    case FieldKind::Enum:
        if (t.enumInfo && t.enumInfo->valueOf(v.text) < 0)
            fail(fmt::format("{} is of type {}; '{}' is not one of {}", fp.text, t.name, v.text, joinNames(t.enumInfo->names)));
        break;
    default:
        break;
    }
}

step::Call parseCall(const std::vector<Token>& tok) {
    if (tok.size() < 2) fail("call needs Component.Operation");
    const std::string& what = tok[1].text;
    size_t dot = what.find('.');
    if (tok[1].quoted || dot == std::string::npos) fail(fmt::format("'{}' is not Component.Operation", what));
    const ClassInfo& cls = findClass(std::string_view(what).substr(0, dot));
    std::string opName = what.substr(dot + 1);
    const engine::OpInfo* op = cls.op(opName);
    if (!op) fail(fmt::format("unknown operation '{}' of {} ({})", opName, cls.name, opNames(cls)));
    step::Call c{&cls, op, Json(), std::nullopt, false};
    if (tok.size() > 3) fail("call takes at most one argument; quote an argument with blanks");
    if (op->arg == ArgKind::None) {
        if (tok.size() == 3) fail(fmt::format("{} takes no argument", what));
        return c;
    }
    if (tok.size() < 3) fail(fmt::format("{} takes an argument ({})", what, engine::argKindName(op->arg)));
    const Token& a = tok[2];
    switch (op->arg) {
    case ArgKind::Bool:
        c.arg = parseBool(a, "the argument");
        break;
    case ArgKind::Int: {
        auto v = toInt32(a.text);
        if (a.quoted || !v) fail(fmt::format("{} takes an int; '{}' is not one", what, a.text));
        c.arg = *v;
        break;
    }
    case ArgKind::Float: {
        auto v = toNumber(a.text);
        if (a.quoted || !v) fail(fmt::format("{} takes a float; '{}' is not a number", what, a.text));
        c.arg = *v;
        break;
    }
    case ArgKind::String:
        c.arg = a.text;
        break;
    case ArgKind::Enum:
        if (auto v = toInt32(a.text); v && !a.quoted) c.arg = *v;
        else c.arg = a.text;
        break;
    case ArgKind::Object:
        if (!a.quoted && a.text == "null") c.nullObject = true;
        else c.object = parseTarget(a);
        return c;
    case ArgKind::None:
        break;
    }
    engine::OpArg converted;
    std::string why;
    if (!engine::toOpArg(*op, c.arg, nullptr, converted, why)) fail(why);
    return c;
}

void wantCount(const std::vector<Token>& tok, size_t n, std::string_view usage) {
    if (tok.size() != n) fail(fmt::format("expected: {}", usage));
}

Action parseExpect(const std::vector<Token>& tok) {
    if (tok.size() < 2) fail("expect needs what to check: scene, active, text, field, pref, timescale, log or ad");
    const std::string& what = tok[1].text;
    if (what == "scene") {
        wantCount(tok, 3, "expect scene NAME");
        return step::ExpectScene{sceneName(tok[2])};
    }
    if (what == "active") {
        wantCount(tok, 4, "expect active PATH true|false");
        return step::ExpectActive{parseTarget(tok[2]), parseBool(tok[3], "the state")};
    }
    if (what == "text") {
        wantCount(tok, 4, "expect text PATH \"TEXT\"");
        return step::ExpectText{parseTarget(tok[2]), tok[3].text};
    }
    if (what == "field") {
        wantCount(tok, 4, "expect field Component.field VALUE");
        if (tok[2].quoted) fail("expect field needs Component.field");
        FieldPath fp = parseFieldPath(tok[2].text);
        checkFieldValue(fp, tok[3]);
        return step::ExpectField{std::move(fp), ValueText{tok[3].text, tok[3].quoted}};
    }
    if (what == "pref") {
        wantCount(tok, 4, "expect pref KEY VALUE");
        step::ExpectPref e{tok[2].text, std::nullopt, {}};
        if (e.key.empty()) fail("empty key");
        parsePrefValue(e.key, tok[3], e.intValue, e.stringValue);
        return e;
    }
    if (what == "timescale") {
        wantCount(tok, 3, "expect timescale VALUE");
        auto v = toNumber(tok[2].text);
        if (!v || tok[2].quoted) fail(fmt::format("'{}' is not a number", tok[2].text));
        return step::ExpectTimescale{static_cast<float>(*v)};
    }
    if (what == "log") {
        wantCount(tok, 3, "expect log \"LINE\"");
        return step::ExpectLog{tok[2].text};
    }
    if (what == "ad") {
        wantCount(tok, 3, "expect ad REQUEST");
        checkAdRequest(tok[2].text);
        return step::ExpectAd{tok[2].text};
    }
    fail(fmt::format("unknown expectation '{}' (scene, active, text, field, pref, timescale, log, ad)", what));
}

// clock set YYYY-MM-DDTHH:MM:SS | clock advance DURATION (a number and s, m, h or d).
step::Clock parseClock(const std::vector<Token>& tok) {
    const char* usage = "clock set YYYY-MM-DDTHH:MM:SS, or clock advance DURATION (e.g. 23h, 1d, -30m, 90s)";
    if (tok.size() != 3 || tok[1].quoted) fail(fmt::format("expected: {}", usage));
    step::Clock c;
    if (tok[1].text == "set") {
        c.set = culture::parseIso(tok[2].text);
        if (!c.set) fail(fmt::format("'{}' is not a local date and time YYYY-MM-DDTHH:MM:SS", tok[2].text));
        return c;
    }
    if (tok[1].text != "advance") fail(fmt::format("expected: {}", usage));
    const std::string& d = tok[2].text;
    static constexpr std::pair<char, double> kUnits[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}};
    const auto* unit = d.empty() ? std::end(kUnits)
                                 : std::find_if(std::begin(kUnits), std::end(kUnits),
                                                [&](const auto& u) { return u.first == d.back(); });
    auto v = unit == std::end(kUnits) ? std::nullopt : toNumber(std::string_view(d).substr(0, d.size() - 1));
    if (!v) fail(fmt::format("'{}' is not a duration: a number followed by s, m, h or d", d));
    double seconds = *v * unit->second;
    if (std::fabs(seconds) > kMaxClockMoveDays * 86400) fail(fmt::format("clock advance takes at most {} days", kMaxClockMoveDays));
    c.advance = std::chrono::milliseconds{static_cast<int64_t>(std::llround(seconds * 1000))};
    return c;
}

Action parseLine(const std::vector<Token>& tok) {
    const Token& cmd = tok[0];
    if (cmd.quoted) fail("a line starts with a command, not a quoted string");
    const std::string& c = cmd.text;
    if (c == "wait") {
        wantCount(tok, 2, "wait SECONDS");
        auto v = toNumber(tok[1].text);
        if (!v || tok[1].quoted) fail(fmt::format("'{}' is not a number of seconds", tok[1].text));
        if (*v < 0 || *v > kMaxWaitSeconds) fail(fmt::format("wait takes 0 to {} seconds", kMaxWaitSeconds));
        return step::Wait{*v};
    }
    if (c == "frames") {
        wantCount(tok, 2, "frames N");
        auto v = toInteger(tok[1].text);
        if (!v || tok[1].quoted) fail(fmt::format("'{}' is not a number of frames", tok[1].text));
        if (*v < 0 || static_cast<uint64_t>(*v) > kMaxFrames) fail(fmt::format("frames takes 0 to {}", kMaxFrames));
        return step::Frames{static_cast<uint64_t>(*v)};
    }
    if (c == "press") {
        // `press PATH if shown` presses only a button that is on screen, for
        // roads that may meet a prompt (the rate-us panel) or not.
        if (tok.size() == 4 && !tok[2].quoted && tok[2].text == "if" && !tok[3].quoted && tok[3].text == "shown")
            return step::Press{parseTarget(tok[1]), true};
        wantCount(tok, 2, "press PATH [if shown]");
        return step::Press{parseTarget(tok[1])};
    }
    if (c == "call") return parseCall(tok);
    if (c == "key") {
        wantCount(tok, 3, "key NAME down|up");
        auto k = engine::keyFromName(tok[1].text);
        if (!k || *k == engine::KeyCode::None) fail(fmt::format("unknown key '{}'", tok[1].text));
        if (tok[2].text != "down" && tok[2].text != "up")
            fail(fmt::format("key state must be down or up, not '{}'", tok[2].text));
        return step::Key{*k, tok[2].text == "down"};
    }
    if (c == "touch") {
        wantCount(tok, 3, "touch X Y");
        auto x = toNumber(tok[1].text), y = toNumber(tok[2].text);
        if (!x || !y || tok[1].quoted || tok[2].quoted) fail("touch needs two numbers");
        return step::Touch{static_cast<float>(*x), static_cast<float>(*y)};
    }
    if (c == "axis") {
        wantCount(tok, 3, "axis NAME VALUE");
        if (tok[1].text.empty()) fail("empty axis name");
        auto v = toNumber(tok[2].text);
        if (!v || tok[2].quoted) fail(fmt::format("'{}' is not a number", tok[2].text));
        return step::Axis{tok[1].text, static_cast<float>(*v)};
    }
    if (c == "pref") {
        if (tok.size() >= 2 && tok[1].text == "set") {
            wantCount(tok, 4, "pref set KEY VALUE");
            step::PrefSet s{tok[2].text, std::nullopt, {}};
            if (s.key.empty()) fail("empty key");
            parsePrefValue(s.key, tok[3], s.intValue, s.stringValue);
            return s;
        }
        if (tok.size() >= 2 && tok[1].text == "delete") {
            wantCount(tok, 3, "pref delete KEY");
            if (tok[2].text.empty()) fail("empty key");
            return step::PrefDelete{tok[2].text};
        }
        fail("expected: pref set KEY VALUE, or pref delete KEY");
    }
    if (c == "clock") return parseClock(tok);
    if (c == "expect") return parseExpect(tok);
    if (c == "at") {
        wantCount(tok, 2, "at SCENE");
        return step::At{sceneName(tok[1])};
    }
    if (c == "start") {
        wantCount(tok, 2, "start SCENE");
        return step::Start{sceneName(tok[1])};
    }
    fail(fmt::format("unknown command '{}'", c));
}

}  // namespace

Script parseScenario(std::string_view text, std::string file, std::vector<ParseError>& errors) {
    Script script;
    script.file = std::move(file);
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::vector<Token> tok;
        std::string why;
        if (line.find('\0') != std::string_view::npos) {
            errors.push_back({lineNo, "a NUL byte in the line"});
            continue;
        }
        if (!tokenize(line, tok, why)) {
            errors.push_back({lineNo, why});
            continue;
        }
        if (tok.empty()) continue;
        try {
            Step s;
            s.line = lineNo;
            s.action = parseLine(tok);
            for (const auto& t : tok) s.text += (s.text.empty() ? "" : " ") + (t.quoted ? quote(t.text) : t.text);
            if (const auto* st = std::get_if<step::Start>(&s.action)) {
                if (script.startScene) fail("start is given twice");
                if (!script.steps.empty()) fail("start must come before every other step");
                script.startScene = st->scene;
            }
            script.steps.push_back(std::move(s));
        } catch (const LineError& e) {
            errors.push_back({lineNo, e.message});
        }
    }
    return script;
}

}  // namespace carsim::app
