// Programmer errors stop the debug and sanitizer builds with a message that
// says what went wrong; release builds compile the checks out.
#include "platform/engine/asserts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace assertstest {

// One operation takes an int and one takes nothing, so both kinds of argument mismatch can be
// provoked.
class AsTarget : public engine::Behaviour {
    CARSIM_COMPONENT(AsTarget, engine::Behaviour)

public:
    static void declare(engine::Class<AsTarget>& c) {
        c.op("SetCount", &AsTarget::SetCount).op("Reset", &AsTarget::Reset);
    }
    int count = 0;
    void SetCount(int n) { count = n; }
    void Reset() { count = 0; }
};
CARSIM_REGISTER(AsTarget)

class Asserts : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test bodies from running, where each EXPECT_DEATH would fail
        // because nothing aborts.
        if (!engine::kAssertsEnabled) GTEST_SKIP() << "asserts are compiled out of this build";
        // The threadsafe style re-runs the test binary for each death statement instead of
        // carrying on in a bare fork, which matters once threads exist.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(Asserts, DereferencingANullRef) {
    engine::Ref<engine::GameObject> none;
    EXPECT_DEATH((void)none->name, "programmer error: dereferencing a null Ref");
}

TEST_F(Asserts, DereferencingARefWhoseObjectWasDestroyed) {
    engine::Engine e;
    enginetest::SceneBuilder b(e);
    engine::Ref<engine::GameObject> car = b.root(std::make_unique<engine::GameObject>("Car"));
    b.adopt();
    e.Destroy(car.get());
    // Destroy has taken effect once this frame has run. The Ref then reads as null, yet its
    // message still differs from that of a Ref that was never set.
    e.frame();
    ASSERT_EQ(car.get(), nullptr);
    EXPECT_DEATH((void)(*car).name, "programmer error: dereferencing a Ref whose object was destroyed");
}

TEST_F(Asserts, CallingAnOperationWithAnArgumentOfTheWrongKind) {
    engine::Engine e;
    auto go = std::make_unique<engine::GameObject>("T");
    auto* t = go->AddComponent<AsTarget>();
    const engine::ClassInfo& cls = AsTarget::staticClass();
    // The matching call goes first and runs in this process, so its effect can be read back; the
    // mismatched ones die in a child process and leave t unchanged.
    cls.op("SetCount")->call(*t, engine::OpArg{7});
    EXPECT_EQ(t->count, 7);
    EXPECT_DEATH(cls.op("SetCount")->call(*t, engine::OpArg{std::string("7")}),
                 "operation AsTarget.SetCount takes int, called with a string");
    EXPECT_DEATH(cls.op("Reset")->call(*t, engine::OpArg{true}),
                 "operation AsTarget.Reset takes no argument, called with a bool");
}

TEST_F(Asserts, RegisteringAClassTwice) {
    // CARSIM_REGISTER above already took this name, so a second class info under it must abort.
    EXPECT_DEATH(engine::newClassInfo("AsTarget", &engine::Behaviour::staticClass()),
                 "class 'AsTarget' registered twice");
}

}  // namespace assertstest
