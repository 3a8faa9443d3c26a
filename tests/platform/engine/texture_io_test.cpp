/*
 * Writes a tiny texture to PNG, reads it back and checks that rows, colours and alpha survive,
 * that failed reads and writes explain themselves, and that the asset library accepts only image
 * files inside its data directory. The texture is built the same way each time and has a different
 * colour in two opposite corners. The first test also decodes the file with stb_image directly, so
 * the file is judged apart from the engine's own reader.
 */
#include "platform/engine/texture_io.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/assets.h"
#include "platform/engine/engine_test_support.h"

namespace {

using engine::Color;
using engine::Texture;

// Three wide and two high, with opposite corners marked differently, so a swapped axis, a flipped
// row order or exchanged colour channels all show up. Row 0 is the bottom row.
Texture corners() {
    Texture t;
    t.name = "Corners";
    t.resize(3, 2, Color::black());
    t.SetPixel(0, 0, {1, 0, 0, 1});       // bottom left: red
    t.SetPixel(2, 1, {0, 0, 1, 0.5f});    // top right: half-clear blue
    return t;
}

TEST(TexturePng, WritesTopRowFirstAndReadsBackTheSamePixels) {
    enginetest::ScratchData dir;
    const Texture t = corners();
    std::string why;
    ASSERT_TRUE(engine::WritePng(t, dir.dir() / "c.png", why)) << why;

    int w = 0, h = 0, n = 0;
    // The last argument asks for four bytes per pixel whatever the file holds, which the index
    // sums below depend on. A mistake in row order made by both the engine's writer and its reader
    // would cancel out in a round trip, but not here.
    unsigned char* raw = stbi_load((dir.dir() / "c.png").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The file's first row is the texture's top row.
    EXPECT_EQ(raw[2 * 4 + 2], 255);
    EXPECT_EQ(raw[2 * 4 + 3], 128);
    EXPECT_EQ(raw[3 * 4 + 0], 255);
    stbi_image_free(raw);

    Texture back;
    ASSERT_TRUE(engine::ReadImage(dir.dir() / "c.png", back, why)) << why;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    // Covers the rows as well as the values: writing turns the picture over for the file, and
    // reading has to turn it back.
    EXPECT_EQ(back.pixels, t.pixels);
}

TEST(TexturePng, FailuresSayWhyAndLeaveTheTextureAlone) {
    enginetest::ScratchData dir;
    dir.write("not.png", "plain text");
    std::string why;
    Texture empty;
    empty.name = "Empty";
    EXPECT_FALSE(engine::WritePng(empty, dir.dir() / "e.png", why));
    EXPECT_EQ(why, "texture 'Empty' has no pixels");
    // WritePng does not create missing directories. The texture itself is valid here, so the error
    // is about the path.
    EXPECT_FALSE(engine::WritePng(corners(), dir.dir() / "no-such-dir" / "c.png", why));
    EXPECT_NE(why.find("cannot write"), std::string::npos);

    Texture keep = corners();
    // A copy taken beforehand. Reading into a texture that already has pixels shows that a failed
    // read leaves them alone, both for a file that is not an image and for one that is absent.
    const auto before = keep.pixels;
    EXPECT_FALSE(engine::ReadImage(dir.dir() / "not.png", keep, why));
    EXPECT_NE(why.find("is not an image file"), std::string::npos);
    EXPECT_FALSE(engine::ReadImage(dir.dir() / "missing.png", keep, why));
    EXPECT_NE(why.find("cannot read"), std::string::npos);
    EXPECT_EQ(keep.pixels, before);
    EXPECT_EQ(keep.width, 3);
}

TEST(TexturePng, AssetsDrawTexturesFromImageFilesInsideTheDataDirectory) {
    enginetest::ScratchData dir;
    std::filesystem::create_directories(dir.dir() / "textures");
    std::string why;
    ASSERT_TRUE(engine::WritePng(corners(), dir.dir() / "textures" / "c.png", why));
    // One good entry and four that fail in different ways: a proper path without a file, a path
    // that climbs out of the directory, an absolute path, and a number where a name belongs. The
    // good one must load in spite of the others.
    dir.write("assets.json", R"({"textures": {
        "Drawn": {"file": "textures/c.png"},
        "Missing": {"file": "textures/none.png"},
        "Outside": {"file": "../c.png"},
        "Absolute": {"file": "/etc/hostname"},
        "NotAName": {"file": 3}}})");
    engine::AssetLibrary lib;
    std::vector<std::string> errors;
    lib.load(dir.dir() / "assets.json", errors);
    ASSERT_NE(lib.texture("Drawn"), nullptr);
    EXPECT_EQ(lib.texture("Drawn")->pixels, corners().pixels);
    // Exactly one error for each bad entry. The checks after it search the whole list, so they do
    // not depend on the order in which entries are read.
    ASSERT_EQ(errors.size(), 4u);
    auto reported = [&](const std::string& part) {
        for (const auto& err : errors)
            if (err.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("textures.Missing.file: cannot read"));
    EXPECT_TRUE(reported("textures.Outside.file: '../c.png' must be a relative path inside the data directory"));
    EXPECT_TRUE(reported("textures.Absolute.file: '/etc/hostname' must be a relative path inside the data directory"));
    EXPECT_TRUE(reported("textures.NotAName.file: expected a file name"));
    // A texture whose file failed keeps its declared fill, so scenes still load.
    ASSERT_NE(lib.texture("Missing"), nullptr);
    // The entry gives no size, so the texture is 4 wide.
    EXPECT_EQ(lib.texture("Missing")->width, 4);
}

}  // namespace
