/*
 * Stamps stickers onto box-shaped bodies from a projector's pose and reads the painted texels
 * back. Most tests share a fixture holding one body, a plain texture and a half-red sticker. The
 * first visible stamp puts a canvas in place of the material's texture, and later stamps go into
 * that canvas until SaveState keeps it; the next stamp then moves to a copy, and Restore brings
 * the saved texture back. Because the texture in use can change with any stamp, tests that compare
 * before and after must hold on to the earlier pointer or pixels. The last tests call the stamping
 * and unwrapping functions directly, without an engine.
 */
#include "platform/decal/decal_painter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/decal/decal_surface.h"
#include "platform/decal/stamp.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/timeline.h"
#include "platform/engine/ui/widgets.h"
#include "platform/engine/engine_test_support.h"

namespace {

using decal::DecalOptions;
using decal::DecalPainter;
using decal::DecalSurface;
using decal::Face;
using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Texture;
using engine::Vec3;

// A 2 × 1 × 4 body at the origin wrapped by a 96 × 64 texture (tiles of
// 32 × 32), grey, with a camera-like projector 5 units to its right (+x)
// looking at it.
struct Body : ::testing::Test {
    engine::Engine e;
    GameObject* body = nullptr;
    engine::Renderer* renderer = nullptr;
    Texture* clean = nullptr;
    Texture* sticker = nullptr;
    // Bound while the fixture is constructed, so the engine member has to stay declared above it.
    DecalPainter& painter = e.service<DecalPainter>();

    void SetUp() override {
        enginetest::SceneBuilder b(e, "Garage");
        body = b.root(enginetest::object<engine::Renderer, DecalSurface>("Body"));
        auto* s = body->GetComponent<DecalSurface>();
        s->size = {2, 1, 4};
        s->resolution = 96;
        clean = &e.assets().addTexture("Clean", 8, 8, {0.5f, 0.5f, 0.5f, 1});
        auto& mat = e.assets().addMaterial("BodyMat");
        mat.SetTexture("_MainTex", clean);
        renderer = body->GetComponent<engine::Renderer>();
        renderer->sharedMaterial = &mat;
        // Left half red, right half clear: shows where the sticker's x axis went.
        sticker = &e.assets().addTexture("Half", 16, 16, Color::clear());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) sticker->SetPixel(x, y, {1, 0, 0, 1});
        b.adopt();
    }

    // Looks the texture up on every call, so the result follows the material when a stamp, a clear
    // or a restore swaps it.
    Texture* shown() const { return renderer->material()->mainTexture(); }
    // The projector 5 units out on +x, looking back at the body's right side.
    Vec3 rightEye() const { return {5, 0, 0}; }
    // With no turn the projector faces +z; a yaw of -90 degrees turns it to -x, towards the body.
    Quat lookingLeft() const { return Quat::euler({0, -90, 0}); }

    // Texel of face `f` at tile coordinates (s, t).
    Color at(Face f, float s, float t) const {
        const auto tile = decal::tileOf(f, shown()->width, shown()->height);
        return shown()->GetPixel(tile.x0 + static_cast<int>(s * static_cast<float>(tile.width())),
                                 tile.y0 + static_cast<int>(t * static_cast<float>(tile.height())));
    }
};

// Pixels are stored as bytes, so 0.5 cannot be held exactly. The default tolerance of 0.02 is
// about five steps of 255, enough for rounding but far less than the gap between the colours
// compared here.
bool near(Color a, Color b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
           std::fabs(a.a - b.a) <= tol;
}

const Color kGrey{0.5f, 0.5f, 0.5f, 1}, kRed{1, 0, 0, 1};

TEST_F(Body, AStampPaintsWhereTheProjectorMeetsTheBodyAndNowhereElse) {
    DecalOptions o;
    o.size = 1;
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
    ASSERT_NE(shown(), clean);
    EXPECT_EQ(shown()->width, 96);
    // The right side (+x face) spans z -2..2 (s 0..1) and y -0.5..0.5. The
    // stamp is 1 across around z = 0: s 0.375..0.625. Seen from +x the
    // sticker's left (red) half is towards -z, the face's -u.
    EXPECT_TRUE(near(at(Face::PosX, 0.42f, 0.5f), kRed));
    EXPECT_TRUE(near(at(Face::PosX, 0.58f, 0.5f), kGrey));  // the clear half leaves the paint
    EXPECT_TRUE(near(at(Face::PosX, 0.8f, 0.5f), kGrey));   // beyond the stamp
    EXPECT_TRUE(near(at(Face::NegX, 0.5f, 0.5f), kGrey));   // the far side takes nothing
    EXPECT_TRUE(near(at(Face::PosY, 0.5f, 0.5f), kGrey));
    EXPECT_TRUE(near(clean->GetPixel(4, 4), kGrey)) << "the clean texture is never painted";
}

