// Small helpers for runtime tests: a call log, scenes built in code, and
// scene files written to a scratch data directory.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameManifest.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"

namespace enginetest {

// What the test components saw, in order ("A.Awake", "B.Update@3", ...).
class CallLog {
public:
    void add(std::string s) { lines_.push_back(std::move(s)); }
    void clear() { lines_.clear(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines that start with `prefix`, e.g. every call on object "A.".
    std::vector<std::string> with(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines_)
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }
    // Lines that contain `part`, e.g. every ".Start".
    std::vector<std::string> containing(std::string_view part) const {
        std::vector<std::string> out;
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }
    size_t count(std::string_view line) const {
        size_t n = 0;
        for (const auto& l : lines_) n += l == line;
        return n;
    }
    // Index of the first line equal to `line`, or -1.
    long indexOf(std::string_view line) const {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i] == line) return static_cast<long>(i);
        return -1;
    }

private:
    std::vector<std::string> lines_;
};

inline std::vector<std::string> lines(std::initializer_list<const char*> l) {
    return std::vector<std::string>(l.begin(), l.end());
}

// Errors the engine logged, in order.
inline std::vector<std::string> loggedErrors(engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& l : e.log().lines())
        if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
}

inline bool loggedErrorContaining(engine::Engine& e, std::string_view part) {
    for (const auto& l : loggedErrors(e))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Object with one component of type T (or none with T = void).
template <class... T>
std::unique_ptr<engine::GameObject> object(std::string name, bool active = true) {
    auto go = std::make_unique<engine::GameObject>(std::move(name));
    (go->AddComponent<T>(), ...);
    if (!active) go->SetActive(false);
    return go;
}

// Builds a scene in code and makes it the active one.
class SceneBuilder {
public:
    SceneBuilder(engine::Engine& e, std::string name = "Gameplay")
        : engine_(e), scene_(std::make_unique<engine::Scene>(e, std::move(name))) {}
    engine::GameObject* root(std::unique_ptr<engine::GameObject> go) { return scene_->addRoot(std::move(go)); }
    static engine::GameObject* child(engine::GameObject* parent, std::unique_ptr<engine::GameObject> go) {
        return parent->addChild(std::move(go));
    }
    engine::Scene& scene() { return *scene_; }
    engine::Scene& adopt() { return engine_.scenes().adoptNow(std::move(scene_)); }

private:
    engine::Engine& engine_;
    std::unique_ptr<engine::Scene> scene_;
};

// A data directory of its own under the system's scratch space, removed after the test.
class ScratchData {
public:
    ScratchData() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs of the suite (ctest -j, two build trees) apart.
        std::string leaf = std::string("carsim-engine-") + std::to_string(getpid()) + "-" +
                           (info ? info->test_suite_name() : "x") + "-" +
                           (info ? info->name() : "y");
        for (char& c : leaf)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "templates");
    }
    ~ScratchData() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    void scene(const std::string& name, const std::string& text) const { write("scenes/" + name + ".json", text); }
    engine::EngineOptions options() const {
        engine::EngineOptions o;
        o.game = carsim::gameManifest();
        o.dataDir = dir_;
        return o;
    }

private:
    std::filesystem::path dir_;
};

// An engine on the game's shipped data directory, for the tests of the
// shipped scenes.
inline engine::EngineOptions shippedData() {
    engine::EngineOptions o;
    o.game = carsim::gameManifest();
    o.dataDir = CARSIM_SOURCE_DATA_DIR;
    return o;
}

}  // namespace enginetest
