/*
 * Checks how long a toast stays up, which toast counts as the current one, and what the timeline
 * keeps of them. Both tests turn recording on first, show toasts, move time on with runFor and
 * read current(), then compare the recorded events with the texts shown.
 */
#include "platform/toast/toast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> toastNotes(engine::Engine& e) {
    std::vector<std::string> out;
    for (const auto& ev : e.timeline().events())
        if (ev.kind == engine::TimelineEvent::Kind::Toast) out.push_back(ev.text);
    return out;
}

TEST(Toast, ShowsAtTheBottomForTwoSecondsOfRealTimeEvenWhilePausedAndIsNoted) {
    engine::Engine e;
    e.timeline().setRecording(true);
    e.runFrames(1);
    e.time().setTimeScale(0);
    toast::show(e, "Not Enough Cash");
    auto& service = e.service<toast::ToastService>();
    ASSERT_TRUE(service.current().has_value());
    EXPECT_EQ(service.current()->text, "Not Enough Cash");
    EXPECT_EQ(service.current()->position, toast::Position::Bottom);
    // 1.95 s and then 0.1 s more bracket the two seconds, with the time scale at zero throughout.
    e.runFor(1.95);
    EXPECT_TRUE(service.current().has_value());
    e.runFor(0.1);
    EXPECT_FALSE(service.current().has_value());
    EXPECT_EQ(toastNotes(e), std::vector<std::string>{"Not Enough Cash"});
    EXPECT_EQ(engine::kindName(engine::TimelineEvent::Kind::Toast), "toast");
}

TEST(Toast, ANewerToastReplacesTheOneShownAndEmptyTextShowsNothing) {
    engine::Engine e;
    e.timeline().setRecording(true);
    auto& service = e.service<toast::ToastService>();
    service.Show("Spoiler Purchased");
    e.runFor(1.5);
    service.Show("Not Enough Cash", toast::Position::Top, 1.0f);
    // The empty text must neither clear the toast on show nor add to the count or the notes.
    service.Show("");
    EXPECT_EQ(service.current()->text, "Not Enough Cash");
    EXPECT_EQ(service.current()->position, toast::Position::Top);
    e.runFor(1.05);
    EXPECT_FALSE(service.current().has_value());
    EXPECT_EQ(service.shownCount(), 2u);
    EXPECT_EQ(toastNotes(e), (std::vector<std::string>{"Spoiler Purchased", "Not Enough Cash"}));
}

}  // namespace
