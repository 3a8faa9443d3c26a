/*
 * Checks that an object carrying DontDestroy moves to the engine's persistent scene when it
 * starts, and so outlives later scene loads together with its child. Each scene is built in
 * memory, adopted and then run for a frame, because an object that has not started is not moved.
 */
#include "flow/DontDestroy.h"

#include <gtest/gtest.h>

#include "flow/flow_test_scenes.h"
#include "platform/engine/engine_test_support.h"

namespace {

TEST(DontDestroy, ItsObjectOutlivesEveryLaterSceneChange) {
    enginetest::ScratchData data;
    data.scene("Garage", flowtest::markerScene("Garage"));
    data.scene("MainMenu", flowtest::markerScene("MainMenu"));
    engine::Engine e(data.options());
    enginetest::SceneBuilder b(e, "Splash");
    engine::GameObject* kept = b.root(enginetest::object<carsim::DontDestroy>("Kept"));
    b.child(kept, enginetest::object<>("Child"));
    // A Ref reads null once its object is destroyed, so both objects can still be asked about
    // after a scene change.
    engine::Ref<engine::GameObject> keptRef = kept, other = b.root(enginetest::object<>("Other"));
    b.adopt();
    e.runFrames(1);  // its scene starts

    for (const char* next : {"Garage", "MainMenu"}) {
        ASSERT_TRUE(e.scenes().LoadScene(next));
        e.runFrames(1);
        ASSERT_EQ(e.scenes().activeScene()->name(), next);
        ASSERT_NE(keptRef.get(), nullptr) << next;
        EXPECT_EQ(keptRef->scene(), &e.scenes().persistentScene());
        EXPECT_TRUE(keptRef->activeInHierarchy());
        EXPECT_NE(e.Find("Kept/Child"), nullptr);
    }
    EXPECT_EQ(other.get(), nullptr);
}

TEST(DontDestroy, NothingHappensBeforeItsSceneStarts) {
    engine::Engine e;
    enginetest::SceneBuilder b(e, "Splash");
    // Created inactive, so it does not start and two frames leave it where it was.
    engine::Ref<engine::GameObject> kept = b.root(enginetest::object<carsim::DontDestroy>("Kept", false));
    b.adopt();
    e.runFrames(2);
    EXPECT_EQ(kept->scene(), e.scenes().activeScene());
}

}  // namespace
