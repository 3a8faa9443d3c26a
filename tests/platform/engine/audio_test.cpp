/*
 * Checks how a sound source plays, pauses and stops by running engine frames and reading back its
 * playing flag, position and play count. The fixture gives each test a new engine with one active
 * source, preset to a 0.5 s clip, and a 0.1 s clip for one-shots. Frames advance 1/60 s, so the
 * longer clip lasts 30 frames, and the frame counts in the tests are picked to fall short of a
 * clip's end or to pass it.
 */
#include "platform/engine/audio.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace audiotest {

using enginetest::object;
using enginetest::SceneBuilder;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        horn = &e.assets().addClip("Horn", 0.5f);
        beep = &e.assets().addClip("Beep", 0.1f);
        SceneBuilder b(e);
        go = b.root(object<engine::AudioSource>("Speaker"));
        b.adopt();
        src = go->GetComponent<engine::AudioSource>();
        src->clip = horn;
    }
    engine::Engine e;
    engine::AudioClip* horn = nullptr;
    engine::AudioClip* beep = nullptr;
    engine::GameObject* go = nullptr;
    engine::AudioSource* src = nullptr;
};

TEST_F(AudioTest, PlaybackEndsWithItsClip) {
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // 28 frames are 0.467 s, inside the 0.5 s clip; the four after them make 0.533 s and pass its
    // end, which also puts the position back to 0.
    e.runFrames(28);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 28 / 60.0f, 1e-4);
    e.runFrames(4);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
    EXPECT_EQ(src->playCount(), 1);
}

TEST_F(AudioTest, LoopingPlaysOn) {
    src->loop = true;
    src->Play();
    // 100 frames are 1.67 s, more than three passes of the clip, so the position must have
    // wrapped.
    e.runFrames(100);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_LT(src->time(), 0.5f);
}

TEST_F(AudioTest, GlobalPauseStopsEveryClipAdvancing) {
    src->Play();
    e.runFrames(10);
    float at = src->time();
    e.audio().setPause(true);
    e.runFrames(120);
    EXPECT_EQ(src->time(), at);
    EXPECT_TRUE(src->isPlaying()) << "a paused listener leaves the sources playing";
    e.audio().setPause(false);
    // 25 frames on top of the 10 before the pause make 0.583 s; the 120 paused ones do not count.
    e.runFrames(25);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, TimeScaleDoesNotSlowSound) {
    e.time().setTimeScale(0);
    src->Play();
    e.runFrames(32);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, StopAndPlayAgainStartFromTheBeginning) {
    src->Play();
    e.runFrames(10);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
    src->Play();
    e.runFrames(5);
    EXPECT_NEAR(src->time(), 5 / 60.0f, 1e-4);
    EXPECT_EQ(src->playCount(), 2);
}

TEST_F(AudioTest, PauseAndUnPauseOfOneSource) {
    src->Play();
    e.runFrames(6);
    src->Pause();
    // Unlike the global pause, pausing one source makes isPlaying false, while the position is
    // kept.
    EXPECT_FALSE(src->isPlaying());
    float at = src->time();
    e.runFrames(60);
    EXPECT_EQ(src->time(), at);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsPlayBesideTheClip) {
    src->PlayOneShot(beep);
    EXPECT_TRUE(src->isPlaying());
    // 7 frames are 0.117 s, just past the 0.1 s beep.
    e.runFrames(7);
    EXPECT_FALSE(src->isPlaying());
    src->PlayOneShot(nullptr);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->playCount(), 1);
}

TEST_F(AudioTest, InactiveSourceCannotPlayAndDeactivationStopsIt) {
    src->Play();
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    src->PlayOneShot(beep);
    EXPECT_FALSE(src->isPlaying());
    // Playback does not resume on reactivation, and the two requests made while inactive are not
    // held back for it.
    go->SetActive(true);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, SourceWithoutAClipPlaysNothing) {
    src->clip = nullptr;
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->playCount(), 0);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheSourceBecomesActive) {
    auto* other = e.CreateGameObject("Music");
    // Deactivated first, so that the clip and playOnAwake are already set when the source becomes
    // active.
    other->SetActive(false);
    auto* music = other->AddComponent<engine::AudioSource>();
    music->clip = horn;
    music->playOnAwake = true;
    EXPECT_FALSE(music->isPlaying());
    other->SetActive(true);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioTest, DestroyedSourceLeavesTheMixer) {
    src->Play();
    e.Destroy(go);
    e.runFrames(40);  // advancing a freed source would be caught by the sanitizers
    SUCCEED();
}

}  // namespace audiotest
