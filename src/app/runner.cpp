#include "app/runner.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/culture/wall_clock.h"
#include "platform/engine/guarded.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/widgets.h"

namespace carsim::app {

using engine::Component;
using engine::GameObject;
using engine::Json;
using engine::TimelineEvent;

int exitCode(const RunOutcome& o) {
    switch (o.status) {
    case RunOutcome::Status::Passed: return 0;
    case RunOutcome::Status::Failed: return 1;
    case RunOutcome::Status::Error: return 2;
    }
    return 2;
}

void notePrefWrites(engine::Engine& e) {
    e.prefs().setObserver([&e](const engine::PrefChange& c) {
        switch (c.op) {
        case engine::PrefChange::SetInt: e.note(TimelineEvent::Kind::Pref, fmt::format("{} = {}", c.key, c.intValue)); break;
        case engine::PrefChange::SetString:
            e.note(TimelineEvent::Kind::Pref, fmt::format("{} = {}", c.key, quote(c.stringValue)));
            break;
        case engine::PrefChange::Delete: e.note(TimelineEvent::Kind::Pref, c.key + " deleted"); break;
        }
    });
}

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A value as a scenario writes it: strings bare, floats in their shortest form.
std::string valueText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "null";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return fmt::format("{}", static_cast<float>(v.get<double>()));
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string shownValue(const Json& v) { return v.is_string() ? quote(v.get<std::string>()) : valueText(v); }

bool sameNumber(double a, double b) {
    return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

std::optional<double> numberOf(const std::string& s) {
    Json j = Json::parse(s, nullptr, false);
    if (j.is_discarded() || !j.is_number()) return std::nullopt;
    return j.get<double>();
}

bool matches(const ValueText& want, const Json& got) {
    if (got.is_string()) return want.text == got.get<std::string>();
    if (want.quoted) return false;
    if (got.is_number()) {
        auto w = numberOf(want.text);
        return w && sameNumber(*w, got.get<double>());
    }
    if (got.is_boolean() || got.is_null()) return want.text == valueText(got);
    Json w = Json::parse(want.text, nullptr, false);
    if (!w.is_discarded()) return w == got;
    return want.text == valueText(got);
}

Component* findLive(engine::Engine& e, const engine::ClassInfo& cls) {
    Component* found = nullptr;
    auto scan = [&](const engine::Scene* s) {
        if (!s || found) return;
        s->forEach([&](GameObject& go) {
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

// The value a field path reads on the live component, or why it cannot be read.
bool readField(engine::Engine& e, const FieldPath& fp, Json& out, std::string& why) {
    Component* c = findLive(e, *fp.cls);
    if (!c) {
        why = fmt::format("no live {}", fp.cls->name);
        return false;
    }
    Json v = fp.field->access->write(c);
    std::string at = fp.cls->name + "." + fp.field->name;
    for (const auto& s : fp.steps) {
        if (const size_t* i = std::get_if<size_t>(&s)) {
            if (!v.is_array() || *i >= v.size()) {
                why = fmt::format("{} has {} elements", at, v.is_array() ? v.size() : 0);
                return false;
            }
            Json next = v[*i];
            v = std::move(next);
            at += fmt::format("[{}]", *i);
        } else if (const auto* th = std::get_if<FieldPath::Through>(&s)) {
            // Through a reference: the field of the component it points at.
            GameObject* go = v.is_string() ? e.Find(v.get<std::string>()) : nullptr;
            Component* target = nullptr;
            if (go)
                for (const auto& comp : go->components())
                    if (comp->classInfo().isA(*th->cls)) {
                        target = comp.get();
                        break;
                    }
            if (!target) {
                why = v.is_string() ? fmt::format("{} refers to '{}', which has no {}", at, v.get<std::string>(), th->cls->name)
                                    : fmt::format("{} is null", at);
                return false;
            }
            Json next = th->field->access->write(target);
            v = std::move(next);
            at += "." + th->field->name;
        } else {
            const std::string& m = std::get<std::string>(s);
            if (!v.is_object() || !v.contains(m)) {
                why = fmt::format("{} has no member {}", at, m);
                return false;
            }
            Json next = v[m];
            v = std::move(next);
            at += "." + m;
        }
    }
    out = std::move(v);
    return true;
}

GameObject* resolve(engine::Engine& e, const ObjectTarget& t, std::string& why) {
    if (!t.field) {
        if (!e.scenes().activeScene()) {
            why = "no active scene";
            return nullptr;
        }
        GameObject* go = e.Find(t.text);
        if (!go) why = fmt::format("no object at '{}' in {}", t.text, e.scenes().activeScene()->name());
        return go;
    }
    Json v;
    if (!readField(e, *t.field, v, why)) return nullptr;
    if (!v.is_string()) {
        why = fmt::format("{} is null", t.text);
        return nullptr;
    }
    GameObject* go = e.Find(v.get<std::string>());
    if (!go) why = fmt::format("{} refers to '{}', which is not in the scene", t.text, v.get<std::string>());
    return go;
}

std::string activeText(bool a) { return a ? "active" : "inactive"; }

}  // namespace

ScenarioRunner::ScenarioRunner(engine::Engine& engine) : engine_(engine) { engine_.timeline().setRecording(true); }

namespace {

bool isExpectation(const Action& a) {
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return std::is_same_v<T, step::ExpectScene> || std::is_same_v<T, step::ExpectActive> ||
                   std::is_same_v<T, step::ExpectText> || std::is_same_v<T, step::ExpectField> ||
                   std::is_same_v<T, step::ExpectPref> || std::is_same_v<T, step::ExpectTimescale> ||
                   std::is_same_v<T, step::ExpectLog> || std::is_same_v<T, step::ExpectAd>;
        },
        a);
}

}  // namespace

RunOutcome ScenarioRunner::run(const Script& script, const RunStart& start) {
    RunOutcome out;
    auto error = [&](std::string m) {
        out.status = RunOutcome::Status::Error;
        out.message = script.file + ": " + std::move(m);
        return out;
    };
    logCursor_ = engine_.log().lines().size();
    adCursor_ = engine_.timeline().events().size();

    size_t begin = 0;
    std::string scene;
    switch (start.mode) {
    case RunStart::Mode::Launch: scene = script.startScene.value_or("Splash"); break;
    case RunStart::Mode::Scene:
        scene = start.scene;
        begin = script.afterMarker(scene).value_or(0);
        break;
    case RunStart::Mode::Current:
        if (!engine_.scenes().activeScene()) return error("no scene to run in");
        break;
    }
    if (!scene.empty() && !engine_.scenes().loadNow(scene)) {
        std::string why;
        const auto& lines = engine_.log().lines();
        for (auto it = lines.rbegin(); it != lines.rend() && why.empty(); ++it)
            if (it->level == engine::LogLevel::Error) why = it->text;
        return error(fmt::format("scene '{}' does not load: {}", scene, why.empty() ? "unknown error" : why));
    }

    for (size_t i = begin; i < script.steps.size(); ++i) {
        const Step& s = script.steps[i];
        try {
            runStep(s);
            if (onCheck_ && isExpectation(s.action)) onCheck_(s);
        } catch (const Failure& f) {
            out.status = RunOutcome::Status::Failed;
            out.message = fmt::format("{}:{}: {}", script.file, s.line, f.message);
            return out;
        }
        ++out.steps;
    }
    return out;
}

void ScenarioRunner::runStep(const Step& s) {
    engine::Engine& e = engine_;
    auto fail = [](std::string m) { throw Failure{std::move(m)}; };
    auto act = [&] {
        if (onAction_) onAction_(s);
    };
    auto sceneName = [&] { return e.scenes().activeScene() ? e.scenes().activeScene()->name() : std::string("none"); };

    std::visit(
        Overloaded{
            [&](const step::Start&) {},
            [&](const step::At& a) {
                if (sceneName() != a.scene) fail(fmt::format("expected to be at {}, got {}", a.scene, sceneName()));
            },
            [&](const step::Wait& w) { e.runFor(w.seconds); },
            [&](const step::Frames& f) { e.runFrames(f.count); },
            [&](const step::Press& p) {
                std::string why;
                GameObject* go = resolve(e, p.button, why);
                if (p.ifShown) {
                    auto* shown = go && go->activeInHierarchy() ? go->GetComponent<engine::Button>() : nullptr;
                    if (!shown || !shown->isLive() || !shown->interactable) return;
                }
                if (!go) fail(fmt::format("expected a button to press at {}, got {}", p.button.text, why));
                auto* b = go->GetComponent<engine::Button>();
                if (!b) fail(fmt::format("expected a button to press at {}, got an object without a Button", p.button.text));
                if (!go->activeInHierarchy()) fail(fmt::format("expected an active button at {}, got an inactive one", p.button.text));
                if (!b->isLive()) fail(fmt::format("expected an enabled button at {}, got a disabled one", p.button.text));
                if (!b->interactable)
                    fail(fmt::format("expected an interactable button at {}, got one that is not interactable", p.button.text));
                act();
                b->Click();
            },
            [&](const step::Call& c) {
                Component* target = findLive(e, *c.cls);
                if (!target) fail(fmt::format("expected a live {} to call {} on, got none", c.cls->name, c.op->name));
                engine::OpArg arg;
                if (c.object) {
                    std::string why;
                    GameObject* go = resolve(e, *c.object, why);
                    if (!go) fail(fmt::format("expected an object for {}.{} at {}, got {}", c.cls->name, c.op->name,
                                              c.object->text, why));
                    arg = go;
                } else if (c.nullObject) {
                    arg = static_cast<GameObject*>(nullptr);
                } else {
                    std::string why;
                    if (!engine::toOpArg(*c.op, c.arg, e.scenes().activeScene(), arg, why)) fail(why);
                }
                act();
                // As a button would: a throwing operation is logged and the run goes on.
                engine::guarded(*target, c.op->name, [&] { c.op->call(*target, arg); });
            },
            [&](const step::Key& k) {
                act();
                e.input().queueKey(k.key, k.down);
            },
            [&](const step::Touch& t) {
                act();
                e.input().queueTap({t.x, t.y});
            },
            [&](const step::Axis& a) {
                act();
                e.input().queueAxis(a.name, a.value);
            },
            [&](const step::PrefSet& p) {
                act();
                if (p.intValue) e.prefs().SetInt(p.key, *p.intValue);
                else e.prefs().SetString(p.key, p.stringValue);
            },
            [&](const step::PrefDelete& p) {
                act();
                e.prefs().DeleteKey(p.key);
            },
            [&](const step::Clock& c) {
                auto* clock = dynamic_cast<culture::VirtualWallClock*>(&e.service<culture::WallClock>());
                if (!clock) fail("expected a wall clock that can be moved, got the system's");
                act();
                if (c.set) clock->set(*c.set);
                else clock->advance(c.advance);
            },
            [&](const step::ExpectScene& x) {
                if (sceneName() != x.scene) fail(fmt::format("expected scene {}, got {}", x.scene, sceneName()));
            },
            [&](const step::ExpectActive& x) {
                std::string why;
                GameObject* go = resolve(e, x.object, why);
                if (!go) fail(fmt::format("expected {} {}, got {}", x.object.text, activeText(x.active), why));
                if (go->activeInHierarchy() != x.active)
                    fail(fmt::format("expected {} {}, got {}", x.object.text, activeText(x.active),
                                     activeText(go->activeInHierarchy())));
            },
            [&](const step::ExpectText& x) {
                std::string why;
                GameObject* go = resolve(e, x.object, why);
                if (!go) fail(fmt::format("expected text {} on {}, got {}", quote(x.text), x.object.text, why));
                auto* t = go->GetComponent<engine::Text>();
                if (!t) fail(fmt::format("expected text {} on {}, got an object without a Text", quote(x.text), x.object.text));
                if (t->text != x.text) fail(fmt::format("expected text {} on {}, got {}", quote(x.text), x.object.text, quote(t->text)));
            },
            [&](const step::ExpectField& x) {
                Json v;
                std::string why;
                std::string want = x.value.quoted ? quote(x.value.text) : x.value.text;
                if (!readField(e, x.field, v, why)) fail(fmt::format("expected {} = {}, got {}", x.field.text, want, why));
                if (!matches(x.value, v)) fail(fmt::format("expected {} = {}, got {}", x.field.text, want, shownValue(v)));
            },
            [&](const step::ExpectPref& x) {
                if (x.intValue) {
                    int32_t got = e.prefs().GetInt(x.key);
                    if (got != *x.intValue)
                        fail(fmt::format("expected pref {} = {}, got {}{}", x.key, *x.intValue, got,
                                         e.prefs().HasKey(x.key) ? "" : " (not set)"));
                } else {
                    std::string got = e.prefs().GetString(x.key);
                    if (got != x.stringValue)
                        fail(fmt::format("expected pref {} = {}, got {}{}", x.key, quote(x.stringValue), quote(got),
                                         e.prefs().HasKey(x.key) ? "" : " (not set)"));
                }
            },
            [&](const step::ExpectTimescale& x) {
                float got = e.time().timeScale();
                if (!sameNumber(got, x.value)) fail(fmt::format("expected timescale {}, got {}", x.value, got));
            },
            [&](const step::ExpectLog& x) {
                const auto& lines = e.log().lines();
                for (size_t i = logCursor_; i < lines.size(); ++i)
                    if (lines[i].text == x.line) {
                        logCursor_ = i + 1;
                        return;
                    }
                std::string recent;
                size_t from = std::max(logCursor_, lines.size() >= 5 ? lines.size() - 5 : size_t{0});
                for (size_t i = from; i < lines.size(); ++i) recent += (recent.empty() ? "" : ", ") + quote(lines[i].text);
                fail(fmt::format("expected log {}, got {}", quote(x.line),
                                 recent.empty() ? std::string("no log lines since the last match")
                                                : (from > logCursor_ ? "…, " : "") + recent));
            },
            [&](const step::ExpectAd& x) {
                const auto& ev = e.timeline().events();
                auto isRequest = [&](const std::string& t) {
                    return t == x.request ||
                           (t.size() > x.request.size() && t.compare(0, x.request.size(), x.request) == 0 &&
                            (t[x.request.size()] == ' ' || t[x.request.size()] == '('));
                };
                std::vector<std::string> seen;
                for (size_t i = adCursor_; i < ev.size(); ++i) {
                    if (ev[i].kind != TimelineEvent::Kind::Ad) continue;
                    if (isRequest(ev[i].text)) {
                        adCursor_ = i + 1;
                        return;
                    }
                    seen.push_back(ev[i].text);
                }
                std::string list;
                for (const auto& t : seen) list += (list.empty() ? "" : ", ") + t;
                fail(fmt::format("expected ad {}, got {}", x.request,
                                 list.empty() ? std::string("no ad requests since the last match") : list));
            },
        },
        s.action);
}

}  // namespace carsim::app