TEST_F(Body, PositionMovesTheStamp) {
    // Moved 1 unit forward (+z): the red half moves by a quarter of the face.
    DecalOptions o;
    // Centred on z = 1, the stamp spans z 0.5..1.5, which is s 0.625..0.875, and its red half ends
    // at 0.75. So 0.68 is red, while 0.42, red in the test above, is left alone.
    o.size = 1;
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye() + Vec3{0, 0, 1}, lookingLeft(), sticker, o));
    EXPECT_TRUE(near(at(Face::PosX, 0.68f, 0.5f), kRed));
    EXPECT_TRUE(near(at(Face::PosX, 0.42f, 0.5f), kGrey));
}

TEST_F(Body, SizeScalesTheStamp) {
    DecalOptions o;
    o.size = 2;  // z -1..1: the red half now reaches down to s 0.25
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
    EXPECT_TRUE(near(at(Face::PosX, 0.3f, 0.3f), kRed));
    EXPECT_TRUE(near(at(Face::PosX, 0.2f, 0.5f), kGrey));
}

TEST_F(Body, AngleTurnsTheStampAboutTheProjectionAxis) {
    DecalOptions o;
    o.size = 1;
    o.angle = 90;  // the red half turns from -z to straight up or down
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
    // The stamp is as tall as the face, so t 0.8 and 0.2 fall in its upper and lower halves.
    // Exactly one must be red; the test leaves open which way a positive angle turns.
    const bool redUp = near(at(Face::PosX, 0.5f, 0.8f), kRed), redDown = near(at(Face::PosX, 0.5f, 0.2f), kRed);
    EXPECT_TRUE(redUp != redDown);
    EXPECT_TRUE(near(at(Face::PosX, 0.42f, 0.5f), at(Face::PosX, 0.58f, 0.5f))) << "no longer split along z";
}

TEST_F(Body, AlphaAndColourBlendTheStamp) {
    struct Case { float alpha; Color color; Color want; };
    // The stamp is mixed over grey 0.5. At opacity 0.5, red gives 0.5 × 1 + 0.5 × 0.5 = 0.75 and
    // green 0.5 × 0 + 0.5 × 0.5 = 0.25. In the last case the tint first lowers red to 0.5, so
    // mixing leaves it at 0.5 while green falls to 0.25.
    const Case cases[] = {
        {1.0f, Color::white(), kRed},
        {0.5f, Color::white(), {0.75f, 0.25f, 0.25f, 1}},
        {1.0f, {0.5f, 1, 1, 0.5f}, {0.5f, 0.25f, 0.25f, 1}},  // tint halves the red, its alpha halves the opacity
    };
    for (const auto& c : cases) {
        // Without going back to the clean texture, each case would blend over the stamp of the one
        // before.
        renderer->material()->SetTexture("_MainTex", clean);
        DecalOptions o;
        o.size = 1;
        o.alpha = c.alpha;
        o.color = c.color;
        ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
        EXPECT_TRUE(near(at(Face::PosX, 0.42f, 0.5f), c.want)) << "alpha " << c.alpha;
    }
}

TEST_F(Body, AnInvisibleStampOrAMissChangesNoTexture) {
    // The return value tells whether the projector met the body, not whether a texel changed: zero
    // alpha succeeds without a canvas, while a miss returns false.
    DecalOptions invisible;
    invisible.alpha = 0;
    EXPECT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, invisible));
    EXPECT_EQ(shown(), clean);
    // Looking the other way, away from the body.
    EXPECT_FALSE(painter.CreateDecal(*body, rightEye(), Quat::euler({0, 90, 0}), sticker));
    EXPECT_EQ(shown(), clean);
}

