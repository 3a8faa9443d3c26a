// The customisation state every player vehicle carries: it fits the stored
// rim, tire width, spoiler, skooper and vinyl when its scene starts, offers the
// garage's preview protocol (select shows, save stores, cancel puts back what
// is stored), and in gameplay measures the distance driven, reports hard
// collisions and plays a pedestrian's death.
//
// Stored choices live under per-vehicle keys: the vehicle object's name plus a
// suffix (keys::vehicleKey). The garage and gameplay both create the vehicle
// as a copy of the same template, so the name, and with it the keys, match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/PrefKeys.h"
#include "platform/engine/animation.h"
#include "platform/engine/assets.h"
#include "platform/engine/audio.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/physics/physics_system.h"

namespace carsim {

class PlayerVehicle_Settings : public engine::Behaviour {
    CARSIM_COMPONENT(PlayerVehicle_Settings, engine::Behaviour)

public:
    static void declare(engine::Class<PlayerVehicle_Settings>& c);
    PlayerVehicle_Settings() = default;
    PlayerVehicle_Settings(const PlayerVehicle_Settings&) = default;

    // The vehicle that became active last; never cleared, reads null once
    // that vehicle is gone.
    static engine::Ref<PlayerVehicle_Settings> instance;

    // Template flags: which garage panels the vehicle offers.
    bool isBolide = false;                // bolide vinyl row and unlock keys
    bool hasDecalsFunctionality = false;  // decal painting; the body shows the painted texture
    bool hasVinyls = false;
    bool hasSpoilers = false;
    bool hasSkoopers = false;
    bool hasScrollableVinyls = false;     // the body texture scrolls
    engine::Ref<engine::GameObject> MirrorCam;  // rear-view mirror camera
    std::string VehicleName;              // key prefix; the object's name, set on activation
    std::string initialColorValue;        // factory body colour, RRGGBB[AA]
    engine::Ref<engine::GameObject> ExtraInterior, ExtraExterior;
    engine::Ref<engine::GameObject> Body;           // renderer shows BodyMaterial; decal target
    engine::Ref<engine::GameObject> Driver;         // optional
    engine::Ref<engine::GameObject> SteeringWheel;  // optional; shown when the driver is hidden
    engine::Material* BodyMaterial = nullptr;       // shared; the garage sets colour and "_MainTex"
    engine::Ref<engine::GameObject> RL_Wheel, RR_Wheel;  // carry the wheel-spinning behaviour
    engine::Ref<engine::GameObject> SmokeParticle;       // root of the tire-smoke effect
    std::vector<engine::Ref<engine::ParticleSystem>> WheelSmokes;
    engine::Material* SmokeMaterial = nullptr;  // "_TintColor" set by the smoke panel
    engine::Material* Rim_Material = nullptr;
    engine::Material* Spoiler_Material = nullptr;
    engine::Material* SkoopersMaterial = nullptr;
    // One object per choice, index = choice number. The four rim lists (and
    // the four tire lists) are meant to have the same length and order; only
    // numbers below the shortest of them count as choices.
    std::vector<engine::Ref<engine::GameObject>> Spoilers;
    std::vector<engine::Ref<engine::GameObject>> Skoopers;
    std::vector<engine::Ref<engine::GameObject>> Rims_FL, Rims_FR, Rims_RL, Rims_RR;
    std::vector<engine::Ref<engine::GameObject>> Tire_FL, Tire_FR, Tire_RL, Tire_RR;
    engine::Texture* defaultTexture = nullptr;  // body texture without a vinyl; may be null
    std::vector<engine::Texture*> Vinyls;

    // Run-time state. Indices are choice numbers of the lists above.
    int32_t currentVinyl_index = 0;
    int32_t previousVinyl_index = 0;
    int32_t currentspoiler_index = 0, previousSpoiler_index = 0;
    int32_t currentskooper_index = 0, previousSkooper_index = 0;
    int32_t previousRim_index = 0, currentRim_index = 0;
    int32_t previousTire_index = 0, currentTire_index = 0;
    bool hasSpoiler = false, hasSkooper = false;  // fitted (stored) or being previewed
    engine::Vec3 PreviousPosition{};              // position at the last distance step
    float TotalDistanceTravelled = 0;             // world units (metres) in this scene
    int32_t calculateDistance = 0;                // TotalDistanceTravelled truncated, for display
    bool CanCalculateDistance = false;            // switched on by the gameplay controller
    engine::Color SmokeColor{};                   // last smoke colour applied in the garage
    // Set by the pedestrian trigger just before PlayDeath.
    engine::Ref<engine::Collider> col;
    engine::Ref<engine::GameObject> ragDollPrefab;
    engine::Ref<engine::GameObject> Pedestrian;
    engine::Ref<engine::AudioSource> audioFx;  // the gameplay controller's pedestrian-hit sound
    engine::Ref<engine::Rigidbody> carRB;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Removes the hit pedestrian and drops a copy of its rag doll where the
    // pedestrian's trigger was.
    void PlayDeath();

    // Preview protocol, driven by the garage panels. A number that is not a
    // choice of this vehicle is logged and ignored.
    void SpoilerSelection(int index);
    void SaveSpoilerSelection();
    void CancelSpoilerSelection();
    void RimSelection(int index);
    void SaveRimSelection();
    void CancelRimSelection();
    void TireWidthSelection(int index);
    void SaveTireSelection();
    void CancelTireSelection();
    void SkooperSelection(int index);
    void SaveSkooperSelection();
    void CancelSkooperSelection();

    // Starts or stops the rear wheels' spinning behaviour (the garage's smoke
    // panel spins them; every scene start stops them).
    void setWheelsSpinning(bool on);

    // Collisions faster than this (relative speed, units per second) show the
    // damage animation.
    static constexpr float kDamageSpeed = 7.0f;

    void validate(std::vector<std::string>& problems) const override;

private:
    using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

    std::string key(const keys::VehicleKeySuffix& suffix) const { return keys::vehicleKey(VehicleName, suffix); }
    // The stored number under `suffix` when it names one of `count` choices;
    // nullopt when the key is absent or the number is out of range (logged).
    std::optional<int32_t> storedChoice(const keys::VehicleKeySuffix& suffix, size_t count, const char* what) const;
    bool acceptSelection(int index, size_t count, const char* what) const;
    void logBadData(const std::string& text) const;
    void applyStoredColours();

    size_t rimChoices() const;
    size_t tireChoices() const;
    void setRim(int32_t index, bool active);
    void setTire(int32_t index, bool active);
    // Shared steps of the spoiler and skooper kinds, which differ only in
    // their list, fields, key and button refresh.
    struct OptionalPart {
        ObjectList& list;
        int32_t& current;
        int32_t& previous;
        bool& fitted;
        const keys::VehicleKeySuffix& suffix;
        const char* what;
    };
    OptionalPart spoilerPart();
    OptionalPart skooperPart();
    void fitStored(OptionalPart p);
    bool select(OptionalPart p, int index);
    void save(OptionalPart p);
    void cancel(OptionalPart p);
};

}  // namespace carsim
