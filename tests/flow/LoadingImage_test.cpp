/*
 * Follows the dots of a LoadingImage as its panel is shown, hidden and shown again. Showing the
 * panel starts a routine that lights one more dot each half second and, after the last, begins
 * again with the first. The tests advance the engine by frames and read the dots as a string of
 * stars and points, or look at the recorded timeline for changes too brief to see between frames.
 */
#include "flow/LoadingImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/flow_test_scenes.h"
#include "platform/engine/engine_test_support.h"

namespace {

using carsim::LoadingImage;
using flowtest::frames;

// A hidden panel with a LoadingImage over `n` dots, each dot a panel so the
// timeline shows every time it goes on or off.
struct Panel {
    engine::Engine e;
    engine::GameObject* panel = nullptr;
    std::vector<engine::GameObject*> dots;

    explicit Panel(int n) {
        e.timeline().setRecording(true);
        enginetest::SceneBuilder b(e);
        panel = b.root(enginetest::object<LoadingImage>("Panel", false));
        auto* image = panel->GetComponent<LoadingImage>();
        for (int i = 0; i < n; ++i) {
            std::string name = "D";
            name += std::to_string(i + 1);
            auto* d = b.child(panel, enginetest::object<>(name));
            // Panel events are what dotEventsOnFrame filters for; this flag makes the dot's
            // switching appear among them.
            d->isPanel = true;
            dots.push_back(d);
            // The component gets its own list, so a test can add an empty slot to it while lit()
            // still shows just the real dots.
            image->Dots.push_back(d);
        }
        b.adopt();
        e.runFrames(1);
    }
    std::string lit() const {
        std::string s;
        for (auto* d : dots) s += d->activeSelf() ? '*' : '.';
        return s;
    }
    std::vector<std::string> dotEventsOnFrame(uint64_t frame) {
        std::vector<std::string> out;
        for (const auto& ev : e.timeline().events())
            if (ev.kind == engine::TimelineEvent::Kind::Panel && ev.frame == frame) out.push_back(ev.text);
        return out;
    }
};

TEST(LoadingImage, DotsLightOneAfterAnotherThenStartOver) {
    Panel p(3);
    p.panel->SetActive(true);
    std::vector<std::string> seen{p.lit()};
    for (int i = 0; i < 6; ++i) {
        p.e.runFrames(frames(0.5));
        seen.push_back(p.lit());
    }
    // The first reading is taken before any frame runs, so the first dot lights within SetActive.
    // With three dots the cycle is three half seconds long: readings 0, 3 and 6 are alike.
    EXPECT_EQ(seen, (std::vector<std::string>{"*..", "**.", "***", "*..", "**.", "***", "*.."}));
}

TEST(LoadingImage, DotsStartUnlitWhateverTheDataSays) {
    Panel p(2);
    // While the panel is hidden this only sets the dot's own flag; showing the panel must clear it
    // again.
    p.dots[1]->SetActive(true);
    p.panel->SetActive(true);
    EXPECT_EQ(p.lit(), "*.");
}

TEST(LoadingImage, NoDotsEndsAtOnce) {
    Panel p(0);
    p.panel->SetActive(true);
    // Checked before any frame runs: the routine has already finished, so the two seconds that
    // follow have nothing to resume.
    EXPECT_EQ(p.e.routines().routineCount(), 0u);
    p.e.runFrames(frames(2.0));
}

TEST(LoadingImage, OneDotGoesOffAndOnInTheSameFrameSoItLooksSteady) {
    Panel p(1);
    p.panel->SetActive(true);
    for (uint64_t i = 0; i < frames(2.0); ++i) {
        p.e.runFrames(1);
        ASSERT_EQ(p.lit(), "*") << "frame " << p.e.time().frameCount();
    }
    // The constructor ran frame 1 before the panel was shown, hence the offset to the end of the
    // first half second.
    uint64_t frame = 1 + frames(0.5);
    EXPECT_EQ(p.dotEventsOnFrame(frame), (std::vector<std::string>{"Panel/D1 hidden", "Panel/D1 shown"}));
}

TEST(LoadingImage, ShownAgainAfterBeingHiddenTheDotsStartOver) {
    Panel p(3);
    p.panel->SetActive(true);
    p.e.runFrames(frames(0.5));
    ASSERT_EQ(p.lit(), "**.");
    // No frame runs between hiding and showing, so the restart has to come from the activation
    // itself. Had the old routine lived on beside the new one, the dots would get out of step in
    // the next half second.
    p.panel->SetActive(false);
    p.panel->SetActive(true);
    EXPECT_EQ(p.lit(), "*..");
    p.e.runFrames(frames(0.5));
    EXPECT_EQ(p.lit(), "**.");
}

TEST(LoadingImage, MissingDotsAreSkipped) {
    Panel p(2);
    // The slots become D1, empty, D2, so D2 lights after a full second instead of half.
    p.panel->GetComponent<LoadingImage>()->Dots.insert(p.panel->GetComponent<LoadingImage>()->Dots.begin() + 1,
                                                       engine::Ref<engine::GameObject>());
    p.panel->SetActive(true);
    p.e.runFrames(frames(0.5));
    EXPECT_EQ(p.lit(), "*.");  // the empty slot takes its half second
    p.e.runFrames(frames(0.5));
    EXPECT_EQ(p.lit(), "**");
}

}  // namespace