TEST_F(Body, ExtremeSizesPaintAtMostTheFacesTheyMeet) {
    DecalOptions o;
    o.size = 1e-6f;  // far below a texel: steps across the sticker are huge
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
    o.size = 1e6f;   // the whole side, and nothing behind it
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
    EXPECT_TRUE(near(at(Face::NegX, 0.5f, 0.5f), kGrey));
    // NaN needs its own case because every ordered comparison with it is false, so a plain test
    // for sizes of zero or less would let it through.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        o.size = bad;
        EXPECT_FALSE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker, o));
    }
}

TEST_F(Body, BadTargetsAndStickersAreLoggedAndPaintNothing) {
    // Each of these two objects lacks one thing a target needs: the first has a Renderer but no
    // DecalSurface, the second the reverse.
    GameObject* bare = e.CreateGameObject("Bare");
    bare->AddComponent<engine::Renderer>();
    GameObject* noRenderer = e.CreateGameObject("NoRenderer");
    noRenderer->AddComponent<DecalSurface>();
    Texture empty;
    empty.name = "Empty";
    struct Case { GameObject* target; const Texture* sticker; const char* line; };
    const Case cases[] = {
        {body, nullptr, "decal: Body: no sticker texture; nothing painted"},
        {body, &empty, "decal: Body: sticker 'Empty' has no pixels; nothing painted"},
        {bare, sticker, "decal: Bare: it has no DecalSurface; nothing painted"},
        {noRenderer, sticker, "decal: NoRenderer: it has no Renderer with a material; nothing painted"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(painter.CreateDecal(*c.target, rightEye(), lookingLeft(), c.sticker));
        ASSERT_FALSE(e.log().lines().empty());
        // Compares only the newest line, so each refusal has to log a message of its own, naming
        // the target.
        EXPECT_EQ(e.log().lines().back().text, c.line);
    }
    EXPECT_EQ(shown(), clean);
}

TEST_F(Body, StampsGoIntoOneCanvasUntilSavedAndASavedTextureNeverChanges) {
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker));
    Texture* first = shown();
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye() + Vec3{0, 0, 1}, lookingLeft(), sticker));
    EXPECT_EQ(shown(), first) << "later stamps paint into the same texture";

    // The container keeps a pointer to the canvas itself, not a copy. That is why the next stamp
    // must switch to another texture: painting on would alter the saved state.
    painter.SaveState(*body);
    auto* container = body->GetComponent<decal::DecalRestoreContainer>();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->textureByProperty.size(), 1u);
    EXPECT_EQ(container->textureByProperty[0].at("_MainTex"), first);
    // A copy of the bytes is needed, since comparing the texture with itself later would prove
    // nothing.
    const std::vector<uint8_t> saved = first->pixels;

    ASSERT_TRUE(painter.CreateDecal(*body, rightEye() + Vec3{0, 0, -1}, lookingLeft(), sticker));
    EXPECT_NE(shown(), first);
    EXPECT_EQ(first->pixels, saved);
    EXPECT_TRUE(near(at(Face::PosX, 0.68f, 0.5f), kRed)) << "the copy starts from what was shown";

    // Restore puts the saved texture back.
    ASSERT_TRUE(painter.Restore(*body));
    EXPECT_EQ(shown(), first);
}

TEST_F(Body, AfterAClearTheNextStampStartsFromWhatIsShown) {
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker));
    Texture* canvas = shown();
    // Setting the clean texture back does not discard the canvas. The next stamp returns to the
    // same Texture object, but refills it from what is shown, so the pointer matches while the
    // first stamp is gone.
    renderer->material()->SetTexture("_MainTex", clean);
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye() + Vec3{0, 0, 1}, lookingLeft(), sticker));
    EXPECT_EQ(shown(), canvas);
    EXPECT_TRUE(near(at(Face::PosX, 0.42f, 0.5f), kGrey)) << "the first stamp went with the clear";
    EXPECT_TRUE(near(at(Face::PosX, 0.68f, 0.5f), kRed));
}

