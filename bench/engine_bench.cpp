// Runtime costs: per-frame dispatch against a plain virtual loop, an empty
// frame, scene loading and Instantiate.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene_loader.h"

namespace enginebench {

// The same small piece of work for every Update, in the runtime and in the
// hand-written loop.
struct Work {
    float acc = 0;
    int ticks = 0;
    void tick(float step) {
        acc = acc * 0.999f + step;
        ++ticks;
    }
};

class BnMover : public engine::Behaviour {
    CARSIM_COMPONENT(BnMover, engine::Behaviour)

public:
    static void declare(engine::Class<BnMover>& c) {
        c.field("speed", &BnMover::speed).field("target", &BnMover::target).field("peer", &BnMover::peer);
    }
    float speed = 1;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Behaviour> peer;
    Work work;
    void Update() override { work.tick(speed); }
};
CARSIM_REGISTER(BnMover)

class BnSpinner : public engine::Behaviour {
    CARSIM_COMPONENT(BnSpinner, engine::Behaviour)

public:
    static void declare(engine::Class<BnSpinner>& c) { c.field("axis", &BnSpinner::axis).field("label", &BnSpinner::label); }
    engine::Vec3 axis{0, 1, 0};
    std::string label;
    Work work;
    void Update() override { work.tick(axis.y); }
};
CARSIM_REGISTER(BnSpinner)

class BnBlinker : public engine::Behaviour {
    CARSIM_COMPONENT(BnBlinker, engine::Behaviour)

public:
    static void declare(engine::Class<BnBlinker>& c) { c.field("tint", &BnBlinker::tint).field("items", &BnBlinker::items); }
    engine::Color tint;
    std::vector<engine::Ref<engine::GameObject>> items;
    Work work;
    void Update() override { work.tick(tint.r); }
};
CARSIM_REGISTER(BnBlinker)

class BnCounter : public engine::Behaviour {
    CARSIM_COMPONENT(BnCounter, engine::Behaviour)

public:
    static void declare(engine::Class<BnCounter>& c) { c.field("count", &BnCounter::count).field("owner", &BnCounter::owner); }
    int count = 1;
    engine::Ref<engine::Transform> owner;
    Work work;
    void Update() override { work.tick(static_cast<float>(count)); }
};
CARSIM_REGISTER(BnCounter)

// Adds a behaviour of kind k (0..3) to `go`.
void addKind(engine::GameObject& go, int k) {
    switch (k & 3) {
    case 0: go.AddComponent<BnMover>(); break;
    case 1: go.AddComponent<BnSpinner>(); break;
    case 2: go.AddComponent<BnBlinker>(); break;
    default: go.AddComponent<BnCounter>(); break;
    }
}

// Groups of ten objects, three levels deep (1 root, 3 children, 6 grandchildren),
// two behaviours per object, kinds interleaved along the tree.
void buildMixedTree(engine::Scene& scene, int behaviours) {
    int made = 0, k = 0;
    for (int g = 0; made < behaviours; ++g) {
        auto root = std::make_unique<engine::GameObject>(fmt::format("Group{}", g));
        auto fill = [&](engine::GameObject& go) {
            for (int i = 0; i < 2 && made < behaviours; ++i, ++made) addKind(go, k++);
        };
        fill(*root);
        for (int c = 0; c < 3 && made < behaviours; ++c) {
            auto child = std::make_unique<engine::GameObject>(fmt::format("C{}", c));
            fill(*child);
            for (int gc = 0; gc < 2 && made < behaviours; ++gc) {
                auto grand = std::make_unique<engine::GameObject>(fmt::format("G{}", gc));
                fill(*grand);
                child->addChild(std::move(grand));
            }
            root->addChild(std::move(child));
        }
        scene.addRoot(std::move(root));
    }
}

// One frame of the runtime: Engine::frame() with 10,000 live behaviours that
// define Update (four classes). Everything else the frame does is included.
void BM_FrameDispatch(benchmark::State& state) {
    engine::Engine e;
    auto scene = std::make_unique<engine::Scene>(e, "Gameplay");
    buildMixedTree(*scene, static_cast<int>(state.range(0)));
    e.scenes().adoptNow(std::move(scene));
    e.frame();  // Start
    for (auto _ : state) e.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameDispatch)->Arg(10000);

// The Update phase alone: the runtime's dispatch lists with no frame around them.
void BM_UpdateDispatch(benchmark::State& state) {
    engine::Engine e;
    auto scene = std::make_unique<engine::Scene>(e, "Gameplay");
    buildMixedTree(*scene, static_cast<int>(state.range(0)));
    e.scenes().adoptNow(std::move(scene));
    e.frame();
    for (auto _ : state) e.lifecycle().update.run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

// The yardstick: a hand-written vector of objects of one type, each allocated
// on its own, with a virtual Update doing the same work.
struct VirtualBase {
    virtual ~VirtualBase() = default;
    virtual void Update() = 0;
};
struct VirtualMover final : VirtualBase {
    float speed = 1;
    Work work;
    void Update() override { work.tick(speed); }
};

void BM_VirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<VirtualBase>> objects;
    for (int64_t i = 0; i < state.range(0); ++i) objects.push_back(std::make_unique<VirtualMover>());
    for (auto _ : state) {
        for (auto& o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualLoop)->Arg(10000);

void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    e.scenes().adoptNow(std::make_unique<engine::Scene>(e, "Gameplay"));
    for (auto _ : state) e.frame();
}
BENCHMARK(BM_EmptyFrame);

// A scene file of n objects in groups of ten (three levels), each with two or
// three components and two or three references to other objects.
std::string sceneText(int n) {
    auto object = [](const std::string& name, const std::string& path, const std::string& group, int i,
                     const std::string& children) {
        std::string o = fmt::format(R"({{"name": "{}", "position": [{}, 0, 1], "components": [)", name, i % 7);
        o += fmt::format(R"({{"type": "BnMover", "speed": 2.5, "target": "{}", "peer": "{}"}},)", group, path);
        o += fmt::format(R"({{"type": "BnBlinker", "tint": "#FF8800", "items": ["{}", "{}"]}})", group, path);
        if (i % 2 == 0) o += fmt::format(R"(, {{"type": "BnCounter", "count": {}, "owner": "{}"}})", i, path);
        o += "]";
        if (!children.empty()) o += fmt::format(R"(, "children": [{}])", children);
        return o + "}";
    };
    std::string s = R"({"scene": "Gameplay", "objects": [)";
    int made = 0;
    for (int g = 0; made < n; ++g) {
        std::string group = fmt::format("Group{}", g);
        int rootIndex = made++;
        std::string kids;
        for (int c = 0; c < 3 && made < n; ++c) {
            std::string cname = fmt::format("C{}", c);
            std::string cpath = group + "/" + cname;
            int childIndex = made++;
            std::string grand;
            for (int gc = 0; gc < 2 && made < n; ++gc) {
                std::string gname = fmt::format("G{}", gc);
                if (!grand.empty()) grand += ",";
                grand += object(gname, cpath + "/" + gname, group, made++, "");
            }
            if (!kids.empty()) kids += ",";
            kids += object(cname, cpath, group, childIndex, grand);
        }
        if (g > 0) s += ",";
        s += object(group, group, group, rootIndex, kids);
    }
    return s + "]}";
}

// A whole load from text: parse, build, resolve, check. The counters split
// it by phase (microseconds per load); destroying the scene is not timed.
// Times `load` (which makes a scene into `errors`), not the scene's destruction.
template <class Load>
void timeLoads(benchmark::State& state, Load&& load) {
    for (auto _ : state) {
        std::vector<std::string> errors;
        std::unique_ptr<engine::Scene> scene = load(errors);
        if (!scene) {
            state.SkipWithError(errors.empty() ? "no scene" : errors.front().c_str());
            break;
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

void BM_SceneLoad(benchmark::State& state) {
    engine::Engine e;
    std::string text = sceneText(static_cast<int>(state.range(0)));
    engine::LoadPhases phases;
    timeLoads(state, [&](std::vector<std::string>& errors) {
        return engine::SceneLoader(e).parse("Gameplay", text, "Gameplay.json", errors, &phases);
    });
    double n = static_cast<double>(state.iterations()) / 1e6;
    state.counters["parse_us"] = phases.parse / n;
    state.counters["build_us"] = phases.build / n;
    state.counters["resolve_us"] = phases.resolve / n;
    state.counters["check_us"] = phases.check / n;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneLoad)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The JSON phase alone: the text into a document, which is then dropped.
void BM_SceneJsonParse(benchmark::State& state) {
    std::string text = sceneText(static_cast<int>(state.range(0)));
    engine::DataSyntaxError error;
    for (auto _ : state) {
        engine::DataDocument doc;
        if (!doc.parse(text, error)) {
            state.SkipWithError(error.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneJsonParse)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The yardstick of the old loader: the same text into an nlohmann document,
// which the loader built its scenes from until simdjson took over.
void BM_SceneJsonParseNlohmann(benchmark::State& state) {
    std::string text = sceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text, nullptr, false);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SceneJsonParseNlohmann)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Everything after the JSON: objects, components, fields, references and
// checks, from a document parsed once.
void BM_SceneBuild(benchmark::State& state) {
    engine::Engine e;
    std::string text = sceneText(static_cast<int>(state.range(0)));
    engine::DataDocument doc;
    engine::DataSyntaxError error;
    if (!doc.parse(text, error)) {
        state.SkipWithError(error.message.c_str());
        return;
    }
    timeLoads(state, [&](std::vector<std::string>& errors) {
        return engine::SceneLoader(e).build("Gameplay", doc, "Gameplay.json", errors);
    });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneBuild)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A template of n objects (one root, groups of ten below it), each with a
// behaviour whose references point into the template.
std::unique_ptr<engine::GameObject> bigTemplate(int n) {
    auto root = std::make_unique<engine::GameObject>("Big");
    root->AddComponent<BnMover>();
    int made = 1, k = 0;
    while (made < n) {
        auto group = std::make_unique<engine::GameObject>(fmt::format("Part{}", made));
        engine::GameObject* gp = group.get();
        addKind(*group, k++);
        ++made;
        for (int c = 0; c < 9 && made < n; ++c, ++made) {
            auto child = std::make_unique<engine::GameObject>(fmt::format("P{}", c));
            addKind(*child, k++);
            if (auto* m = child->GetComponent<BnMover>()) {
                m->target = gp;
                m->peer = gp->GetComponent<engine::Behaviour>();
            }
            if (auto* b = child->GetComponent<BnBlinker>()) b->items = {gp, root.get()};
            if (auto* c2 = child->GetComponent<BnCounter>()) c2->owner = &gp->transform();
            gp->addChild(std::move(child));
        }
        root->addChild(std::move(group));
    }
    return root;
}

void BM_Instantiate(benchmark::State& state) {
    engine::Engine e;
    e.scenes().adoptNow(std::make_unique<engine::Scene>(e, "Gameplay"));
    auto tmpl = bigTemplate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::GameObject* copy = e.Instantiate(*tmpl, {1, 2, 3}, {});
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        e.Destroy(copy);
        e.frame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Instantiate)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The copy alone, without placing it in the scene and waking it: the rest
// of BM_Instantiate is the copy's Awake and OnEnable.
void BM_InstantiateCopy(benchmark::State& state) {
    engine::Engine e;
    auto tmpl = bigTemplate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<engine::GameObject> copy = engine::cloneTree(*tmpl);
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InstantiateCopy)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace enginebench

