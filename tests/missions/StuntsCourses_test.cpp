// The shipped stunts courses, driven as a player would: every numbered course
// of "Gameplay_Stunts" can be finished with the stand-in vehicles.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "flow/StuntsEventsManager.h"
#include "missions/ParkourMission.h"
#include "missions/StuntsManager_New.h"
#include "missions/missions_test_world.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene.h"

namespace carsim {
namespace {

using missionstest::shippedData;

// Both are indices written to the prefs, counted from 0.
struct Drive {
    int course;
    int car;
};

class StuntsCourseDrive : public ::testing::TestWithParam<Drive> {};

TEST_P(StuntsCourseDrive, FlatOutFromTheStartReachesTheFinish) {
    engine::Engine e(shippedData());
    // These must be set before the scene loads, because it picks its course and car while
    // starting. Unlocked is set to the course being driven, so that finishing it is what opens the
    // next: course 3 must leave 4.
    e.prefs().SetInt(keys::SelectedStuntMission, GetParam().course);
    e.prefs().SetInt(keys::UnlockedStuntsMissions, GetParam().course);
    e.prefs().SetInt(keys::SelectedCar, GetParam().car);
    ASSERT_TRUE(e.scenes().loadNow("Gameplay_Stunts"));
    e.runFrames(1);
    StuntsManager_New* stunts = StuntsManager_New::instance.get();
    ASSERT_NE(stunts, nullptr);
    ASSERT_NE(stunts->CurrentVehicle.get(), nullptr);
    // Setting this variable prints the car's path every 15 frames, which shows where a failing
    // course loses it.
    const bool trace = std::getenv("CARSIM_TRACE_COURSES") != nullptr;
    // Full throttle is queued once and no steering is given, so every course must be passable in a
    // straight run.
    e.input().queueAxis("Vertical", 1);
    // At most 2400 frames, 40 s at 60 frames a second; either end screen stops the drive early.
    for (int f = 0; f < 60 * 40 && !stunts->CompleteScreen->activeSelf() && !stunts->FailedScreen->activeSelf(); ++f) {
        e.runFrames(1);
        if (trace && f % 15 == 0) {
            engine::Vec3 p = stunts->CurrentVehicle->transform().position();
            std::printf("t=%5.2f x=%6.2f y=%6.2f z=%7.2f\n", e.time().time(), p.x, p.y, p.z);
        }
    }
    ParkourMission* course = ParkourMission::instance.get();
    ASSERT_NE(course, nullptr);
    // Through every checkpoint, not over them.
    EXPECT_EQ(course->CurrentCheckpoint, static_cast<int>(course->CheckPoints.size()));
    EXPECT_FALSE(stunts->FailedScreen->activeSelf());
    EXPECT_TRUE(stunts->CompleteScreen->activeSelf());
    EXPECT_EQ(e.prefs().GetInt(keys::UnlockedStuntsMissions), GetParam().course + 1);
    // The total starts unset, so this is the reward for one finish and would also reveal a second
    // payment.
    EXPECT_EQ(e.prefs().GetInt(keys::TotalCash), 1000);
}

INSTANTIATE_TEST_SUITE_P(Shipped, StuntsCourseDrive,
                         ::testing::Values(Drive{0, 0}, Drive{1, 0}, Drive{2, 0}, Drive{3, 0}, Drive{4, 0},
                                           Drive{5, 0}, Drive{6, 0}, Drive{7, 0}, Drive{8, 0}, Drive{9, 0}),
                         [](const auto& info) {
                             // Gives names such as "Course3_Car0"; gtest needs each to be unique
                             // and free of spaces and punctuation.
                             return "Course" + std::to_string(info.param.course) + "_Car" +
                                    std::to_string(info.param.car);
                         });

// The menu's list offers exactly the scene's courses: a longer list would
// send the extra buttons to course 0, a shorter one hide courses from it.
TEST(StuntsCoursesData, TheMenuListOffersEveryCourseOfTheScene) {
    engine::Engine e(shippedData());
    ASSERT_TRUE(e.scenes().loadNow("Gameplay_Stunts"));
    e.runFrames(1);
    ASSERT_NE(StuntsManager_New::instance.get(), nullptr);
    // Copied as a number now, since loading the menu replaces the scene that this manager belongs
    // to.
    const size_t courses = StuntsManager_New::instance->Missions.size();
    EXPECT_GE(courses, 10u);
    ASSERT_TRUE(e.scenes().loadNow("MainMenu"));
    e.runFrames(1);
    std::vector<StuntsEventsManager*> lists;
    for (const auto& root : e.scenes().activeScene()->roots())
        for (auto* l : root->GetComponentsInChildren<StuntsEventsManager>(true)) lists.push_back(l);
    // One list exactly, so that front() below cannot be an arbitrary pick among several.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front()->missions.size(), courses);
}

}  // namespace
}  // namespace carsim
