// Data assets: records of a declared struct read from assets.json, found by
// name and type; every problem in the file is reported where it is.
#include "platform/engine/data_asset.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/engine_test_support.h"

namespace datatest {

// The declare function ties each JSON key to a member, here a string, an integer, a sprite given
// by name and a list. The order of the members also matters to the brace initialiser in the last
// test.
struct BuildInfo {
    static constexpr const char* kStructName = "BuildInfo";
    static void declare(engine::StructBuilder<BuildInfo>& s) {
        s.field("alias", &BuildInfo::alias).field("level", &BuildInfo::level).field("icon", &BuildInfo::icon)
            .field("tags", &BuildInfo::tags);
    }
    std::string alias = "none";
    int level = 1;
    engine::Sprite* icon = nullptr;
    std::vector<std::string> tags;
};
CARSIM_DATA_ASSET(BuildInfo)

struct Other {
    static constexpr const char* kStructName = "DataTestOther";
    static void declare(engine::StructBuilder<Other>& s) { s.field("target", &Other::target); }
    engine::Ref<engine::GameObject> target;
};
// A type whose one field refers to a scene object, which the loader must reject in a data asset.
CARSIM_DATA_ASSET(Other)

namespace {

// Loads the text as assets.json and returns the errors. The scratch directory is removed on
// return, so what a test reads afterwards comes from the library alone.
std::vector<std::string> load(engine::AssetLibrary& a, const std::string& json) {
    enginetest::ScratchData dir;
    dir.write("assets.json", json);
    std::vector<std::string> errors;
    a.load(dir.dir() / "assets.json", errors);
    // Cuts at the first colon and space only, so "PATH: data.Unknown: unknown data asset type"
    // becomes "data.Unknown: unknown data asset type" and keeps its own colon.
    for (auto& e : errors) e = e.substr(e.find(": ") + 2);  // drop the scratch file's path
    return errors;
}

TEST(DataAssets, AreReadByTypeAndFoundByNameAndType) {
    engine::AssetLibrary a;
    auto errors = load(a, R"({"sprites": ["Spr_Icon"], "data": {
        "Build": {"type": "BuildInfo", "alias": "studio", "icon": "Spr_Icon", "tags": ["a", "b"]},
        "Plain": {"type": "BuildInfo"}}})");
    // The call to front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const BuildInfo* b = engine::dataAsset<BuildInfo>(a, "Build");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->alias, "studio");
    EXPECT_EQ(b->level, 1);  // absent fields keep the struct's defaults
    // Pointers are compared: the name in the record must resolve to the library's own sprite.
    EXPECT_EQ(b->icon, a.sprite("Spr_Icon"));
    EXPECT_EQ(b->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(engine::dataAsset<BuildInfo>(a, "Plain")->alias, "none");
    EXPECT_EQ(engine::dataAsset<BuildInfo>(a, "Missing"), nullptr);
    EXPECT_EQ(engine::dataAsset<Other>(a, "Build"), nullptr) << "another type under that name";
}

TEST(DataAssets, EveryProblemIsReportedWithTheRecordAndField) {
    engine::AssetLibrary a;
    // Five records give eight errors. BadField alone gives four, since reading goes on after a bad
    // field, and the undeclared extra is reported before icon because it comes first in the file.
    auto errors = load(a, R"({"data": {
        "NoType": {"alias": "x"},
        "NotAnObject": 5,
        "Unknown": {"type": "Spaceship"},
        "BadField": {"type": "BuildInfo", "alias": 7, "level": "high", "extra": 1, "icon": "Spr_Nope"},
        "Refers": {"type": "DataTestOther", "target": "Canvas/Panel"}}})");
    // In the file's order.
    std::vector<std::string> want = {
        "data.NoType: expected {\"type\": \"<data asset type>\", <fields>...}",
        "data.NotAnObject: expected {\"type\": \"<data asset type>\", <fields>...}",
        "data.Unknown: unknown data asset type 'Spaceship'",
        "data.BadField.alias: expected a string",
        "data.BadField.level: expected an integer",
        "data.BadField: unknown field 'extra' of BuildInfo",
        "data.BadField.icon: unknown Sprite 'Spr_Nope'",
        "data.Refers.target: a data asset cannot refer to scene objects",
    };

    // The sizes must match before the loop indexes both lists. Only the start of each message is
    // compared, so a message may end in further detail.
    ASSERT_EQ(errors.size(), want.size()) << testing::PrintToString(errors);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(errors[i].substr(0, want[i].size()), want[i]) << errors[i];
}

TEST(DataAssets, ARecordMadeInCodeReplacesOneOfTheSameNameAndTheOldOneStaysReadable) {
    engine::AssetLibrary a;
    load(a, R"({"data": {"Build": {"type": "BuildInfo", "alias": "from file"}}})");
    const BuildInfo* old = engine::dataAsset<BuildInfo>(a, "Build");
    // The pointer in old was fetched before this call, so the record it points to has to outlive
    // being replaced.
    engine::addDataAsset(a, "Build", BuildInfo{"from code", 3, nullptr, {}});
    EXPECT_EQ(engine::dataAsset<BuildInfo>(a, "Build")->alias, "from code");
    EXPECT_EQ(old->alias, "from file");
}

}  // namespace
}  // namespace datatest