TEST_F(Body, RestoreDataCarriesOverToAnotherBody) {
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker));
    painter.SaveState(*body);
    // Copies the map but not the textures it points to, so after the restore both bodies show the
    // same Texture object.
    const auto saved = body->GetComponent<decal::DecalRestoreContainer>()->textureByProperty;

    GameObject* other = e.Instantiate(*body);
    // The copy may or may not have brought a container along. What is ruled out is a Restore that
    // succeeds without one.
    EXPECT_FALSE(painter.Restore(*other) && other->GetComponent<decal::DecalRestoreContainer>() == nullptr);
    // Has to come before Restore, which takes its textures from the attached data.
    painter.AttachRestore(*other, saved);
    ASSERT_TRUE(painter.Restore(*other));
    auto* otherRenderer = other->GetComponent<engine::Renderer>();
    EXPECT_EQ(otherRenderer->material()->mainTexture(), saved[0].at("_MainTex"));
    // Painting the copy leaves the texture both show untouched.
    const std::vector<uint8_t> before = saved[0].at("_MainTex")->pixels;
    ASSERT_TRUE(painter.CreateDecal(*other, rightEye() + Vec3{0, 0, 1}, lookingLeft(), sticker));
    // The second body must get a canvas of its own, or its stamp would show on the first body as
    // well.
    EXPECT_NE(otherRenderer->material()->mainTexture(), saved[0].at("_MainTex"));
    EXPECT_EQ(saved[0].at("_MainTex")->pixels, before);
}

TEST_F(Body, TheBumpMapPropertyHoldsForTheNextDecalOnly) {
    // Applies to one CreateDecal call. The first stamp therefore leaves the main texture clean,
    // and the second, with no property set again, paints the main texture.
    painter.SetPaintProperty("_BumpMap");
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker));
    Texture* bump = renderer->material()->GetTexture("_BumpMap");
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(shown(), clean);
    const auto tile = decal::tileOf(Face::PosX, bump->width, bump->height);
    // The texel lies nine tenths along the tile, outside the centred stamp. A normal map stores
    // each component from -1..1 as 0..1, so (0.5, 0.5, 1) is the normal (0, 0, 1), pointing
    // straight out.
    EXPECT_TRUE(near(bump->GetPixel(tile.x0 + tile.width() * 9 / 10, tile.y0 + tile.height() / 2), {0.5f, 0.5f, 1, 1}))
        << "an unpainted bump map is flat";
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker));
    EXPECT_NE(shown(), clean);
}

TEST_F(Body, EachStampIsNotedOnTheTimeline) {
    // Recording is switched on before the stamp so that the stamp's event is there to be read.
    e.timeline().setRecording(true);
    ASSERT_TRUE(painter.CreateDecal(*body, rightEye(), lookingLeft(), sticker));
    ASSERT_FALSE(e.timeline().events().empty());
    EXPECT_EQ(e.timeline().events().back().text, "Body decal Half");
    EXPECT_EQ(painter.stampsLanded(), 1u);
}

// The demo's car drives along +x; a figure it hits splashes a red decal from
// just above the figure, looking back at the car and down by 30 degrees.
TEST(DemoSplash, ARedDecalFromAFigureAheadLandsOnTheCarsFront) {
    engine::Engine e;
    GameObject* car = e.CreateGameObject("Car");
    // The material is given no texture, so the one read back after the stamp must have been
    // supplied by the painter.
    car->AddComponent<engine::Renderer>()->sharedMaterial = &e.assets().addMaterial("CarMat");
    auto* surface = car->AddComponent<DecalSurface>();
    // The long side lies along x, so the front face is at x = 2.2, 0.8 units short of the figure
    // at x = 3.
    surface->size = {4.4f, 1.2f, 1.9f};
    surface->resolution = 192;
    Texture& splash = e.assets().addTexture("Splash", 8, 8, Color::white());
    DecalOptions o;
    o.color = {0.6f, 0, 0, 1};
    o.size = 1.5f;
    o.angle = 123;
    const Vec3 figure{3, 0, 0};
    // A yaw of 270 degrees faces -x and the pitch of 30 looks down. From (3, 1, 0) the ray drops
    // 0.8 × tan 30°, about 0.46, before the front and meets it near y = 0.54, just under the top
    // edge at 0.6.
    ASSERT_TRUE(e.service<DecalPainter>().CreateDecal(*car, figure + Vec3{0, 1, 0}, Quat::euler({30, 270, 0}), &splash, o));
    const Texture& t = *car->GetComponent<engine::Renderer>()->material()->mainTexture();
    // Counts a face's texels that match the splash colour; each near() result adds 0 or 1. The
    // sticker is plain white, so every texel it fully covers takes the tint as it is.
    auto reds = [&](Face f) {
        const auto tile = decal::tileOf(f, t.width, t.height);
        int n = 0;
        for (int y = tile.y0; y < tile.y1; ++y)
            for (int x = tile.x0; x < tile.x1; ++x) n += near(t.GetPixel(x, y), {0.6f, 0, 0, 1});
        return n;
    };
    EXPECT_GT(reds(Face::PosX), 100) << "the front";
    EXPECT_EQ(reds(Face::NegX), 0) << "the back";
    EXPECT_EQ(reds(Face::NegY), 0) << "the underside";
}

