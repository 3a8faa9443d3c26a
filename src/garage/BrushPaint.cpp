/*
 * Aims a decal projector from the garage camera and stamps stickers onto the body in Obj. Start
 * runs SettingsForBrush, which looks up the projector, hands saved restore data to the painter or
 * readies a fresh body, and selects sticker 0. Update then feeds BrushSize to the projector and
 * points the brush at the screen centre, and ApplySticker stamps from that pose. Save records the
 * result in two statics, which the next SettingsForBrush reads, whatever body Obj names by then.
 */
#include "garage/BrushPaint.h"

#include <cmath>

#include <fmt/format.h>

#include "garage/Garage_Manager.h"
#include "platform/decal/decal_painter.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/ui/widgets.h"

namespace carsim {

CARSIM_REGISTER(BrushPaint)

engine::Ref<BrushPaint> BrushPaint::instance;
decal::TextureByProperty BrushPaint::textureByProperty;
engine::Texture* BrushPaint::paintedTexture = nullptr;

namespace {

constexpr std::string_view kBumpMap = "_BumpMap";
constexpr const char* kWorkedName = "Worked";

// The saved paint is made of the engine's own textures, so it lasts as long
// as that engine: when the engine goes, the next run (another engine in the
// same process, as tests and in-process tours make) starts without decals.
struct SavedPaintOfThisRun : engine::Service {
    explicit SavedPaintOfThisRun(engine::Engine&) {}
    ~SavedPaintOfThisRun() override {
        // Both statics outlive the engine. Left as they were, they would make the next
        // SettingsForBrush put a destroyed texture on a body.
        BrushPaint::paintedTexture = nullptr;
        BrushPaint::textureByProperty.clear();
    }
};

// The direction from a perspective camera through pixel (px, py) of a
// width × height screen, pixels counted from the bottom left.
engine::Vec3 pixelDirection(const engine::Transform& camera, float fieldOfView, int width, int height, int px, int py) {
    // The field of view is vertical, so only x is scaled by the aspect. At 60° and 1920 × 1080,
    // tanHalf is about 0.577 and the right edge (px = 1920, nx = 1) gives x of about 1.03 against
    // a forward z of 1. The centre pixel gives nx = ny = 0, straight ahead. Width and height must
    // not be 0.
    const float tanHalf = std::tan(fieldOfView * 0.5f * engine::kDegToRad);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float nx = 2.0f * static_cast<float>(px) / static_cast<float>(width) - 1.0f;
    const float ny = 2.0f * static_cast<float>(py) / static_cast<float>(height) - 1.0f;
    return camera.rotation() * engine::normalize(engine::Vec3{nx * tanHalf * aspect, ny * tanHalf, 1.0f});
}

}  // namespace

void BrushPaint::declare(engine::Class<BrushPaint>& c) {
    using B = BrushPaint;
    // Names are case-sensitive here: "brush" is the list of sticker textures, "Brush" the
    // transform that carries the projector.
    c.field("brush", &B::brush)
        .field("Brush", &B::Brush)
        .field("KeepMousePos", &B::KeepMousePos)
        .field("Obj", &B::Obj)
        .field("Palette", &B::Palette)
        .field("SetColor", &B::SetColor)
        .field("SetupColor", &B::SetupColor)
        .field("carColor", &B::carColor)
        .field("brushColor", &B::brushColor)
        .field("RandomRotation", &B::RandomRotation)
        .field("texture", &B::texture)
        .field("selected", &B::selected)
        .field("btn", &B::btn)
        .field("smooth", &B::smooth)
        .field("currentI", &B::currentI)
        .field("RR", &B::RR)
        .field("HH", &B::HH)
        .field("proj", &B::proj)
        .field("BrushInt", &B::BrushInt)
        .field("Alpha", &B::Alpha)
        .field("BrushSize", &B::BrushSize)
        .field("everyFrame", &B::everyFrame)
        .field("anim", &B::anim)
        .field("Erase", &B::Erase)
        .field("position", &B::position)
        .op("SettingsForBrush", &B::SettingsForBrush)
        .op("SelectSticker", &B::SelectSticker)
        .op("ApplySticker", &B::ApplySticker)
        .op("Clear", &B::Clear)
        .op("Clear_Delay", &B::Clear_Delay)
        .op("Save", &B::Save);
}

void BrushPaint::Awake() { instance = this; }

void BrushPaint::Start() {
    // Runs before BrushSize is set, so an invisible stamp made in there takes its size from the
    // projector as it was loaded, if there is one.
    SettingsForBrush();
    BrushSize = 3;
    StartCoroutine(Clear_Delay());
}

void BrushPaint::Update() {
    // A BrushSize of 3 gives an orthographic size of 0.6. This needs only proj, so it comes before
    // the check on Brush.
    if (auto* p = proj.get()) p->orthographicSize = BrushSize * kProjectorSizePerBrushSize;
    auto* brushTransform = Brush.get();
    if (!brushTransform) return;
    // The brush hangs at the camera and looks through the centre of the
    // screen, so a stamp lands on what the player sees in the middle.
    const engine::Transform& cam = transform();
    const engine::Screen& screen = engine().screen();
    const auto* camera = GetComponent<engine::Camera>();
    const float fov = camera ? camera->fieldOfView : 60.0f;
    brushTransform->setPosition(cam.position());
    // A zero-sized screen would divide by zero in pixelDirection; the brush then follows the
    // camera's position but keeps its last rotation.
    if (screen.width > 0 && screen.height > 0)
        brushTransform->LookAt(cam.position() +
                               pixelDirection(cam, fov, screen.width, screen.height, screen.width / 2, screen.height / 2));
}

void BrushPaint::SettingsForBrush() {
    auto* target = Obj.get();
    if (paintedTexture)
        if (engine::Material* m = bodyMaterial()) {
            m->SetTexture(decal::kMainTex, paintedTexture);
            paintedTexture->name = kWorkedName;
        }
    // Looked up before stampSize and SelectSticker below, which both read proj.
    proj = Brush ? Brush->GetComponent<engine::Projector>() : nullptr;
    if (target) {
        auto& painter = engine().service<decal::DecalPainter>();
        // Saved restore data takes precedence; the invisible stamp is made only while nothing has
        // been saved. It still uses the old BrushInt, since sticker 0 is selected further down.
        if (!textureByProperty.empty()) {
            painter.AttachRestore(*target, textureByProperty);
        } else if (auto* b = Brush.get()) {
            // An invisible stamp, which readies the body for painting.
            decal::DecalOptions o;
            o.size = stampSize();
            o.alpha = 0;
            painter.CreateDecal(*target, b->position(), b->rotation(), sticker(BrushInt), o);
        }
    }
    Alpha = 1;
    SelectSticker(0);
    Clear();
}

void BrushPaint::SelectSticker(int index) {
    // Null stands for an index out of range as well as for an empty slot in brush. Returning
    // before BrushInt changes keeps the selection, the garage preview and the projector in step.
    engine::Texture* t = sticker(index);
    if (!t) {
        engine().log().warning(fmt::format("BrushPaint: there is no sticker {} (the brush has {}); sticker {} stays selected",
                                           index, brush.size(), BrushInt));
        return;
    }
    BrushInt = index;
    if (auto* gm = Garage_Manager::instance.get())
        if (auto* shown = gm->CurrentlySelected.get()) shown->sprite = &engine().assets().spriteOf(*t, 100.0f);
    if (auto* p = proj.get())
        if (p->material) {
            p->material->SetTexture(decal::kMainTex, t);
            p->material->color = engine::Color::white();
        }
}

void BrushPaint::ApplySticker() {
    auto* target = Obj.get();
    auto* b = Brush.get();
    // Without a target or a brush there is no surface or pose to stamp with, so the call does
    // nothing.
    if (!target || !b) return;
    auto& painter = engine().service<decal::DecalPainter>();
    if (engine().input().GetKey(engine::KeyCode::Space)) painter.SetPaintProperty(std::string(kBumpMap));
    decal::DecalOptions o;
    o.size = stampSize();
    o.color = engine::Color::white();
    o.alpha = Alpha;
    painter.CreateDecal(*target, b->position(), b->rotation(), sticker(BrushInt), o);
}

void BrushPaint::Clear() {
    // Replaces the main texture only. The saved statics are untouched, so clearing a body does not
    // discard the last save.
    if (engine::Material* m = bodyMaterial()) m->SetTexture(decal::kMainTex, texture);
}

engine::Routine BrushPaint::Clear_Delay() {
    co_await engine::WaitForSeconds{1.0f};
    // Obj is resolved after the wait: if the shown body changed during that second, the new one is
    // cleared.
    Clear();
}

void BrushPaint::Save() {
    auto* target = Obj.get();
    if (!target) return;
    // Called for its side effect, so the result is dropped: once the service exists, its
    // destructor resets the statics filled below.
    engine().service<SavedPaintOfThisRun>();
    // Keeps a pointer to the texture, not a copy of its pixels. A body without a renderer or
    // material leaves the previous save in place.
    if (engine::Material* m = bodyMaterial()) paintedTexture = m->mainTexture();
    auto& painter = engine().service<decal::DecalPainter>();
    painter.SaveState(*target);
    if (auto* container = target->GetComponent<decal::DecalRestoreContainer>())
        textureByProperty = container->textureByProperty;
    painter.SaveState(*target);
}

engine::Material* BrushPaint::bodyMaterial() const {
    auto* target = Obj.get();
    auto* r = target ? target->GetComponent<engine::Renderer>() : nullptr;
    return r ? r->material() : nullptr;
}

engine::Texture* BrushPaint::sticker(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= brush.size()) return nullptr;
    return brush[static_cast<size_t>(index)];
}

float BrushPaint::stampSize() const {
    // The projector's own size wins, so a changed BrushSize affects stamps only after the next
    // Update has passed it on. For BrushSize 3 the result is 0.6 * 3.3 = 1.98.
    const float projectorSize = proj ? proj->orthographicSize : BrushSize * kProjectorSizePerBrushSize;
    return projectorSize * kStampPerProjectorSize;
}

void BrushPaint::validate(std::vector<std::string>& problems) const {
    if (brush.empty()) problems.push_back("brush: the brush needs at least one sticker texture");
    for (size_t i = 0; i < brush.size(); ++i)
        if (!brush[i]) problems.push_back(fmt::format("brush[{}]: no sticker texture", i));
    // The null check has to come first, because the second test calls through Brush.
    if (!Brush) problems.push_back("Brush: the brush object (with its Projector) is not set");
    else if (!Brush->GetComponent<engine::Projector>()) problems.push_back("Brush: the brush object has no Projector");
}

}  // namespace carsim
