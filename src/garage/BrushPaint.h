// The garage's decal brush, on the garage camera: it keeps a projector in
// front of the camera aimed at the centre of the screen, previews the chosen
// sticker in it, stamps the sticker onto the shown vehicle's body through
// the decal painter, clears the body and saves the painted texture. The
// saved texture is shown by every decal-capable vehicle for the rest of the
// run (never stored: decals do not survive a restart).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/decal/restore_container.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/projector.h"
#include "platform/engine/routine.h"

namespace carsim {

class BrushPaint : public engine::Behaviour {
    CARSIM_COMPONENT(BrushPaint, engine::Behaviour)

public:
    static void declare(engine::Class<BrushPaint>& c);
    BrushPaint() = default;
    BrushPaint(const BrushPaint&) = default;

    // The garage's brush, set when its object is loaded.
    static engine::Ref<BrushPaint> instance;
    // Restore data of the painter, taken at the last save; empty until then.
    static decal::TextureByProperty textureByProperty;
    // The painted body texture taken at the last save; null until the first
    // save of the run. One texture for every decal-capable vehicle. Both are
    // cleared with the engine whose textures they hold.
    static engine::Texture* paintedTexture;

    std::vector<engine::Texture*> brush;   // sticker textures, index = sticker number
    engine::Ref<engine::Transform> Brush;  // carries the projector; follows the camera
    engine::Vec3 KeepMousePos{};
    engine::Ref<engine::GameObject> Obj;   // paint target: the shown vehicle's Body
    std::vector<engine::Texture*> Palette;
    engine::Color SetColor{1, 0, 0, 1};
    engine::Color SetupColor{1, 0, 0, 1};
    engine::Color carColor{}, brushColor{};
    bool RandomRotation = false;
    engine::Texture* texture = nullptr;    // the clean body texture Clear puts back; may be null
    int32_t selected = 0;
    bool btn = false;
    float smooth = 0;
    int32_t currentI = 0;
    float RR = 1, HH = 1;
    engine::Ref<engine::Projector> proj;   // the projector of Brush
    int32_t BrushInt = 0;                  // selected sticker number
    float Alpha = 1;                       // opacity slider, 0..1; stamps are painted with it
    float BrushSize = 3;                   // size slider; the projector's size is BrushSize / 5
    bool everyFrame = false;
    engine::Ref<engine::Animator> anim;
    bool Erase = false;
    int32_t position = 0;

    // A stamp is this many times the projector's orthographic size across.
    static constexpr float kStampPerProjectorSize = 3.3f;
    // The projector's orthographic size per unit of BrushSize.
    static constexpr float kProjectorSizePerBrushSize = 1.0f / 5.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Prepares the brush for the current Obj: shows the saved paint on it,
    // carries the restore data over, selects sticker 0 and clears the body.
    void SettingsForBrush();
    // Chooses the sticker; a number the brush has no texture for is logged
    // and leaves the selection as it is.
    void SelectSticker(int index);
    // Stamps the selected sticker where the brush points, at the brush size
    // and Alpha; with Space held it paints the bump map instead.
    void ApplySticker();
    // Puts the clean texture back on the body.
    void Clear();
    // Clears the body one second of game time from now.
    engine::Routine Clear_Delay();
    // Keeps the body's painted texture (and the restore data) for the run.
    void Save();

    void validate(std::vector<std::string>& problems) const override;

private:
    engine::Material* bodyMaterial() const;
    engine::Texture* sticker(int index) const;
    float stampSize() const;
};

}  // namespace carsim
