/*
 * Turns the text of a scenario into a Script, a list of typed steps, and checks component, field,
 * operation and scene names on the way, so a misspelt one is reported with its line before any
 * step runs. parseScenario cuts the text into lines, tokenize cuts a line into words and quoted
 * strings, and parseLine picks the parser for the first word. Those parsers give up on a line by
 * throwing LineError through fail(); parseScenario catches it, notes the error and goes on, so one
 * pass gathers the problems of the whole script. Component names are looked up in the
 * ClassRegistry, so the classes must be registered before a script that names them is parsed.
 */
#include "app/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "app/game_scenes.h"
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
    // Tokens finished before a bad one stay in `out` when this returns false, so the result is
    // only meaningful on true. A line that is blank or holds just a comment gives true with no
    // tokens.
    out.clear();
    size_t i = 0;
    const size_t n = line.size();
    // A carriage return counts as a blank because parseScenario splits at '\n' alone; without it,
    // the last word of each line in a CRLF file would carry a stray '\r'.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        // A '#' starts a comment outside quotes, even straight after a word: `press Menu#x` reads
        // as `press` and `Menu`. A path that contains '#' has to be quoted.
        if (i >= n || line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            // The flag outlives the quotes because later parsers depend on it: true is a state but
            // "true" is text, 5 is an integer but "5" is a string, and a quoted path is not read
            // as Component.field.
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
                    // A backslash as the last character leaves `closed` false, so the line is
                    // reported as unterminated instead of reading past its end.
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
            // Refuses `"a"b`, which could be meant as one token or two. A '#' may follow the
            // closing quote directly, since it starts a comment.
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

// Quotes text that tokenize would not read back as the same single word. The characters tested are
// those that end a word, start a comment or have a meaning in quotes; empty text needs quotes too,
// or the token would vanish from the line.
std::string quoteIfNeeded(std::string_view text) {
    bool plain = !text.empty();
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\' || c == '\n' || c == '\r' || c == '\v' ||
            c == '\f')
            plain = false;
    return plain ? std::string(text) : quote(text);
}

// The reverse of what tokenize does inside quotes: a quote, backslash, newline and tab become
// escapes, and other bytes go out as they are, which tokenize also accepts. The text a"b becomes
// "a\"b". An escape added here must be known to tokenize as well.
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

namespace {

// The cast matters where char is signed: bytes of a UTF-8 sequence would be negative, pass the `<
// 0x20` test and be printed as hex. As unsigned values of 0x80 and up they go through unchanged,
// while byte 0x1b becomes \x1b. Backslashes are not doubled, so the result is for reading and
// cannot be parsed back.
void appendEscaped(std::string& out, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20 || u == 0x7f) out += fmt::format("\\x{:02x}", u);
    else out += c;
}

}  // namespace

// Keeps a message on a single line whatever the script text in it holds, since line breaks and
// control characters come out as escapes.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendEscaped(out, c);
    return out;
}

// Shortens user text for messages to 200 bytes, counted before escaping, so the escaped result can
// be longer. If a three-byte character takes bytes 199 to 201, text[200] is a continuation byte,
// the cut moves back to 199, and the count of left-out bytes includes the whole character.
std::string shown(std::string_view text) {
    constexpr size_t kShown = 200;
    if (text.size() <= kShown) return oneLine(text);
    size_t cut = kShown;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return oneLine(text.substr(0, cut)) + fmt::format("…(+{} bytes)", text.size() - cut);
}

// ---------------------------------------------------------------------------
// Script queries

std::optional<size_t> Script::marker(std::string_view scene) const {
    // With two `at` steps for the same scene the first one wins.
    for (size_t i = 0; i < steps.size(); ++i)
        if (const auto* at = std::get_if<step::At>(&steps[i].action); at && at->scene == scene) return i;
    return std::nullopt;
}

// The result is an index into `steps` and equals steps.size() when the marker is the last step, so
// it must be compared with the size before it is used to read a step.
std::optional<size_t> Script::afterMarker(std::string_view scene) const {
    auto i = marker(scene);
    return i ? std::optional<size_t>(*i + 1) : std::nullopt;
}

// Scene names come in script order, and a scene marked twice is listed twice.
std::vector<std::string> Script::markers() const {
    std::vector<std::string> out;
    for (const auto& s : steps)
        if (const auto* at = std::get_if<step::At>(&s.action)) out.push_back(at->scene);
    return out;
}

// The file name is shortened as well as escaped; the message is only escaped, because the parsers
// already shorten the script text they quote in it.
std::string formatError(const std::string& file, const ParseError& e) {
    return fmt::format("{}:{}: {}", shown(file), e.line, oneLine(e.message));
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// A problem with the line being parsed.
struct LineError {
    std::string message;
};

// Ends the parse of the current line. Because it does not return, callers use it as their last
// statement without a return value and can rely on the condition they just tested, such as a
// non-null pointer. It must be called under the try block in parseScenario, the one place that
// catches LineError.
[[noreturn]] void fail(std::string message) { throw LineError{std::move(message)}; }

// The casts are needed because isalnum and isdigit are undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
bool isIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return !std::isdigit(static_cast<unsigned char>(s[0]));
}

