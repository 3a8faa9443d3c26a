/*
 * Plays a parsed scenario against a live engine, one step at a time, and turns what happens into a
 * RunOutcome. The run first stores prefs, loads a scene and notes where the timeline ends, then
 * hands each step to runStep, which picks a handler by the step's type. Handlers find their
 * targets by object path or by field path, and game time moves on only through frame().
 * Expectations either read live state and compare it with the wanted text, or search the timeline
 * from cursors shared by all steps. Problems travel as exceptions: Failure ends the run as failed,
 * while Quit ends it early because the game asked to stop.
 */
#include "app/runner.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/inspect.h"
#include "platform/culture/wall_clock.h"
#include "platform/adsdk/simulated_ad_sdk.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/guarded.h"
#include "platform/engine/physics/physics_system.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/texture_io.h"
#include "platform/engine/ui/ui_input.h"
#include "platform/engine/ui/widgets.h"

namespace carsim::app {

using engine::Component;
using engine::GameObject;
using engine::Json;
using engine::TimelineEvent;
using What = Query::What;

// A status outside the three named values drops out of the switch and gives 2, so it can't pass
// for success. Leaving out a default lets the compiler warn when a new status has no case.
int exitCode(const RunOutcome& o) {
    switch (o.status) {
    case RunOutcome::Status::Passed: return 0;
    case RunOutcome::Status::Failed: return 1;
    case RunOutcome::Status::Error: return 2;
    }
    return 2;
}

namespace {

// Keys and the pointer reach the game through the interface, as a window's do.
class InterfaceSink final : public InputSink {
public:
    explicit InterfaceSink(engine::Engine& e) : engine_(e) {}
    void key(engine::KeyCode k, bool down) override { ui().key(k, down); }
    void pointer(Phase phase, engine::Vec2 p) override {
        // Only Down and Move are tested, so each remaining phase is delivered as a release.
        if (phase == Phase::Down) ui().pointerDown(p);
        else if (phase == Phase::Move) ui().pointerMove(p);
        else ui().pointerUp(p);
    }
    void tap(engine::Vec2 p) override { ui().tap(p); }
    // False means the press was not taken here; the Press step then calls Click on the button
    // itself.
    bool press(engine::GameObject&) override { return false; }

private:
    // The service is looked up on each call, so building the sink inside the runner's constructor
    // does not ask the engine for it yet.
    engine::UiInput& ui() { return engine_.service<engine::UiInput>(); }
    // Held by reference and not owned, so the engine must outlive the sink.
    engine::Engine& engine_;
};

void storePref(engine::Engine& e, const PrefValue& p) {
    // Tests whether an integer is present, not its value, so a stored 0 still goes in as an
    // integer and not as a string.
    if (p.intValue) e.prefs().SetInt(p.key, *p.intValue);
    else e.prefs().SetString(p.key, p.stringValue);
}

// Inherits the call operator of every lambda given to it, so std::visit chooses the handler by the
// step's type. With no catch-all lambda among them, a new step type without a handler does not
// compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduction guide: lets the lambdas' unnamed types be worked out from the braces at the point of
// use.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A value as a scenario writes it: strings bare, floats in their shortest form.
std::string valueText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "null";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return v.dump();
    // Narrowing to float first gives the short form: 0.1f held as a double is 0.10000000149011612,
    // and prints as 0.1 only once it is a float again.
    if (v.is_number_float()) return fmt::format("{}", static_cast<float>(v.get<double>()));
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw in the middle
    // of building a message.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string shownValue(const Json& v) { return shown(v.is_string() ? quote(v.get<std::string>()) : formatValue(v)); }

// The tolerance is absolute up to a magnitude of 1 and relative above it. 1000 and 1000.005 are
// equal, as 0.005 is within 0.01, but 0 and 0.00002 are not. NaN equals nothing, itself included.
bool sameNumber(double a, double b) {
    return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

std::optional<double> numberOf(const std::string& s) {
    // Parsing without exceptions yields a discarded value on bad input. The whole text must be one
    // JSON number, so "5 m" and ".5" give no number.
    Json j = Json::parse(s, nullptr, false);
    if (j.is_discarded() || !j.is_number()) return std::nullopt;
    return j.get<double>();
}

// The type found in the game decides how to compare. An unquoted 5 matches both the number 5 and
// the string "5", while a quoted "5" matches only the string, which is why strings are handled
// before the quoted test.
bool matches(const ValueText& want, const Json& got) {
    if (got.is_string()) return want.text == got.get<std::string>();
    if (want.quoted) return false;
    if (got.is_number()) {
        // Wanted text that is not a number is a mismatch here, not an error.
        auto w = numberOf(want.text);
        return w && sameNumber(*w, got.get<double>());
    }
    if (got.is_boolean() || got.is_null()) return want.text == valueText(got);
    // Arrays and objects compare as parsed JSON, so spacing in the scenario does not matter.
    // Numbers inside them compare without sameNumber's tolerance.
    Json w = Json::parse(want.text, nullptr, false);
    if (!w.is_discarded()) return w == got;
    return want.text == valueText(got);
}

// Returns the first live match in visiting order, with the active scene ahead of the persistent
// one, or null. Further matches are ignored, so a field path or call is only unambiguous while a
// single such component is live.
Component* findLive(engine::Engine& e, const engine::ClassInfo& cls) {
    Component* found = nullptr;
    auto scan = [&](const engine::Scene* s) {
        if (!s || found) return;
        s->forEach([&](GameObject& go) {
            // The callback returns nothing and so cannot end the visit; once something is found,
            // the remaining objects are passed over here.
            if (found) return;
            for (const auto& c : go.components())
                if (c->isLive() && c->classInfo().isA(cls)) {
                    found = c.get();
                    return;
                }
        });
    };
    scan(e.scenes().activeScene());
    scan(&e.scenes().persistentScene());
    return found;
}

// Where a field path arrives on the live game: the value in place, and how to
// write it as text (the field `baseField` of `base`, then array `indices`).
struct Reached {
    const engine::FieldType* type = nullptr;
    // Can be null although the walk succeeded, when an array type offers no arrayAt. readField
    // does not need it, but following a reference from there reports null.
    const void* addr = nullptr;
    // The component or struct that directly holds baseField. Reading starts from here, because a
    // field is written out as a whole and only then indexed.
    const void* base = nullptr;
    const engine::FieldInfo* baseField = nullptr;
    // Emptied whenever the walk enters another field, so the indices always belong to the current
    // baseField.
    std::vector<size_t> indices;
    std::string at;  // the path so far, for messages
};

// The accessor wants a mutable owner even when the caller only reads, hence the cast; walk keeps
// the result behind a const pointer.
void* mutableAddress(const engine::FieldInfo& f, const void* owner) { return f.access->address(const_cast<void*>(owner)); }

// Walks a field path on the live component of its class. References are
// followed to the object they hold, never looked up again by their text.
bool walk(engine::Engine& e, const FieldPath& fp, Reached& r, std::string& why) {
    Component* c = findLive(e, *fp.cls);
    if (!c) {
        why = fmt::format("no live {}", fp.cls->name);
        return false;
    }
    // Starts at the component's own field. Every later step either narrows this position by an
    // index or replaces it with a new base and field.
    r = {fp.field->type, mutableAddress(*fp.field, c), c, fp.field, {}, fp.cls->name + "." + fp.field->name};
    for (const auto& s : fp.steps) {
        const engine::FieldType* t = r.type;
        if (std::holds_alternative<size_t>(s) || std::holds_alternative<FieldPath::ActiveElement>(s)) {
            // A missing address or a type that is not an array counts as zero elements, so the
            // step ends in a message instead of touching memory.
            size_t n = r.addr && t->arraySize ? t->arraySize(r.addr) : 0;
            size_t i = 0;
            if (const size_t* idx = std::get_if<size_t>(&s)) {
                i = *idx;
                if (i >= n) {
                    why = fmt::format("{} has {} elements", r.at, n);
                    return false;
                }
                r.at += fmt::format("[{}]", i);
            } else {
                // Finds the first element whose object is active in the hierarchy, passing over
                // null references. For inactive, null, active it stops at 2 and the path text
                // gains "[active] ([2])"; reaching n means none was active.
                while (i < n) {
                    const GameObject* go = t->element->refObject(t->arrayAt(r.addr, i));
                    if (go && go->activeInHierarchy()) break;
                    ++i;
                }
                if (i == n) {
                    why = fmt::format("none of the {} objects of {} is active", n, r.at);
                    return false;
                }
                r.at += fmt::format("[active] ([{}])", i);
            }
            // Without arrayAt only the address is lost: the index is still recorded, and readField
            // can fetch the element from the written-out field.
            r.addr = t->arrayAt ? t->arrayAt(r.addr, i) : nullptr;
            r.type = t->element;
            r.indices.push_back(i);
        } else if (const auto* th = std::get_if<FieldPath::Through>(&s)) {
            // No address, a type that holds no component, an empty reference and a component of
            // another class all end in the same "is null" message.
            Component* target = r.addr && t->refComponent ? t->refComponent(r.addr) : nullptr;
            if (!target || !target->classInfo().isA(*th->cls)) {
                why = fmt::format("{} is null", r.at);
                return false;
            }
            // The right-hand side is built in full before it is assigned, so r.at can still be
            // read in it. The referenced component becomes the new base and the indices start
            // again empty.
            r = {th->field->type, mutableAddress(*th->field, target), target, th->field, {}, r.at + "." + th->field->name};
        } else {
            // For a struct member the struct's own address becomes the base. The step must name a
            // member the struct type has, since the result of the lookup is used directly.
            const auto* m = t->structInfo->field(std::get<std::string>(s));
            r = {m->type, mutableAddress(*m, r.addr), r.addr, m, {}, r.at + "." + m->name};
        }
    }
    return true;
}

// Uses walk only to find the base field and the indices, then writes that whole field to JSON and
// steps inwards. A path ending in [2][0] takes element 2 of the array, then element 0 of that.
bool readField(engine::Engine& e, const FieldPath& fp, Json& out, std::string& why) {
    Reached r;
    if (!walk(e, fp, r, why)) return false;
    Json v = r.baseField->access->write(r.base);
    for (size_t i : r.indices) {
        // The element is taken out before v, which contains it, is replaced. at() throws when out
        // of range, but walk has already held each index below the array's size.
        Json next = v.at(i);
        v = std::move(next);
    }
    out = std::move(v);
    return true;
}

// Returns null only with the reason in why, which callers put into their messages. A plain target
// is looked up by its path text; a field target follows the live reference and then, if given, a
// path below that object.
GameObject* resolve(engine::Engine& e, const ObjectTarget& t, std::string& why) {
    if (!t.field) {
        if (!e.scenes().activeScene()) {
            why = "no active scene";
            return nullptr;
        }
        GameObject* go = e.Find(t.text);
        if (!go) why = fmt::format("no object at '{}' in {}", shown(t.text), e.scenes().activeScene()->name());
        return go;
    }
    Reached r;
    if (!walk(e, *t.field, r, why)) return nullptr;
    // A field whose type cannot refer to an object is treated like an empty reference.
    GameObject* go = r.type->refObject ? r.type->refObject(r.addr) : nullptr;
    if (!go) {
        why = fmt::format("{} is null", shown(t.field->text));
        return nullptr;
    }
    if (t.below.empty()) return go;
    GameObject* child = go->find(t.below);
    if (!child) why = fmt::format("{} refers to '{}', which has nothing at '{}'", shown(t.field->text), go->path(),
                                  shown(t.below));
    return child;
}

std::string activeText(bool a) { return a ? "active" : "inactive"; }
std::string boolText(bool b) { return b ? "true" : "false"; }
// Shown to a ten-thousandth: physics leaves traces like 6.5e-09 that mean 0.
std::string vecText(engine::Vec3 v) {
    auto r = [](float f) {
        // For example 1.23456 becomes 12345.6, rounds to 12346 and shows as 1.2346, while -0.00003
        // rounds to negative zero and is turned into plain 0 below.
        float x = std::round(f * 1e4f) / 1e4f;
        return x == 0 ? 0.0f : x;  // no "-0"
    };
    return fmt::format("{} {} {}", r(v.x), r(v.y), r(v.z));
}

// The angle between two rotations, in degrees: Euler angles that name the
// same rotation differently (-90 and 270) compare equal.
float degreesBetween(engine::Quat a, engine::Quat b) {
    // A quaternion and its negation are the same rotation, so the sign of the dot product is
    // dropped.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // The dot product is the cosine of half the angle: rotations 90 degrees apart give about
    // 0.7071, whose arc cosine is 45, doubled to 90. The cap at 1 matters because rounding can
    // push d slightly over, where acos returns NaN.
    return 2.0f * std::acos(std::min(1.0f, d)) * 180.0f / 3.14159265f;
}

// What a query reads on the running game, as the text a scenario writes.
struct Reading {
    bool ok = true;
    std::string why;     // when !ok
    Json value;          // scalars, strings; null for an absent pref
    engine::Vec3 vector; // the vector kinds
    // Filled for rotation queries alone. The check compares this, while the Euler angles in vector
    // serve for display.
    engine::Quat rotation;
};

// Names the component that read() must find before its switch uses it. A new query kind that
// dereferences a component needs a case here too; null means the object alone is enough.
const char* componentNeeded(What w) {
    switch (w) {
    case What::Text: return "Text";
    case What::Velocity: return "Rigidbody";
    case What::Playing: return "AudioSource";
    case What::Animator: return "Animator";
    default: return nullptr;
    }
}

Reading read(engine::Engine& e, const Query& q) {
    Reading r;
    auto fail = [&](std::string why) {
        r.ok = false;
        r.why = std::move(why);
        return r;
    };
    GameObject* go = nullptr;
    // Everything that can be missing is settled before the switch, so the cases below use the
    // object and its component without testing them again.
    if (q.object) {
        std::string why;
        go = resolve(e, *q.object, why);
        if (!go) return fail(why);
        if (const char* needed = componentNeeded(q.what)) {
            // A class name that is not registered is reported the same way as an object that lacks
            // the component.
            const engine::ClassInfo* cls = engine::ClassRegistry::get().find(needed);
            if (!cls || !go->getComponent(*cls)) return fail(fmt::format("an object without a{} {}",
                                                                         needed[0] == 'A' ? "n" : "", needed));
        }
    }
    switch (q.what) {
    case What::Scene: {
        const engine::Scene* s = e.scenes().activeScene();
        r.value = s ? Json(s->name()) : Json("none");
        break;
    }
    case What::Active: r.value = go->activeInHierarchy(); break;
    case What::Text: r.value = go->GetComponent<engine::Text>()->text; break;
    case What::Field: {
        std::string why;
        if (!readField(e, *q.field, r.value, why)) return fail(why);
        break;
    }
    case What::Pref: {
        // Goes through the stored entries instead of calling a getter, because a getter gives 0 or
        // "" for a missing key. If no entry matches, the value stays null, which stands for
        // absent.
        for (const auto& entry : e.prefs().dump())
            if (entry.key == q.name) r.value = entry.isString ? Json(entry.stringValue) : Json(entry.intValue);
        break;
    }
    case What::Timescale: r.value = e.time().timeScale(); break;
    case What::Quality: r.value = e.quality().level; break;
    case What::AudioPause: r.value = e.audio().pause(); break;
    case What::Position: r.vector = go->transform().position(); break;
    case What::Rotation:
        r.rotation = go->transform().rotation();
        r.vector = r.rotation.eulerAngles();
        break;
    case What::Scale: r.vector = go->transform().lossyScale(); break;
    case What::Velocity: r.vector = go->GetComponent<engine::Rigidbody>()->velocity(); break;
    case What::Playing: r.value = go->GetComponent<engine::AudioSource>()->isPlaying(); break;
    case What::Animator: r.value = go->GetComponent<engine::Animator>()->GetBool(q.name); break;
    // There is no single value to read: Print describes the object itself, and check accepts this
    // kind without looking.
    case What::Object: break;
    }
    return r;
}

// These kinds fill the reading's vector and leave its value null, so code that handles a reading
// must ask this before it touches the value.
bool isVector(What w) { return w == What::Position || w == What::Rotation || w == What::Scale || w == What::Velocity; }

// The reading as `print` shows it.
std::string readingText(const Query& q, const Reading& r) {
    // A failed read is printed as its reason and does not end the run.
    if (!r.ok) return r.why;
    if (isVector(q.what)) return vecText(r.vector);
    if (q.what == What::Pref && r.value.is_null()) return "absent";
    if (q.what == What::Active) return activeText(r.value.get<bool>());
    return shownValue(r.value);
}

// Checks an expectation; the message says what was expected and what was found.
void check(engine::Engine& e, const step::Expect& x) {
    const Query& q = x.query;
    const ValueText& want = x.want.value;
    Reading r = read(e, q);
    // Throws the bare message; the Expect handler in runStep catches it and throws it on as a
    // Failure. The lines after each call count on it never returning.
    auto fail = [](std::string m) { throw m; };
    std::string wanted = want.quoted ? quote(want.text) : want.text;
    std::string what = shown(q.object ? q.object->text : std::string());
    switch (q.what) {
    case What::Scene:
        // With no scene active the reading is "none", so a scenario can expect exactly that.
        if (r.value.get<std::string>() != want.text)
            fail(fmt::format("expected scene {}, got {}", want.text, r.value.get<std::string>()));
        return;
    case What::Active: {
        // Wanted text other than "true" counts as inactive.
        bool active = want.text == "true";
        // A missing object fails both forms: expecting something to be inactive still requires it
        // to exist.
        if (!r.ok) fail(fmt::format("expected {} {}, got {}", what, activeText(active), r.why));
        if (r.value.get<bool>() != active)
            fail(fmt::format("expected {} {}, got {}", what, activeText(active), activeText(r.value.get<bool>())));
        return;
    }
    case What::Text:
        if (!r.ok) fail(fmt::format("expected text {} on {}, got {}", shown(quote(want.text)), what, r.why));
        if (r.value.get<std::string>() != want.text)
            fail(fmt::format("expected text {} on {}, got {}", shown(quote(want.text)), what, shownValue(r.value)));
        return;
    case What::Field:
        if (!r.ok) fail(fmt::format("expected {} = {}, got {}", shown(q.field->text), shown(wanted), r.why));
        if (!matches(want, r.value))
            fail(fmt::format("expected {} = {}, got {}", shown(q.field->text), shown(wanted), shownValue(r.value)));
        return;
    case What::Pref: {
        if (x.want.absent) {
            // Absence has to be judged from the dumped reading, since the getters below cannot
            // tell a missing key from a stored 0 or "".
            if (!r.value.is_null()) fail(fmt::format("expected pref {} absent, got {}", shown(q.name), shownValue(r.value)));
            return;
        }
        // As the game reads it: a key of the other kind, or none, reads as 0 or "".
        std::string got = want.quoted ? quote(e.prefs().GetString(q.name)) : std::to_string(e.prefs().GetInt(q.name));
        // Compared as text, not as numbers: a wanted 05 does not match a stored 5. A wanted 0
        // passes for a key that was never stored.
        if (got != wanted)
            fail(fmt::format("expected pref {} = {}, got {}{}", shown(q.name), shown(wanted), shown(got),
                             r.value.is_null() ? " (not set)" : ""));
        return;
    }
    case What::Timescale:
    case What::Quality:
        // The wanted text must be a number, as numberOf's result is used without a test.
        if (!sameNumber(r.value.get<double>(), *numberOf(want.text)))
            fail(fmt::format("expected {} {}, got {}", q.text, want.text, valueText(r.value)));
        return;
    case What::AudioPause:
    case What::Playing:
    case What::Animator: {
        if (!r.ok) fail(fmt::format("expected {} {}, got {}", q.text, want.text, r.why));
        if (boolText(r.value.get<bool>()) != want.text)
            fail(fmt::format("expected {} {}, got {}", shown(q.text), want.text, boolText(r.value.get<bool>())));
        return;
    }
    case What::Position:
    case What::Rotation:
    case What::Scale:
    case What::Velocity: {
        std::string expected = fmt::format("{} {} within {}", shown(q.text), vecText(x.want.vector), x.want.within);
        if (!r.ok) fail(fmt::format("expected {}, got {}", expected, r.why));
        // For a rotation, within is an angle in degrees; for the others it is a straight-line
        // distance, not a limit for each axis. Being 0.1 off on both x and y is about 0.141 off,
        // which fails within 0.1.
        float off = q.what == What::Rotation ? degreesBetween(r.rotation, engine::Quat::euler(x.want.vector))
                                             : engine::distance(r.vector, x.want.vector);
        // Written as a negated <= so that a NaN difference fails; testing for > would let it pass.
        // The small addend absorbs rounding when the difference sits right at the limit.
        if (!(off <= x.want.within + 1e-6f)) fail(fmt::format("expected {}, got {}", expected, vecText(r.vector)));
        return;
    }
    case What::Object: return;
    }
}

// The headless program runs on the simulated ad SDK: an `ads` step sets its
// network. False for `ads close` with no full-screen ad up.
bool setAdNetwork(engine::Engine& e, const step::Ads& a) {
    using What = step::Ads::What;
    using Sim = carsim::adsdk::SimulatedAdSdk;
    auto& sim = e.service<Sim>();
    if (a.what == What::Close) return sim.closeFullScreen();
    if (a.what == What::Unit) {
        using O = step::Ads::Outcome;
        // An outcome that is none of the three tested becomes Random.
        sim.setUnitOutcome(a.unit, a.outcome == O::Fill           ? Sim::Outcome::Fill
                                   : a.outcome == O::NoFill       ? Sim::Outcome::NoFill
                                   : a.outcome == O::NetworkError ? Sim::Outcome::NetworkError
                                                                  : Sim::Outcome::Random);
        return true;
    }
    // Changes one setting on a copy of the current ones and applies the whole set, so rates and
    // latencies from earlier steps stay in force.
    Sim::Settings s = sim.settings();
    if (a.what == What::Fill) s.fillRate = a.value;
    else if (a.what == What::NetworkErrors) s.networkErrorRate = a.value;
    else if (a.what == What::Latency) s.latency = a.value;
    else s.latencyJitter = a.value;
    sim.configure(s);
    return true;
}

TimelineEvent::Kind timelineKind(step::ExpectEvent::Kind k) {
    switch (k) {
    case step::ExpectEvent::Kind::Log: return TimelineEvent::Kind::Log;
    case step::ExpectEvent::Kind::Ad: return TimelineEvent::Kind::Ad;
    case step::ExpectEvent::Kind::Toast: return TimelineEvent::Kind::Toast;
    case step::ExpectEvent::Kind::Link: return TimelineEvent::Kind::Link;
    case step::ExpectEvent::Kind::Note: return TimelineEvent::Kind::Note;
    }
    return TimelineEvent::Kind::Note;
}

// The text an event carries for the expectation: the ads manager writes an
// ignored request as "REQUEST (ignored)".
std::string eventText(const step::ExpectEvent& x) {
    // The text must be present. Only a "none" expectation may lack it, and that branch tests for
    // it before calling this.
    return x.ignored ? *x.text + " (ignored)" : *x.text;
}

std::string showEvent(const step::ExpectEvent& x, const std::string& text) {
    return x.kind == step::ExpectEvent::Kind::Ad ? shown(text) : shown(quote(text));
}

}  // namespace

ScenarioRunner::ScenarioRunner(engine::Engine& engine)
    : engine_(engine), interface_(std::make_unique<InterfaceSink>(engine)) {
    // Event expectations search the timeline, so recording has to be on before the first step
    // runs.
    engine_.timeline().setRecording(true);
}

void ScenarioRunner::frame() {
    // Application.Quit ends the run where the game would end: before its next frame.
    if (engine_.application().quitRequested) throw Quit{};
    engine_.frame();
}

void ScenarioRunner::frames(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) frame();
}

void ScenarioRunner::runFor(double seconds) {
    // Counts unscaled time, so a game paused by a timescale of 0 cannot hold the loop up. The
    // small subtraction guards against rounding: ten steps of 0.1 add up to 0.9999999999999999,
    // and without it a one-second wait would take an eleventh frame.
    double end = engine_.time().unscaledTime() + seconds - 1e-9;
    while (engine_.time().unscaledTime() < end) frame();
}

RunOutcome ScenarioRunner::run(const Script& script, const RunStart& start) {
    RunOutcome out;
    // Marks where this run's log begins, so a failure does not list errors logged before it.
    const size_t firstLogLine = engine_.log().lines().size();
    auto error = [&](std::string m) {
        out.status = RunOutcome::Status::Error;
        out.message = script.file + ": " + std::move(m);
        return out;
    };
    const size_t now = engine_.timeline().events().size();
    // Events recorded before this run can no longer match. The position is taken ahead of the
    // scene load below, so events raised by the load itself can still be expected.
    std::fill(std::begin(cursor_), std::end(cursor_), now);
    mark_ = now;

    size_t begin = 0;
    std::string scene;
    switch (start.mode) {
    case RunStart::Mode::Launch:
        scene = script.startScene.value_or("Splash");
        // A recorded session begins on the store the player had.
        for (const PrefValue& p : script.startWith) storePref(engine_, p);
        break;
    case RunStart::Mode::Scene:
        scene = start.scene;
        // If the script has no marker for the scene, the scene is loaded all the same and the
        // steps run from the first.
        if (auto at = script.marker(scene)) {
            // Begins after the marker, because its check of the prefs is replaced here by storing
            // them.
            begin = *at + 1;
            // The road has these stored when it reaches the scene; a direct start stores them first.
            for (const PrefValue& p : std::get<step::At>(script.steps[*at].action).with) storePref(engine_, p);
        }
        break;
    case RunStart::Mode::Current:
        // Nothing is loaded in this mode: scene stays empty, so the load below is skipped and the
        // steps act on whatever is already running.
        if (!engine_.scenes().activeScene()) return error("no scene to run in");
        break;
    }
    // The prefs are stored before this point so that code running during the load already finds
    // them.
    if (!scene.empty() && !engine_.scenes().loadNow(scene)) {
        std::string why;
        const auto& lines = engine_.log().lines();
        for (auto it = lines.rbegin(); it != lines.rend() && why.empty(); ++it)
            if (it->level == engine::LogLevel::Error) why = it->text;
        return error(fmt::format("scene '{}' does not load: {}", scene, why.empty() ? "unknown error" : oneLine(why)));
    }

    for (size_t i = begin; i < script.steps.size(); ++i) {
        const Step& s = script.steps[i];
        try {
            runStep(s);
            if (roleOf(s.action) == Role::Expectation) {
                // Reached only when runStep returned normally, so failed expectations are neither
                // counted nor reported through onCheck_.
                ++out.checks;
                if (onCheck_) onCheck_(s);
            }
        } catch (const Quit&) {
            out.quit = true;
            // Includes the step that was cut short: with 10 steps, a quit in the one at index 6
            // gives 4.
            out.notRun = script.steps.size() - i;
            return out;
        } catch (const Failure& f) {
            out.status = RunOutcome::Status::Failed;
            out.message = fmt::format("{}:{}: {}", shown(script.file), s.line, oneLine(f.message));
            const auto& lines = engine_.log().lines();
            // Logged errors do not fail a run by themselves; they are attached as context once a
            // step has failed.
            for (size_t l = firstLogLine; l < lines.size(); ++l)
                if (lines[l].level == engine::LogLevel::Error)
                    out.logged.push_back(fmt::format("{:.2f}s: {}", lines[l].time, shown(lines[l].text)));
            constexpr size_t kLatest = 5;
            // Keeps the newest entries: of 8 errors the first 3 are dropped.
            if (out.logged.size() > kLatest)
                out.logged.erase(out.logged.begin(), out.logged.end() - static_cast<long>(kLatest));
            return out;
        }
        ++out.steps;
    }
    // Covers a quit requested late in the script with no further frame to turn it into a Quit
    // exception.
    out.quit = engine_.application().quitRequested;
    return out;
}

void ScenarioRunner::runStep(const Step& s) {
    engine::Engine& e = engine_;
    // The handlers dereference pointers right after a call to this, so it must always throw.
    auto fail = [](std::string m) { throw Failure{std::move(m)}; };
    // Actions are announced before they run, so one that fails has still been seen; expectations
    // are announced by run() after they pass.
    if (roleOf(s.action) == Role::Action && onAction_) onAction_(s);
    auto sceneName = [&] { return e.scenes().activeScene() ? e.scenes().activeScene()->name() : std::string("none"); };
    // An object the step acts on, which must be on screen.
    auto activeObject = [&](const ObjectTarget& t, std::string_view what) {
        std::string why;
        GameObject* go = resolve(e, t, why);
        if (!go) fail(fmt::format("expected {} at {}, got {}", what, shown(t.text), why));
        if (!go->activeInHierarchy()) fail(fmt::format("expected an active {} at {}, got an inactive one", what, shown(t.text)));
        return go;
    };

    std::visit(
        Overloaded{
            [&](const step::Start&) {},
            [&](const step::At& a) {
                // Reached in sequence, this step verifies that the earlier steps led to the scene
                // and the prefs it names. A run started directly at the scene skips it.
                if (sceneName() != a.scene) fail(fmt::format("expected to be at {}, got {}", a.scene, sceneName()));
                for (const PrefValue& p : a.with) {
                    // Read through the getters, so an expected 0 or "" also holds for a key that
                    // is not set.
                    bool same = p.intValue ? e.prefs().GetInt(p.key) == *p.intValue : e.prefs().GetString(p.key) == p.stringValue;
                    std::string want = p.intValue ? std::to_string(*p.intValue) : quote(p.stringValue);
                    std::string got = p.intValue ? std::to_string(e.prefs().GetInt(p.key)) : quote(e.prefs().GetString(p.key));
                    if (!same) fail(fmt::format("expected pref {} = {} at {}, got {}", p.key, shown(want), a.scene, shown(got)));
                }
            },
            [&](const step::Mark&) {
                const size_t now = e.timeline().events().size();
                // Moves every cursor as well as the mark: later expectations cannot match older
                // events, and "none" checks look only at what follows.
                std::fill(std::begin(cursor_), std::end(cursor_), now);
                mark_ = now;
            },
            [&](const step::Wait& w) { runFor(w.seconds); },
            [&](const step::Frames& f) { frames(f.count); },
            [&](const step::Press& p) {
                std::string why;
                GameObject* go = resolve(e, p.button, why);
                if (p.ifShown) {
                    // An optional press skips quietly if the button is missing, inactive, disabled
                    // or not interactable. Once past this, the checks below all hold.
                    auto* shownButton = go && go->activeInHierarchy() ? go->GetComponent<engine::Button>() : nullptr;
                    if (!shownButton || !shownButton->isLive() || !shownButton->interactable) return;
                }
                std::string path = shown(p.button.text);
                if (!go) fail(fmt::format("expected a button to press at {}, got {}", path, why));
                auto* b = go->GetComponent<engine::Button>();
                if (!b) fail(fmt::format("expected a button to press at {}, got an object without a Button", path));
                if (!go->activeInHierarchy()) fail(fmt::format("expected an active button at {}, got an inactive one", path));
                if (!b->isLive()) fail(fmt::format("expected an enabled button at {}, got a disabled one", path));
                if (!b->interactable)
                    fail(fmt::format("expected an interactable button at {}, got one that is not interactable", path));
                // The installed sink gets the first chance. Without one, or when it declines, the
                // button is clicked directly.
                if (!sink_ || !sink_->press(*go)) b->Click();
            },
            [&](const step::Call& c) {
                Component* target = findLive(e, *c.cls);
                if (!target) fail(fmt::format("expected a live {} to call {} on, got none", c.cls->name, c.op->name));
                std::vector<engine::OpArg> args;
                for (size_t i = 0; i < c.args.size(); ++i) {
                    const step::CallArg& a = c.args[i];
                    engine::OpArg arg;
                    if (a.object) {
                        std::string why;
                        GameObject* go = resolve(e, *a.object, why);
                        if (!go) fail(fmt::format("expected an object for {}.{} at {}, got {}", c.cls->name, c.op->name,
                                                  shown(a.object->text), why));
                        arg = go;
                    } else if (a.nullObject) {
                        // The cast makes this a null GameObject pointer, the same kind of argument
                        // as a resolved object, not a bare nullptr.
                        arg = static_cast<GameObject*>(nullptr);
                    } else {
                        std::string why;
                        // Converts the written value to what parameter i of the operation takes; a
                        // value that does not fit fails the step before anything is called.
                        if (!engine::toOpParam(*c.op, i, a.value, e.scenes().activeScene(), arg, why)) fail(why);
                    }
                    args.push_back(std::move(arg));
                }
                // As a button would: a throwing operation is logged and the run goes on.
                engine::guarded(*target, c.op->name, [&] { c.op->callWith(*target, args); });
            },
            [&](const step::Key& k) { input().key(k.key, k.down); },
            [&](const step::Touch& t) { input().tap({t.x, t.y}); },
            [&](const step::Axis& a) { e.input().queueAxis(a.name, a.value); },
            [&](const step::Screen& sc) {
                e.screen().width = sc.width;
                e.screen().height = sc.height;
            },
            [&](const step::Pointer& p) {
                using Phase = step::Pointer::Phase;
                // Translates the step's own phase type into the sink's; whatever is not Down or
                // Move becomes Up.
                input().pointer(p.phase == Phase::Down   ? InputSink::Phase::Down
                                : p.phase == Phase::Move ? InputSink::Phase::Move
                                                         : InputSink::Phase::Up,
                                {p.x, p.y});
            },
            [&](const step::Drag& d) {
                // Down, then a move every frame along the line until the time is up, then up.
                InputSink& ui = input();
                ui.pointer(InputSink::Phase::Down, {d.x1, d.y1});
                // Gives the game one frame with the pointer down before the first move; the drag's
                // time is counted from after it.
                frame();
                const double from = e.time().unscaledTime();
                const double until = from + d.seconds - 1e-9;
                while (e.time().unscaledTime() < until) {
                    // Each move is sent before its frame runs, so it aims at where the pointer
                    // should be when that frame ends. Dragging for 0.5 s with 0.1 s frames sends
                    // five moves, at 0.2, 0.4, 0.6, 0.8 and 1.0 of the line. With zero seconds the
                    // loop does not run, and the release at the end point follows the first frame.
                    double k = d.seconds > 0 ? std::min(1.0, (e.time().unscaledTime() + e.options().frameStep - from) / d.seconds) : 1.0;
                    float t = static_cast<float>(k);
                    ui.pointer(InputSink::Phase::Move, {d.x1 + (d.x2 - d.x1) * t, d.y1 + (d.y2 - d.y1) * t});
                    frame();
                }
                ui.pointer(InputSink::Phase::Up, {d.x2, d.y2});
                frame();
            },
            [&](const step::Hold& h) {
                // A held control takes the pointer's down and up as its Press and Release.
                GameObject* go = activeObject(h.control, "a control to hold");
                Component* control = nullptr;
                for (const auto& c : go->components()) {
                    const engine::OpInfo* press = c->classInfo().op("Press");
                    const engine::OpInfo* release = c->classInfo().op("Release");
                    // The search does not stop at a match, so if several components qualify, the
                    // last one is held.
                    if (press && release && press->params.empty() && release->params.empty()) control = c.get();
                }
                if (!control)
                    fail(fmt::format("expected a control to hold at {}, got an object without Press and Release", shown(h.control.text)));
                // Game code may destroy the control while time passes. The id is taken beforehand
                // so that the check before Release does not have to touch the pointer.
                const engine::ObjectId id = control->id();
                auto run = [&](const char* op) {
                    engine::guarded(*control, op, [&] { control->classInfo().op(op)->call(*control, engine::OpArg{}); });
                };
                run("Press");
                runFor(h.seconds);
                if (engine::Object::alive(id)) run("Release");
            },
            [&](const step::Slide& sl) {
                GameObject* go = activeObject(sl.slider, "a slider");
                auto* slider = go->GetComponent<engine::Slider>();
                if (!slider) fail(fmt::format("expected a slider at {}, got an object without a Slider", shown(sl.slider.text)));
                if (!slider->isLive()) fail(fmt::format("expected an enabled slider at {}, got a disabled one", shown(sl.slider.text)));
                // The value is set directly; no pointer events are sent and no frame runs.
                slider->setValue(sl.value);
            },
            [&](const step::PrefSet& p) { storePref(e, p.value); },
            [&](const step::PrefDelete& p) { e.prefs().DeleteKey(p.key); },
            [&](const step::Clock& c) {
                // The wall clock is a replaceable service, and only the virtual kind can be moved;
                // the cast gives null for any other.
                auto* clock = dynamic_cast<culture::VirtualWallClock*>(&e.service<culture::WallClock>());
                if (!clock) fail("expected a wall clock that can be moved, got the system's");
                // Either jumps to a given time or moves by an amount. No frames run, so game time
                // stays where it was.
                if (c.set) clock->set(*c.set);
                else clock->advance(c.advance);
            },
            [&](const step::Ads& a) {
                if (!setAdNetwork(e, a)) fail("expected a full-screen ad to close, got none on screen");
            },
            [&](const step::Expect& x) {
                // check throws plain strings; they are turned into Failure here, since that is the
                // type run() catches to report file and line.
                try {
                    check(e, x);
                } catch (std::string& m) {
                    fail(std::move(m));
                }
            },
            [&](const step::ExpectEvent& x) {
                const auto& ev = e.timeline().events();
                const TimelineEvent::Kind kind = timelineKind(x.kind);
                const char* name = engine::kindName(kind).data();
                // Each kind has its own cursor, so matching an ad event does not use up log lines
                // recorded before it.
                size_t& cursor = cursor_[static_cast<size_t>(x.kind)];
                if (x.none) {
                    // Searches from the mark, whatever the cursors have passed, and moves none of
                    // them. Without a text, a single event of the kind is enough to fail.
                    for (size_t i = mark_; i < ev.size(); ++i)
                        if (ev[i].kind == kind && (!x.text || ev[i].text == eventText(x)))
                            fail(fmt::format("expected no {}{} since {}, got {} at {:.2f}s", name,
                                             x.text ? " " + showEvent(x, eventText(x)) : std::string(),
                                             mark_ == 0 ? "the start" : "the mark", showEvent(x, ev[i].text), ev[i].time));
                    return;
                }
                std::vector<std::string> seen;
                // Looks only at events already recorded and does not wait for new ones; a scenario
                // must let time pass first.
                for (size_t i = cursor; i < ev.size(); ++i) {
                    if (ev[i].kind != kind) continue;
                    if (ev[i].text == eventText(x)) {
                        // Events skipped on the way to the match are used up too. With A, B and C
                        // recorded, expecting B passes, after which C can still match but A
                        // cannot.
                        cursor = i + 1;
                        return;
                    }
                    seen.push_back(showEvent(x, ev[i].text));
                }
                constexpr size_t kRecent = 5;
                std::string list = seen.size() > kRecent ? "…, " : "";
                // Lists the last five candidates at most: with 7 seen it starts at index 2, after
                // the leading ellipsis.
                for (size_t i = seen.size() > kRecent ? seen.size() - kRecent : 0; i < seen.size(); ++i)
                    list += seen[i] + (i + 1 < seen.size() ? ", " : "");
                std::string plural = x.kind == step::ExpectEvent::Kind::Ad ? "ad requests"
                                     : x.kind == step::ExpectEvent::Kind::Log ? "log lines"
                                                                                : std::string(name) + "s";
                fail(fmt::format("expected {} {}, got {}", name, showEvent(x, eventText(x)),
                                 seen.empty() ? "no " + plural + " since the last match" : list));
            },
            [&](const step::Print& p) {
                std::vector<std::string> lines;
                // An object is described as a whole, while the other kinds print one value. If the
                // lookup fails, the reason is printed and the run goes on.
                if (p.query.what == What::Object) {
                    std::string why;
                    if (GameObject* go = resolve(e, *p.query.object, why)) describeObject(*go, true, false, lines);
                    else lines.push_back(shown(p.query.text) + ": " + why);
                } else {
                    lines.push_back(shown(p.query.text) + " = " + readingText(p.query, read(e, p.query)));
                }
                if (onPrint_) onPrint_(s, lines);
            },
            [&](const step::SaveTexture& x) {
                const engine::Texture* texture = nullptr;
                std::string why;
                const std::string what = shown(x.target.text);
                // A field holding an asset names the texture directly. Any other target must lead
                // to an object, whose renderer's current material supplies the texture.
                if (x.target.field && x.target.field->type->kind == engine::FieldKind::Asset) {
                    Json v;
                    if (!readField(e, *x.target.field, v, why))
                        fail(fmt::format("expected a texture at {}, got {}", what, why));
                    if (!v.is_string()) fail(fmt::format("expected a texture at {}, got null", what));
                    texture = e.assets().texture(v.get<std::string>());
                    if (!texture)
                        fail(fmt::format("expected a texture at {}, got '{}', which is no texture", what,
                                         shown(v.get<std::string>())));
                } else {
                    GameObject* go = resolve(e, x.target, why);
                    if (!go) fail(fmt::format("expected an object with a texture at {}, got {}", what, why));
                    const auto* r = go->GetComponent<engine::Renderer>();
                    const engine::Material* m = r ? r->currentMaterial() : nullptr;
                    // Any link from renderer to material to texture may be missing; the message
                    // below names the first one that is.
                    texture = m ? m->mainTexture() : nullptr;
                    if (!texture) fail(fmt::format("expected {} to show a texture, got {}", what,
                                                   !r ? "no Renderer" : !m ? "no material" : "no \"_MainTex\""));
                }
                std::error_code ec;
                // The error code form does not throw, and its result is left unread: if the
                // directory is unusable, the write below fails and gives the reason.
                std::filesystem::create_directories(textureDir_, ec);
                const std::filesystem::path file = textureDir_ / x.file;
                if (!engine::WritePng(*texture, file, why))
                    fail(fmt::format("expected to write {}, got: {}", shown(x.file), why));
                e.note(TimelineEvent::Kind::Note, fmt::format("texture {} written to {}", texture->name, file.string()));
            },
        },
        s.action);
}

}  // namespace carsim::app
