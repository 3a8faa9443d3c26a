// The `save texture` step and the --save-texture option: a texture's pixels
// written as a PNG where the run's texture directory says.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli.h"
#include "app/commands.h"
#include "app/runner.h"
#include "app/scenario.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine_test_support.h"
#include "platform/engine/scene_loader.h"
#include "platform/engine/texture_io.h"

namespace carsim::app {
namespace {

using engine::Color;

// The message has no "s.txt:1:" in front, because a ParseError keeps the line number in a field of
// its own.
struct BadLine {
    const char* line;
    const char* message;
};

class SaveTextureParse : public testing::TestWithParam<BadLine> {};

// There is no engine or scene here, so the refusals come from the text and the declared fields
// alone. That is why a path like Car/Body is not itself questioned.
TEST_P(SaveTextureParse, IsRefusedBeforeAnythingRuns) {
    std::vector<ParseError> errors;
    parseScenario(GetParam().line, "s.txt", errors);
    // Guards errors[0] and also pins that one bad line is reported once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, GetParam().message);
}

// The rows have no names, so the tests are numbered by position and a row added in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Scenario, SaveTextureParse,
    testing::Values(
        BadLine{"save", "expected: save texture PATH FILE.png"},
        BadLine{"save picture Car/Body a.png", "expected: save texture PATH FILE.png"},
        BadLine{"save texture Car/Body", "expected: save texture PATH FILE.png"},
        BadLine{"save texture Car/Body a.jpg", "'a.jpg' must end in .png"},
        BadLine{"save texture Car/Body ../a.png",
                "'../a.png' must be a relative file name without '..' (it is written in the texture directory)"},
        BadLine{"save texture Car/Body /tmp/a.png",
                "'/tmp/a.png' must be a relative file name without '..' (it is written in the texture directory)"},
        BadLine{"save texture Renderer.nothing a.png",
                "unknown field 'nothing' of Renderer (fields: enabled, sharedMaterial, mesh, meshCenter, meshSize)"},
        BadLine{"save texture Camera.fieldOfView a.png",
                "Camera.fieldOfView is of type float, neither a texture nor a reference to an object"}));

// Body shows a texture through its material, and Bare has no Renderer for the failing case.
// "brush" is an array with one element, so brush[1] is just past its end; "Brush" is a different
// field that refers to an object.
constexpr const char* kScene = R"({"objects": [
  {"name": "Car", "children": [{"name": "Body", "components": [{"type": "Renderer", "sharedMaterial": "Mat"}]}]},
  {"name": "Bare"},
  {"name": "Brush", "components": [{"type": "BrushPaint", "texture": "BodyTex", "brush": ["BodyTex"], "Brush": "Brush/Tip"}],
   "children": [{"name": "Tip", "components": [{"type": "Projector"}]}]}
]})";

struct SaveTextureRun : ::testing::Test {
    enginetest::ScratchData dir;
    engine::Engine e;
    // Points into the engine's assets and isn't owned here. Tests compare files with it and may
    // change it.
    engine::Texture* body = nullptr;

    void SetUp() override {
        body = &e.assets().addTexture("BodyTex", 4, 2, {0, 0.5f, 1, 1});
        // One pixel differs from the rest, so an image written upside down would not compare
        // equal.
        body->SetPixel(0, 1, {1, 0, 0, 1});
        // The texture and material are added before the parse because the scene JSON refers to
        // them by name.
        e.assets().addMaterial("Mat").SetTexture("_MainTex", body);
        std::vector<std::string> errors;
        auto scene = engine::SceneLoader(e).parse("Garage", kScene, "test.json", errors);
        // A fatal failure in SetUp keeps the test body from running without a scene.
        ASSERT_TRUE(errors.empty()) << errors.front();
        e.scenes().adoptNow(std::move(scene));
    }
    RunOutcome run(const std::string& text) {
        std::vector<ParseError> errors;
        Script s = parseScenario(text, "s.txt", errors);
        EXPECT_TRUE(errors.empty()) << errors.front().message;
        ScenarioRunner runner(e);
        // The fixture doesn't create "out" itself, and files are still expected to land there.
        runner.setTextureDir(dir.dir() / "out");
        return runner.run(s, {RunStart::Mode::Current, ""});
    }
    engine::Texture read(const std::string& file) {
        engine::Texture t;
        std::string why;
        // A failed read is only recorded, so the caller still gets a texture back.
        EXPECT_TRUE(engine::ReadImage(dir.dir() / "out" / file, t, why)) << why;
        return t;
    }
};