// The number must fill the whole text: "1.5" passes, while "1.5s" stops at the 's' and gives
// nothing. from_chars also reads "inf" and "nan", so the isfinite test keeps those out of times,
// positions and comparisons.
std::optional<double> toNumber(std::string_view s) {
    double d = 0;
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    if (*b == '+') ++b;  // from_chars takes no plus sign
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), d);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Takes whole decimal numbers: "3.0" is refused because parsing stops at the dot, and a value
// beyond 64 bits is refused through `ec` instead of wrapping.
std::optional<int64_t> toInteger(std::string_view s) {
    int64_t v = 0;
    if (s.empty()) return std::nullopt;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reads 64 bits first and then checks the range, so 3000000000 is refused and not cut down to a
// negative number.
std::optional<int32_t> toInt32(std::string_view s) {
    auto v = toInteger(s);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

// "a, b, c"; a class with a great many fields or operations gets the first
// thousand characters' worth and a count, so a message stays readable.
std::string joinNames(const std::vector<std::string>& names) {
    constexpr size_t kListed = 1000;
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The name that does not fit is part of the count: if names 0 to 39 were listed out of
        // 100, `i` is 40 and the text says 60 more.
        if (out.size() + names[i].size() > kListed)
            return out + fmt::format(" and {} more (carsim inspect lists them all)", names.size() - i);
        out += (out.empty() ? "" : ", ") + names[i];
    }
    return out;
}

// Returns a reference because there is always a class when it returns; an unknown name ends the
// line.
const ClassInfo& findClass(std::string_view name) {
    const ClassInfo* cls = ClassRegistry::get().find(name);
    if (!cls) fail(fmt::format("unknown component '{}'", shown(name)));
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

// Both kinds lead to an object in the scene, so both can start an object path or stand before
// [active].
bool isReference(const FieldType* t) { return t->kind == FieldKind::ObjectRef || t->kind == FieldKind::ComponentRef; }

// Class.field followed by [index], [active] and .member steps.
FieldPath parseFieldPath(std::string_view text) {
    // `fp.type` is the type reached so far: a step is checked against it, appended to `fp.steps`,
    // and then moves it on. For `Shop.cars[2].price` the class is Shop and the field `cars`, an
    // array; [2] appends index 2 and moves to the element type, and .price is looked up in that
    // type. At the end it is the type of the whole path, which checkFieldValue and parseTarget
    // rely on.
    FieldPath fp;
    fp.text = std::string(text);
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) fail(fmt::format("'{}' is not Component.field", shown(text)));
    fp.cls = &findClass(text.substr(0, dot));
    size_t i = dot + 1;
    size_t end = i;
    while (end < text.size() && text[end] != '.' && text[end] != '[') ++end;
    std::string_view fname = text.substr(i, end - i);
    fp.field = fp.cls->field(fname);
    if (!fp.field)
        fail(fmt::format("unknown field '{}' of {} ({})", shown(fname), fp.cls->name, fieldNames(*fp.cls)));
    fp.type = fp.field->type;
    i = end;
    while (i < text.size()) {
        if (text[i] == '[') {
            size_t close = text.find(']', i);
            if (close == std::string_view::npos) fail(fmt::format("unclosed '[' in '{}'", shown(text)));
            std::string_view inside = text.substr(i + 1, close - i - 1);
            // The type is tested before the text in the brackets, so indexing something that is no
            // array is reported as that, whatever the index is.
            if (fp.type->kind != FieldKind::Array || !fp.type->element)
                fail(fmt::format("'{}' indexes a {}, not an array", shown(text.substr(0, i)), fp.type->name));
            if (inside == "active") {
                if (!isReference(fp.type->element))
                    fail(fmt::format("'{}[active]' needs an array of objects; {} is an {}", shown(text.substr(0, i)),
                                     shown(text.substr(0, i)), fp.type->name));
                // Which element is active is a matter of the running scene, so the path keeps a
                // marker here in place of an index.
                fp.steps.emplace_back(FieldPath::ActiveElement{});
            } else {
                auto idx = toInteger(inside);
                // Refuses a negative index before the cast to size_t would turn it into a huge
                // one. The upper end is not checked here, because the array's length is not looked
                // at while parsing.
                if (!idx || *idx < 0) fail(fmt::format("'{}' is not an array index", shown(inside)));
                fp.steps.emplace_back(static_cast<size_t>(*idx));
            }
            fp.type = fp.type->element;
            i = close + 1;
        } else if (text[i] == '.') {
            size_t e = i + 1;
            while (e < text.size() && text[e] != '.' && text[e] != '[') ++e;
            std::string_view member = text.substr(i + 1, e - i - 1);
            // A reference to a component whose class is known can be followed into that
            // component's own fields. This comes before the struct test, which would refuse a
            // reference as having no members.
            if (fp.type->kind == FieldKind::ComponentRef && fp.type->componentClass) {
                const engine::ClassInfo* cls = fp.type->componentClass;
                const engine::FieldInfo* f = cls->field(member);
                if (!f) fail(fmt::format("unknown field '{}' of {} ({})", shown(member), cls->name, fieldNames(*cls)));
                // Keeps the class and field already found, whereas a struct member below is kept
                // by its name.
                fp.steps.emplace_back(FieldPath::Through{cls, f});
                fp.type = f->type;
                i = e;
                continue;
            }
            if (fp.type->kind != FieldKind::Struct || !fp.type->structInfo)
                fail(fmt::format("'{}' is of type {}, which has no members", shown(text.substr(0, i)), fp.type->name));
            const engine::FieldInfo* m = fp.type->structInfo->field(member);
            if (!m) fail(fmt::format("unknown member '{}' of {}", shown(member), fp.type->structInfo->name));
            fp.steps.emplace_back(std::string(member));
            fp.type = m->type;
            i = e;
        } else {
            // Reached when something other than '.' or '[' follows a closing bracket, as in
            // `Shop.cars[0]x`; names themselves run up to the next '.' or '['.
            fail(fmt::format("unexpected '{}' in '{}'", shown(std::string_view(&text[i], 1)), shown(text)));
        }
    }
    return fp;
}

// Word.word before any slash reads as Component.field; quoting forces an object path.
bool looksLikeFieldPath(const Token& t) {
    // Only the part before the first slash counts. `Garage.car/Body` is a field path with an
    // object below it, but `Canvas/Panel.old` is a plain object path, since its dot comes after
    // the slash.
    if (t.quoted) return false;
    std::string_view head = std::string_view(t.text).substr(0, t.text.find('/'));
    size_t dot = head.find('.');
    return dot != std::string::npos && isIdentifier(head.substr(0, dot));
}

// Splits `Garage.car/Body/Wheel` into the field path `Garage.car` and `below` = "Body/Wheel". A
// plain path is stored as written with no check that such an object exists, since that depends on
// the scene at run time; a field path is checked now, because its classes are known.
ObjectTarget parseTarget(const Token& t) {
    ObjectTarget target;
    target.text = t.text;
    if (t.text.empty()) fail("empty object path");
    if (looksLikeFieldPath(t)) {
        size_t slash = t.text.find('/');
        FieldPath fp = parseFieldPath(std::string_view(t.text).substr(0, slash));
        // The field must hold a reference, because the target is the object it points at; an int
        // or a string leads to none.
        if (!isReference(fp.type))
            fail(fmt::format("{} is of type {}, not a reference to an object", shown(fp.text), fp.type->name));
        if (slash != std::string::npos) {
            target.below = t.text.substr(slash + 1);
            if (target.below.empty()) fail(fmt::format("'{}' ends in '/'", shown(t.text)));
        }
        target.field = std::move(fp);
    }
    return target;
}

std::string sceneName(const Token& t) {
    if (!isGameScene(t.text)) fail(fmt::format("unknown scene '{}' (scenes: {})", shown(t.text), gameSceneList()));
    return t.text;
}

// Quoted words are refused, so "true" in quotes does not pass for a state. `what` opens the error
// message.
bool parseBool(const Token& t, std::string_view what) {
    if (!t.quoted && t.text == "true") return true;
    if (!t.quoted && t.text == "false") return false;
    fail(fmt::format("{} must be true or false, not '{}'", what, shown(t.text)));
}

float parseFloat(const Token& t, std::string_view what) {
    auto v = toNumber(t.text);
    if (!v || t.quoted) fail(fmt::format("{}: '{}' is not a number", what, shown(t.text)));
    return static_cast<float>(*v);
}

// Used for steps that last a while and for ad delays. The upper bound keeps a mistyped number from
// making a run that takes forever.
double parseSeconds(const Token& t) {
    auto v = toNumber(t.text);
    if (!v || t.quoted) fail(fmt::format("'{}' is not a number of seconds", shown(t.text)));
    if (*v < 0 || *v > kMaxWaitSeconds) fail(fmt::format("a step takes 0 to {} seconds", kMaxWaitSeconds));
    return *v;
}

// Ad requests are the ads manager's operations, when it is linked in.
void checkAdRequest(const std::string& request) {
    const ClassInfo* ads = ClassRegistry::get().find("AdsManager");
    // Without the class, or with no operations on it, there is no list to compare with, so the
    // request is accepted as written.
    if (!ads || ads->ops.empty()) return;
    if (!ads->op(request)) fail(fmt::format("unknown ad request '{}' ({})", shown(request), opNames(*ads)));
}

std::string prefKey(const Token& t) {
    if (t.text.empty()) fail("empty key");
    return t.text;
}

// An integer or a quoted string for the store, of the key's kind.
PrefValue parsePrefValue(const Token& key, const Token& v) {
    // On return exactly one of intValue and stringValue is set, chosen by the quotes: 5 is an
    // integer, "5" a string. An unquoted word that is no 32-bit integer ends the line.
    PrefValue p{prefKey(key), std::nullopt, {}};
    if (v.quoted) p.stringValue = v.text;
    else if (auto i = toInt32(v.text)) p.intValue = *i;
    else fail(fmt::format("'{}' is neither a 32-bit integer nor a quoted string", shown(v.text)));
    // A key with a known kind must get a value of that kind, so `TotalCash "100"` fails if the key
    // holds an integer. A key without a known kind takes either.
    if (auto kind = carsim::keys::kindOfKey(p.key)) {
        bool wantString = *kind == engine::PrefKind::String;
        if (wantString && p.intValue) fail(fmt::format("{} holds a string; quote the value", shown(p.key)));
        if (!wantString && !p.intValue) fail(fmt::format("{} holds an integer", shown(p.key)));
    }
    return p;
}

// The expected value of a field must at least be of the field's kind.
void checkFieldValue(const FieldPath& fp, const Token& v) {
    // Checks the form of the value and converts nothing; the text itself is what the expectation
    // keeps. Kinds without a case here, such as strings and references, pass with any text.
    const FieldType& t = *fp.type;
    switch (t.kind) {
    case FieldKind::Bool:
        parseBool(v, shown(fp.text));
        break;
    case FieldKind::Int:
        if (v.quoted || !toInteger(v.text))
            fail(fmt::format("{} is of type int; '{}' is not an integer", shown(fp.text), shown(v.text)));
        break;
    case FieldKind::Float:
        if (v.quoted || !toNumber(v.text))
            fail(fmt::format("{} is of type float; '{}' is not a number", shown(fp.text), shown(v.text)));
        break;
    case FieldKind::Enum:
        // A negative result from valueOf means the name is not in the enum. The names are compared
        // with or without quotes, and a type without enum data is not checked.
        if (t.enumInfo && t.enumInfo->valueOf(v.text) < 0)
            fail(fmt::format("{} is of type {}; '{}' is not one of {}", shown(fp.text), t.name, shown(v.text),
                             joinNames(t.enumInfo->names)));
        break;
    default:
        break;
    }
}

std::string paramKinds(const engine::OpInfo& op) {
    std::string out;
    for (const auto& p : op.params) out += (out.empty() ? "" : ", ") + std::string(engine::argKindName(p.kind));
    return out;
}

// One argument of a call, read as its parameter's kind.
step::CallArg parseCallArg(const std::string& what, const engine::OpInfo& op, size_t index, const Token& a) {
    // `index` must be below op.params.size(); parseCall makes sure of that by comparing the counts
    // first. The position is named in messages only when there is more than one parameter.
    const engine::OpParam& p = op.params[index];
    std::string which = op.params.size() > 1 ? fmt::format(" as argument {}", index + 1) : "";
    step::CallArg c;
    switch (p.kind) {
    case ArgKind::Bool:
        c.value = parseBool(a, "the argument");
        break;
    case ArgKind::Int: {
        auto v = toInt32(a.text);
        if (a.quoted || !v) fail(fmt::format("{} takes an int{}; '{}' is not one", what, which, shown(a.text)));
        c.value = *v;
        break;
    }
    case ArgKind::Float: {
        auto v = toNumber(a.text);
        if (a.quoted || !v) fail(fmt::format("{} takes a float{}; '{}' is not a number", what, which, shown(a.text)));
        c.value = *v;
        break;
    }
    case ArgKind::String:
        c.value = a.text;
        break;
    case ArgKind::Enum:
        // An enum argument can be its number or its name. Quotes force the name: 2 is stored as a
        // number, "2" as text.
        if (auto v = toInt32(a.text); v && !a.quoted) c.value = *v;
        else c.value = a.text;
        break;
    case ArgKind::Object:
        // A bare null passes no object, while "null" in quotes is the path of an object with that
        // name.
        if (!a.quoted && a.text == "null") c.nullObject = true;
        else c.object = parseTarget(a);
        // Leaves before the trial conversion below: while parsing there is just a description of
        // the target, not an object to convert.
        return c;
    case ArgKind::None:
        break;
    }
    // A trial run of the engine's own conversion. `converted` is dropped and the step keeps
    // c.value; what counts is that a value the engine refuses is reported here with its line and
    // not in the middle of a run.
    engine::OpArg converted;
    std::string why;
    if (!engine::toOpParam(op, index, c.value, nullptr, converted, why)) fail(oneLine(why));
    return c;
}

// Expects the whole line: tok[0] is `call`, tok[1] the operation, and the arguments start at
// tok[2]. For `call Shop.Buy 3` there are three tokens, so `given` is 1. The size test at the top
// keeps that subtraction from going below zero.
step::Call parseCall(const std::vector<Token>& tok) {
    if (tok.size() < 2) fail("call needs Component.Operation");
    const std::string& what = tok[1].text;
    size_t dot = what.find('.');
    if (tok[1].quoted || dot == std::string::npos) fail(fmt::format("'{}' is not Component.Operation", shown(what)));
    const ClassInfo& cls = findClass(std::string_view(what).substr(0, dot));
    std::string opName = what.substr(dot + 1);
    const engine::OpInfo* op = cls.op(opName);
    if (!op) fail(fmt::format("unknown operation '{}' of {} ({})", shown(opName), cls.name, opNames(cls)));
    step::Call c{&cls, op, {}};
    const size_t given = tok.size() - 2, wanted = op->params.size();
    if (wanted == 0 && given > 0) fail(fmt::format("{} takes no argument", what));
    if (given < wanted) {
        if (wanted == 1) fail(fmt::format("{} takes an argument ({})", what, paramKinds(*op)));
        fail(fmt::format("{} takes {} arguments ({}), not {}", what, wanted, paramKinds(*op), given));
    }
    // Too many arguments often come from a text with blanks that was not quoted, hence the hint in
    // the message.
    if (given > wanted)
        fail(fmt::format("{} takes {} ({}); quote an argument with blanks", what,
                         wanted == 1 ? std::string("one argument") : fmt::format("{} arguments", wanted),
                         paramKinds(*op)));
    for (size_t i = 0; i < wanted; ++i) c.args.push_back(parseCallArg(what, *op, i, tok[i + 2]));
    return c;
}

// `n` counts the command word too, so `wait 2` needs 2. Calling this first makes the token indexes
// used after it valid.
void wantCount(const std::vector<Token>& tok, size_t n, std::string_view usage) {
    if (tok.size() != n) fail(fmt::format("expected: {}", usage));
}

// The tokens of a step as written, for messages and the timeline.
std::string joined(const std::vector<Token>& tok, size_t from, size_t to) {
    // Takes the tokens from `from` up to but not including `to`. Quotes are put back where the
    // script had them, while spacing and comments are lost: `wait   2 # pause` becomes `wait 2`.
    std::string out;
    for (size_t i = from; i < to && i < tok.size(); ++i)
        out += (out.empty() ? "" : " ") + (tok[i].quoted ? quote(tok[i].text) : tok[i].text);
    return out;
}

using What = Query::What;

// `operands` brings its own leading blank and is empty for a query without operands, so messages
// can join it to `word` directly. The number of operands must agree with operandCount.
struct QueryForm {
    const char* word;
    What what;
    const char* operands;  // usage, after the word
    const char* value;     // usage of the expected value
};

// Everything `expect` compares and `print` shows, with the words that name it.
constexpr QueryForm kQueries[] = {
    {"scene", What::Scene, "", "NAME"},
    {"active", What::Active, " PATH", "true|false"},
    {"text", What::Text, " PATH", "\"TEXT\""},
    {"field", What::Field, " Component.field", "VALUE"},
    {"pref", What::Pref, " KEY", "VALUE|absent"},
    {"timescale", What::Timescale, "", "VALUE"},
    {"quality", What::Quality, "", "LEVEL"},
    {"audiopause", What::AudioPause, "", "true|false"},
    {"position", What::Position, " PATH", "X Y Z [within DISTANCE]"},
    {"rotation", What::Rotation, " PATH", "X Y Z [within DEGREES]"},
    {"scale", What::Scale, " PATH", "X Y Z [within DISTANCE]"},
    {"velocity", What::Velocity, " PATH", "X Y Z [within SPEED]"},
    {"playing", What::Playing, " PATH", "true|false"},
    {"animator", What::Animator, " PATH PARAMETER", "true|false"},
};

// Quoted words do not match, which gives a way to reach an object named like a query: `print
// "text"` shows that object. The pointer leads into the constant table, so it stays valid.
const QueryForm* queryForm(const Token& t) {
    if (t.quoted) return nullptr;
    for (const auto& f : kQueries)
        if (t.text == f.word) return &f;
    return nullptr;
}

std::string queryWords() {
    std::string out;
    for (const auto& f : kQueries) out += (out.empty() ? "" : ", ") + std::string(f.word);
    return out;
}

// A query added to kQueries counts as having one operand unless it gets a case here. parseQuery
// uses the number both to guard its token reads and to find where the expected value starts.
size_t operandCount(What w) {
    switch (w) {
    case What::Scene: case What::Timescale: case What::Quality: case What::AudioPause: return 0;
    case What::Animator: return 2;
    default: return 1;
    }
}

bool isVector(What w) { return w == What::Position || w == What::Rotation || w == What::Scale || w == What::Velocity; }

// The query named by tok[at] and its operands; `next` is left at the first token after them.
Query parseQuery(const QueryForm& f, const std::vector<Token>& tok, size_t at, size_t& next, std::string_view verb) {
    // For `expect animator Car Open true`, `at` is 1 and `n` is 2: the target is tok[2], the
    // parameter tok[3], `next` becomes 4 and q.text is `animator Car Open`.
    Query q;
    q.what = f.what;
    size_t n = operandCount(f.what);
    // This test is what makes tok[at + 1] and, for the animator, tok[at + 2] safe to read below.
    if (tok.size() < at + 1 + n) fail(fmt::format("expected: {} {}{} ...", verb, f.word, f.operands));
    const Token* operand = n > 0 ? &tok[at + 1] : nullptr;
    switch (f.what) {
    case What::Field:
        if (operand->quoted) fail(fmt::format("{} field needs Component.field", verb));
        q.field = parseFieldPath(operand->text);
        break;
    case What::Pref:
        q.name = prefKey(*operand);
        break;
    case What::Animator:
        q.object = parseTarget(*operand);
        q.name = tok[at + 2].text;
        if (q.name.empty()) fail("empty animator parameter");
        break;
    default:
        if (operand) q.object = parseTarget(*operand);
        break;
    }
    next = at + 1 + n;
    q.text = joined(tok, at, next);
    return q;
}

Expected parseExpected(const Query& q, const QueryForm& f, const std::vector<Token>& tok, size_t at) {
    // `at` is the first token of the expected value, the `next` that parseQuery left. The value
    // has to reach the end of the line; leftover tokens are an error.
    Expected want;
    std::string usage = fmt::format("expect {}{} {}", f.word, f.operands, f.value);
    if (isVector(q.what)) {
        // Three numbers, or three numbers with `within` and a tolerance. `expect position Car 1 2
        // 3 within 0.5` has 8 tokens and `at` is 3, which is the at + 5 form.
        if (tok.size() != at + 3 && tok.size() != at + 5) fail(fmt::format("expected: {}", usage));
        float v[3];
        for (int i = 0; i < 3; ++i) v[i] = parseFloat(tok[at + i], q.text);
        want.vector = {v[0], v[1], v[2]};
        // Used when no `within` is given, because computed floats rarely match exactly: 0.1
        // degrees for a rotation, 0.01 units for the others.
        want.within = q.what == What::Rotation ? 0.1f : 0.01f;
        if (tok.size() == at + 5) {
            if (tok[at + 3].quoted || tok[at + 3].text != "within") fail(fmt::format("expected: {}", usage));
            want.within = parseFloat(tok[at + 4], "within");
            if (want.within < 0) fail("within takes a distance of 0 or more");
        }
        return want;
    }
    if (tok.size() != at + 1) fail(fmt::format("expected: {}", usage));
    const Token& v = tok[at];
    // The value stays as text together with its quotes flag. The switch below mostly just rejects
    // values that could not match; the pref case is the one that changes what is kept.
    want.value = {v.text, v.quoted};
    switch (q.what) {
    case What::Scene:
        sceneName(v);
        break;
    case What::Active:
    case What::Playing:
    case What::Animator:
    case What::AudioPause:
        parseBool(v, "the state");
        break;
    case What::Field:
        checkFieldValue(*q.field, v);
        break;
    case What::Pref:
        // The bare word absent asks for the key to be missing, and "absent" in quotes is a string
        // to compare with. A pref query has one operand, so tok[at - 1] is its key, which
        // parsePrefValue needs to check the kind.
        if (!v.quoted && v.text == "absent") {
            want.absent = true;
        } else if (auto p = parsePrefValue(tok[at - 1], v); p.intValue) {
            want.value.text = std::to_string(*p.intValue);  // as the store gives it back: "+5" is 5
        }
        break;
    case What::Timescale:
        parseFloat(v, "timescale");
        break;
    case What::Quality:
        if (v.quoted || !toInt32(v.text)) fail(fmt::format("'{}' is not a quality level", shown(v.text)));
        break;
    default:
        break;
    }
    return want;
}

constexpr std::pair<const char*, step::ExpectEvent::Kind> kEvents[] = {
    {"log", step::ExpectEvent::Kind::Log},
    {"ad", step::ExpectEvent::Kind::Ad},
    {"toast", step::ExpectEvent::Kind::Toast},
    {"link", step::ExpectEvent::Kind::Link},
    {"note", step::ExpectEvent::Kind::Note},
};

// expect [no] log|ad|toast|link ...; tok[at] names the kind.
std::optional<step::ExpectEvent> parseEvent(const std::vector<Token>& tok, size_t at, bool none) {
    using Kind = step::ExpectEvent::Kind;
    // Returning nothing means the word is no event, and the caller tries something else. A line
    // that does name an event but is malformed ends through fail() instead.
    if (tok[at].quoted) return std::nullopt;
    std::optional<Kind> kind;
    for (const auto& [word, k] : kEvents)
        if (tok[at].text == word) kind = k;
    if (!kind) return std::nullopt;
    step::ExpectEvent e{*kind, std::nullopt, false, none};
    const char* no = none ? "no " : "";
    std::vector<Token> rest(tok.begin() + static_cast<long>(at) + 1, tok.end());
    // `ignored` is a flag only after a request. In `expect ad ignored` just one token follows
    // `ad`, so it is taken as the name of the request.
    if (*kind == Kind::Ad && !rest.empty() && !rest.back().quoted && rest.back().text == "ignored" && rest.size() == 2) {
        e.ignored = true;
        rest.pop_back();
    }
    std::string_view usage = *kind == Kind::Log     ? "log \"LINE\""
                             : *kind == Kind::Ad    ? "ad REQUEST [ignored]"
                             : *kind == Kind::Toast ? "toast \"TEXT\""
                             : *kind == Kind::Note  ? "note \"TEXT\""
                                                    : "link URL";
    // `expect no toast` may leave out the text, and then e.text stays empty. A log line must be
    // given even with `no`, and without `no` every kind needs its text.
    if (rest.size() > 1 || (rest.empty() && (!none || *kind == Kind::Log)))
        fail(fmt::format("expected: expect {}{}", no, usage));
    if (!rest.empty()) {
        e.text = rest[0].text;
        if (*kind == Kind::Ad) checkAdRequest(*e.text);
    }
    return e;
}

Action parseExpect(const std::vector<Token>& tok) {
    const std::string kinds = queryWords() + ", log, ad, toast, link, note";
    if (tok.size() < 2) fail(fmt::format("expect needs what to check: {}, or no ...", kinds));
    if (!tok[1].quoted && tok[1].text == "no") {
        if (tok.size() < 3) fail("expected: expect no log|ad|toast|link|note ...");
        if (auto e = parseEvent(tok, 2, true)) return *e;
        fail(fmt::format("expect no takes log, ad, toast, link or note, not '{}'", shown(tok[2].text)));
    }
    // Events are tried before queries. The two tables share no words, and one added to both would
    // be read as the event.
    if (auto e = parseEvent(tok, 1, false)) return *e;
    const QueryForm* f = queryForm(tok[1]);
    if (!f) fail(fmt::format("unknown expectation '{}' ({})", shown(tok[1].text), kinds));
    size_t next = 0;
    Query q = parseQuery(*f, tok, 1, next, "expect");
    Expected want = parseExpected(q, *f, tok, next);
    return step::Expect{std::move(q), want};
}

Action parsePrint(const std::vector<Token>& tok) {
    if (tok.size() < 2) fail(fmt::format("expected: print PATH, or print {} ...", queryWords()));
    // The query words come first, so an object with such a name needs quotes to be printed as an
    // object.
    if (const QueryForm* f = queryForm(tok[1])) {
        size_t next = 0;
        Query q = parseQuery(*f, tok, 1, next, "print");
        if (next != tok.size()) fail(fmt::format("expected: print {}{}", f->word, f->operands));
        return step::Print{std::move(q)};
    }
    wantCount(tok, 2, "print PATH");
    Query q;
    q.what = What::Object;
    q.object = parseTarget(tok[1]);
    q.text = joined(tok, 1, 2);
    return step::Print{std::move(q)};
}

// No range is checked, so points outside the screen are accepted.
std::pair<float, float> parsePoint(const Token& x, const Token& y) {
    auto vx = toNumber(x.text), vy = toNumber(y.text);
    if (!vx || !vy || x.quoted || y.quoted) fail("a screen position is two numbers, X Y");
    return {static_cast<float>(*vx), static_cast<float>(*vy)};
}

// SCENE [with KEY VALUE ...], after the command `what`.
std::pair<std::string, std::vector<PrefValue>> parseSceneWith(const std::vector<Token>& tok, std::string_view what) {
    const std::string usage = fmt::format("expected: {} SCENE [with KEY VALUE ...]", what);
    if (tok.size() < 2) fail(usage);
    std::pair<std::string, std::vector<PrefValue>> out{sceneName(tok[1]), {}};
    if (tok.size() == 2) return out;
    // After `SCENE with` there must be one or more complete pairs. `at Garage with Cash 5` has 5
    // tokens and 5 - 3 = 2 is even; a key without a value or a `with` on its own gives the usage
    // message.
    if (tok[2].quoted || tok[2].text != "with" || tok.size() < 5 || (tok.size() - 3) % 2 != 0) fail(usage);
    // Pairs stay in the order written, and a key given twice is kept twice.
    for (size_t i = 3; i + 1 < tok.size(); i += 2) out.second.push_back(parsePrefValue(tok[i], tok[i + 1]));
    return out;
}

step::At parseAt(const std::vector<Token>& tok) {
    auto [scene, with] = parseSceneWith(tok, "at");
    return {std::move(scene), std::move(with)};
}

// save texture PATH FILE.png: PATH names an object (the texture its renderer
// shows) or a texture field.
step::SaveTexture parseSaveTexture(const std::vector<Token>& tok) {
    wantCount(tok, 4, "save texture PATH FILE.png");
    const Token& t = tok[2];
    step::SaveTexture s;
    // A texture field is tried first, because parseTarget would refuse it as not being a
    // reference. A path with a slash names an object below a reference, so it goes straight to
    // parseTarget.
    if (looksLikeFieldPath(t) && t.text.find('/') == std::string::npos) {
        FieldPath fp = parseFieldPath(t.text);
        if (fp.type->kind == FieldKind::Asset && fp.type->assetKind == "Texture")
            s.target = {t.text, std::move(fp), {}};
        else if (!isReference(fp.type))
            fail(fmt::format("{} is of type {}, neither a texture nor a reference to an object", shown(fp.text),
                             fp.type->name));
    }
    // Also reached after a field that is a reference; its parsed path is dropped and parseTarget
    // reads the token again.
    if (!s.target.field) s.target = parseTarget(t);
    s.file = tok[3].text;
    const std::filesystem::path file(s.file);
    // A name such as C:x.png counts as relative on Windows but has a root name, so both tests are
    // needed to keep the file under the texture directory. The loop compares whole path parts:
    // `a..b.png` is accepted, `a/../b.png` is not.
    bool inside = !s.file.empty() && file.is_relative() && !file.has_root_name();
    for (const auto& part : file) inside = inside && part != "..";
    if (!inside)
        fail(fmt::format("'{}' must be a relative file name without '..' (it is written in the texture directory)",
                         shown(s.file)));
    std::string ext = file.extension().string();
    // Lower-cased for the comparison only, so `.PNG` passes and s.file keeps its spelling.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".png") fail(fmt::format("'{}' must end in .png", shown(s.file)));
    return s;
}

// clock set YYYY-MM-DDTHH:MM:SS | clock advance DURATION (a number and s, m, h or d).
step::Clock parseClock(const std::vector<Token>& tok) {
    const char* usage = "clock set YYYY-MM-DDTHH:MM:SS, or clock advance DURATION (e.g. 23h, 1d, -30m, 90s)";
    if (tok.size() != 3 || tok[1].quoted) fail(fmt::format("expected: {}", usage));
    step::Clock c;
    if (tok[1].text == "set") {
        c.set = culture::parseIso(tok[2].text);
        if (!c.set) fail(fmt::format("'{}' is not a local date and time YYYY-MM-DDTHH:MM:SS", shown(tok[2].text)));
        return c;
    }
    if (tok[1].text != "advance") fail(fmt::format("expected: {}", usage));
    const std::string& d = tok[2].text;
    static constexpr std::pair<char, double> kUnits[] = {{'s', 1}, {'m', 60}, {'h', 3600}, {'d', 86400}};
    // The end of the table stands for "no unit". Empty text is caught first, because back() on an
    // empty string is undefined.
    const auto* unit = d.empty() ? std::end(kUnits)
                                 : std::find_if(std::begin(kUnits), std::end(kUnits),
                                                [&](const auto& u) { return u.first == d.back(); });
    // The last character is the unit and the rest must be a number. For `-30m` that is -30 times
    // 60, or -1800 seconds, which is stored as -1800000 ms; a bare `h` leaves no number and is
    // refused.
    auto v = unit == std::end(kUnits) ? std::nullopt : toNumber(std::string_view(d).substr(0, d.size() - 1));
    if (!v) fail(fmt::format("'{}' is not a duration: a number followed by s, m, h or d", shown(d)));
    double seconds = *v * unit->second;
    // Limits moves in both directions, and does so before the rounding below, so a number like
    // 1e300 does not reach the conversion to 64 bits.
    if (std::fabs(seconds) > kMaxClockMoveDays * 86400) fail(fmt::format("clock advance takes at most {} days", kMaxClockMoveDays));
    c.advance = std::chrono::milliseconds{static_cast<int64_t>(std::llround(seconds * 1000))};
    return c;
}

// ads fill|network-errors RATE, ads latency|jitter SECONDS, ads unit ID
// OUTCOME, ads close.
step::Ads parseAds(const std::vector<Token>& tok) {
    using What = step::Ads::What;
    using Outcome = step::Ads::Outcome;
    constexpr const char* usage = "ads fill|network-errors RATE, ads latency|jitter SECONDS, ads unit ID "
                                  "no-fill|network-error|fill|random, or ads close";
    if (tok.size() < 2 || tok[1].quoted) fail(fmt::format("expected: {}", usage));
    const std::string& w = tok[1].text;
    if (w == "close") {
        wantCount(tok, 2, "ads close");
        // An Ads step has the same four parts in every form: the setting, its value, the unit and
        // the outcome. Parts a form does not use are filled with 0, an empty unit and Random.
        return {What::Close, 0, {}, Outcome::Random};
    }
    if (w == "unit") {
        wantCount(tok, 4, "ads unit ID no-fill|network-error|fill|random");
        constexpr std::pair<const char*, Outcome> outcomes[] = {{"no-fill", Outcome::NoFill},
                                                                {"network-error", Outcome::NetworkError},
                                                                {"fill", Outcome::Fill},
                                                                {"random", Outcome::Random}};
        // The unit ID is taken as written, without a check that such a unit exists. The outcome
        // must be one of these bare words.
        for (const auto& [name, o] : outcomes)
            if (!tok[3].quoted && tok[3].text == name) return {What::Unit, 0, tok[2].text, o};
        fail(fmt::format("a unit's loads end no-fill, network-error, fill or random, not '{}'", shown(tok[3].text)));
    }
    constexpr std::pair<const char*, What> settings[] = {
        {"fill", What::Fill}, {"network-errors", What::NetworkErrors}, {"latency", What::Latency}, {"jitter", What::Jitter}};
    for (const auto& [name, what] : settings) {
        if (w != name) continue;
        wantCount(tok, 3, fmt::format("ads {} {}", name, what == What::Fill || what == What::NetworkErrors ? "RATE" : "SECONDS"));
        // Delays share the 0 to kMaxWaitSeconds range of timed steps; the other two settings are
        // rates from 0 to 1.
        if (what == What::Latency || what == What::Jitter) return {what, parseSeconds(tok[2]), {}, Outcome::Random};
        double rate = parseFloat(tok[2], "a rate");
        if (rate < 0 || rate > 1) fail(fmt::format("a rate is from 0 to 1, not {}", rate));
        return {what, rate, {}, Outcome::Random};
    }
    fail(fmt::format("unknown ads setting '{}' (expected: {})", shown(w), usage));
}

// Needs at least one token, which parseScenario ensures by skipping empty lines. Each branch
// returns or fails, so the end is reached only by an unknown command.
Action parseLine(const std::vector<Token>& tok) {
    const Token& cmd = tok[0];
    if (cmd.quoted) fail("a line starts with a command, not a quoted string");
    const std::string& c = cmd.text;
    if (c == "wait") {
        wantCount(tok, 2, "wait SECONDS");
        auto v = toNumber(tok[1].text);
        if (!v || tok[1].quoted) fail(fmt::format("'{}' is not a number of seconds", shown(tok[1].text)));
        if (*v < 0 || *v > kMaxWaitSeconds) fail(fmt::format("wait takes 0 to {} seconds", kMaxWaitSeconds));
        return step::Wait{*v};
    }
    if (c == "frames") {
        wantCount(tok, 2, "frames N");
        auto v = toInteger(tok[1].text);
        if (!v || tok[1].quoted) fail(fmt::format("'{}' is not a number of frames", shown(tok[1].text)));
        // The sign is tested before the cast, since -1 as an unsigned number would be an enormous
        // frame count.
        if (*v < 0 || static_cast<uint64_t>(*v) > kMaxFrames) fail(fmt::format("frames takes 0 to {}", kMaxFrames));
        return step::Frames{static_cast<uint64_t>(*v)};
    }
    if (c == "press") {
        // `press PATH if shown` presses only a button that is on screen, for
        // roads that may meet a prompt (the rate-us panel) or not.
        if (tok.size() == 4 && !tok[2].quoted && tok[2].text == "if" && !tok[3].quoted && tok[3].text == "shown")
            return step::Press{parseTarget(tok[1]), true};
        // Catches incomplete forms too: `press Menu if` has four tokens only with `shown`, so
        // anything but the full condition gets the usage message.
        wantCount(tok, 2, "press PATH [if shown]");
        return step::Press{parseTarget(tok[1])};
    }
    if (c == "call") return parseCall(tok);
    if (c == "key") {
        wantCount(tok, 3, "key NAME down|up");
        auto k = engine::keyFromName(tok[1].text);
        if (!k || *k == engine::KeyCode::None) fail(fmt::format("unknown key '{}'", shown(tok[1].text)));
        if (tok[2].text != "down" && tok[2].text != "up")
            fail(fmt::format("key state must be down or up, not '{}'", shown(tok[2].text)));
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
        if (!v || tok[2].quoted) fail(fmt::format("'{}' is not a number", shown(tok[2].text)));
        return step::Axis{tok[1].text, static_cast<float>(*v)};
    }
    if (c == "screen") {
        wantCount(tok, 3, "screen WIDTH HEIGHT");
        auto w = toInt32(tok[1].text), h = toInt32(tok[2].text);
        if (!w || !h || tok[1].quoted || tok[2].quoted || *w < 1 || *h < 1 || *w > 16384 || *h > 16384)
            fail("a screen is 1 to 16384 pixels wide and high");
        return step::Screen{*w, *h};
    }
    if (c == "pointer") {
        wantCount(tok, 4, "pointer down|move|up X Y");
        using Phase = step::Pointer::Phase;
        const std::string& p = tok[1].text;
        if (tok[1].quoted || (p != "down" && p != "move" && p != "up"))
            fail(fmt::format("the pointer goes down, move or up, not '{}'", shown(p)));
        auto [x, y] = parsePoint(tok[2], tok[3]);
        // The word was already limited to these three, so whatever is not down or move is up.
        return step::Pointer{p == "down" ? Phase::Down : p == "move" ? Phase::Move : Phase::Up, x, y};
    }
    if (c == "drag") {
        wantCount(tok, 6, "drag X1 Y1 X2 Y2 SECONDS");
        auto [x1, y1] = parsePoint(tok[1], tok[2]);
        auto [x2, y2] = parsePoint(tok[3], tok[4]);
        return step::Drag{x1, y1, x2, y2, parseSeconds(tok[5])};
    }
    if (c == "hold") {
        wantCount(tok, 3, "hold PATH SECONDS");
        return step::Hold{parseTarget(tok[1]), parseSeconds(tok[2])};
    }
    if (c == "slide") {
        wantCount(tok, 3, "slide PATH VALUE");
        return step::Slide{parseTarget(tok[1]), parseFloat(tok[2], "the slider's value")};
    }
    if (c == "pref") {
        if (tok.size() >= 2 && tok[1].text == "set") {
            wantCount(tok, 4, "pref set KEY VALUE");
            return step::PrefSet{parsePrefValue(tok[2], tok[3])};
        }
        if (tok.size() >= 2 && tok[1].text == "delete") {
            wantCount(tok, 3, "pref delete KEY");
            return step::PrefDelete{prefKey(tok[2])};
        }
        fail("expected: pref set KEY VALUE, or pref delete KEY");
    }
    if (c == "clock") return parseClock(tok);
    if (c == "expect") return parseExpect(tok);
    if (c == "ads") return parseAds(tok);
    if (c == "print") return parsePrint(tok);
    if (c == "save") {
        if (tok.size() < 2 || tok[1].quoted || tok[1].text != "texture") fail("expected: save texture PATH FILE.png");
        return parseSaveTexture(tok);
    }
    if (c == "mark") {
        wantCount(tok, 1, "mark");
        return step::Mark{};
    }
    if (c == "at") return parseAt(tok);
    if (c == "start") {
        auto [scene, with] = parseSceneWith(tok, "start");
        return step::Start{std::move(scene), std::move(with)};
    }
    fail(fmt::format("unknown command '{}'", shown(c)));
}

}  // namespace