TEST(Stamp, AStickerAtTheTexturesOwnResolutionLandsTexelForTexelAndUnmirrored) {
    // The right side of a 1-unit cube is a 32 × 32 tile: 32 texels a unit.
    // An 8 × 8 sticker 0.25 across at the face's centre covers tile texels
    // 12..19 both ways, each texel centre on a sticker texel centre.
    Texture canvas;
    canvas.resize(96, 64, Color::black());
    Texture sticker;
    sticker.resize(8, 8);
    // Red rises with x and green with y, so all 64 texels differ and a flipped, turned or shifted
    // stamp fails the comparison below.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sticker.SetPixel(x, y, {x / 7.0f, y / 7.0f, 0.5f, 1});
    decal::Projection p;
    p.center = {0.5f, 0, 0};
    p.forward = {-1, 0, 0};
    p.right = {0, 0, 1};  // looking along -x, right is +z
    p.up = {0, 1, 0};
    // At 32 texels a unit, 0.25 is 8 texels, one for each sticker texel. This is why the colours
    // can be compared exactly, without a tolerance.
    p.size = 0.25f;
    p.depth = 0.125f;
    const size_t touched = decal::stampOntoBox(canvas, {{0, 0, 0}, {1, 1, 1}}, decal::Affine{}, sticker, p);
    // 8 × 8 texels and no more, so neither the tile's other texels nor another face was touched.
    EXPECT_EQ(touched, 64u);
    const auto tile = decal::tileOf(Face::PosX, 96, 64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(canvas.GetPixel(tile.x0 + 12 + x, tile.y0 + 12 + y), sticker.GetPixel(x, y)) << x << "," << y;
    // Columns 11 and 20 are the direct neighbours of the painted 12..19, so a stamp one texel too
    // wide shows here.
    EXPECT_EQ(canvas.GetPixel(tile.x0 + 11, tile.y0 + 12), Color::black());
    EXPECT_EQ(canvas.GetPixel(tile.x0 + 20, tile.y0 + 12), Color::black());
}

TEST(BoxUnwrap, TilesCoverTheTextureOnceAndPointsLieOnTheirFaces) {
    // One entry per texel, -1 while no face has claimed it. The check inside the loop catches
    // overlapping tiles, and the last loop catches gaps.
    std::vector<int> owner(96 * 64, -1);
    for (int f = 0; f < decal::kFaceCount; ++f) {
        const auto t = decal::tileOf(static_cast<Face>(f), 96, 64);
        for (int y = t.y0; y < t.y1; ++y)
            for (int x = t.x0; x < t.x1; ++x) {
                EXPECT_EQ(owner[y * 96 + x], -1);
                owner[y * 96 + x] = f;
            }
        const decal::FaceFrame& fr = decal::frameOf(static_cast<Face>(f));
        // Fixes the handedness of each face. For +x, normal (1, 0, 0) crossed with v (0, 1, 0)
        // gives u (0, 0, 1), so s grows with z there; a reversed u would mirror stickers.
        EXPECT_EQ(engine::cross(fr.normal, fr.v), fr.u) << "face " << f << " would read mirrored";
        const decal::Box box{{0, 1, 0}, {2, 1, 4}};
        const Vec3 mid = box.pointOn(static_cast<Face>(f), 0.5f, 0.5f);
        // A face's midpoint lies half the box's extent from its centre along the normal: 1 for x,
        // 0.5 for y and 2 for z. vabs keeps the expected distance positive for the negative faces
        // too, and the centre at y = 1 exposes a pointOn that ignores it.
        EXPECT_NEAR(engine::dot(mid - box.center, fr.normal), engine::dot(engine::vabs(fr.normal), box.half()), 1e-5f);
    }
    for (int o : owner) EXPECT_NE(o, -1);
}

}  // namespace