TEST_F(SaveTextureRun, WritesWhatTheRendererShowsIntoTheTextureDirectory) {
    RunOutcome r = run("save texture Car/Body body.png\nsave texture \"Car/Body\" sub/body.png\n");
    ASSERT_EQ(r.status, RunOutcome::Status::Failed) << "a subdirectory that does not exist is not made";
    // Only the beginning is compared, since the rest of the message is not fixed by this test.
    EXPECT_EQ(r.message.rfind("s.txt:2: expected to write sub/body.png, got: cannot write", 0), 0u) << r.message;
    // The first save had finished before the second step failed, so its file is there to read.
    EXPECT_EQ(read("body.png").pixels, body->pixels);
}

TEST_F(SaveTextureRun, ATextureFieldIsWrittenToo) {
    ASSERT_EQ(run("save texture BrushPaint.texture t.png\n").status, RunOutcome::Status::Passed);
    EXPECT_EQ(read("t.png").pixels, body->pixels);
    RunOutcome r = run("save texture BrushPaint.brush[1] s.png\n");
    EXPECT_EQ(r.message, "s.txt:1: expected a texture at BrushPaint.brush[1], got BrushPaint.brush has 1 elements");
}

TEST_F(SaveTextureRun, AnObjectWithoutATextureFailsTheRun) {
    RunOutcome r = run("save texture Bare b.png\n");
    EXPECT_EQ(r.status, RunOutcome::Status::Failed);
    EXPECT_EQ(r.message, "s.txt:1: expected Bare to show a texture, got no Renderer");
    r = run("save texture Nope b.png\n");
    EXPECT_EQ(r.message, "s.txt:1: expected an object with a texture at Nope, got no object at 'Nope' in Garage");
    // Changes the shared texture for good, so this case has to come last in the test.
    body->pixels.clear();
    r = run("save texture Car/Body b.png\n");
    EXPECT_EQ(r.message, "s.txt:1: expected to write b.png, got: texture 'BodyTex' has no pixels");
}

// carsim run --save-texture PATH FILE.png writes the texture once the script
// has passed, into the --textures directory.
TEST(SaveTextureOption, WritesAfterTheScriptAndRefusesAPathOutsideTheDirectory) {
    enginetest::ScratchData dir;
    dir.write("s.txt", "start Garage\nframes 2\n");
    // Runs the whole command line in this process and returns its exit code; err is overwritten by
    // each call.
    auto cli = [&](std::vector<std::string> extra, std::string& err) {
        std::vector<std::string> args = {"--prefs", ":memory:", "--data", CARSIM_SOURCE_DATA_DIR, "--textures",
                                         (dir.dir() / "out").string(), "run", "--script", (dir.dir() / "s.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, e;
        const int code = runCli(args, out, e);
        err = e.str();
        return code;
    };
    std::string err;
    ASSERT_EQ(cli({"--save-texture", "PlayerVehicle_Settings.Body", "end.png"}, err), 0) << err;
    engine::Texture t;
    std::string why;
    ASSERT_TRUE(engine::ReadImage(dir.dir() / "out" / "end.png", t, why)) << why;
    // The texture comes from the real data directory, so its pixels aren't known here and only a
    // non-empty size is checked.
    EXPECT_GT(t.width, 0);

    // Bad arguments end with exit code 2, the same code as a run that could not start.
    EXPECT_EQ(cli({"--save-texture", "PlayerVehicle_Settings.Body", "../end.png"}, err), 2);
    EXPECT_NE(err.find("--save-texture: '../end.png' must be a relative file name"), std::string::npos) << err;
    EXPECT_EQ(cli({"--save-texture", "PlayerVehicle_Settings.Body"}, err), 2) << "it takes a path and a file";
}

}  // namespace
}  // namespace carsim::app