// Appends to `errors` without clearing it. The returned script holds the lines that parsed and
// lacks the failed ones, so a caller should look at `errors` before running it.
Script parseScenario(std::string_view text, std::string file, std::vector<ParseError>& errors) {
    Script script;
    script.file = std::move(file);
    // Editors on some systems start UTF-8 files with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    size_t pos = 0;
    // The `<=` and the jump to size() + 1 let the last line be read with or without a final
    // newline. For "a\nb" `pos` goes 0, 2, 4 and stops after b; text ending in a newline gives one
    // more empty line, which is skipped.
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
            s.text = joined(tok, 0, tok.size());
            if (const auto* st = std::get_if<step::Start>(&s.action)) {
                // Tested before the order rule, because the first `start` is itself in `steps` and
                // a second one would otherwise be reported as merely out of place.
                if (script.startScene) fail("start is given twice");
                // Lines that failed to parse are not in `steps`, so they do not count as coming
                // before `start`.
                if (!script.steps.empty()) fail("start must come before every other step");
                script.startScene = st->scene;
                script.startWith = st->with;
            }
            // Runs only if nothing above threw, so a bad line leaves no half-filled step. A
            // `start` is added here as well as being copied into startScene and startWith, so it
            // takes an index like the other steps.
            script.steps.push_back(std::move(s));
        } catch (const LineError& e) {
            errors.push_back({lineNo, e.message});
        }
    }
    return script;
}

}  // namespace carsim::app
