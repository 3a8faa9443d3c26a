// Paint, vinyls and tire smoke in the shipped garage.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/ColorString.h"
#include "garage/garage_test_scene.h"
#include "platform/engine/assets.h"
#include "platform/engine/reflection.h"

namespace {

using garagetest::GarageScene;
namespace keys = carsim::keys;

// The string must parse: the optional is dereferenced unchecked. Use it for known colours and not
// for the bad strings tested below.
engine::Color colour(const char* s) { return *carsim::parseColorString(s); }

class GaragePaint : public GarageScene {
protected:
    // `store` is handed to the opening of the scene, so its preferences are there when the garage
    // reads them; a change made later would miss that read.
    void openPaint(const std::function<void(engine::PrefStore&)>& store = {}) {
        open(store);
        press("GarageMainPanel/MainSelectionPanel/TuneBtn");
        press("ModificationPanel/PaintBtn");
    }
};

TEST_F(GaragePaint, APickPaintsTheSharedBodyAndBackWithoutSavingPutsTheFactoryColourBack) {
    openPaint();
    EXPECT_FALSE(shown(gm().PaintSave_Btn));
    press("PaintPanel/Colors/Green");
    EXPECT_EQ(car().BodyMaterial->color, colour("388E3C"));
    // The body is drawn with the shared material itself and not with a copy, so a colour set on
    // that material is the colour seen.
    EXPECT_EQ(bodyDrawn(), car().BodyMaterial);
    EXPECT_TRUE(shown(gm().PaintSave_Btn));
    press("PaintPanel/BackBtn");
    EXPECT_EQ(car().BodyMaterial->color, colour(car().initialColorValue.c_str()));
    // The key must be absent altogether: a pick that is not saved writes nothing, not even the
    // factory colour.
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentColor_index)));
    EXPECT_TRUE(shown(gm().ModificationPanel));
}

TEST_F(GaragePaint, TheSaveStoresTheColourAfterAnInterstitialRequestAndBackKeepsIt) {
    openPaint();
    press("PaintPanel/Colors/Purple");
    press("PaintPanel/SaveBtn");
    // Counted after the save button has opened the confirmation, so the one extra request belongs
    // to the button pressed next.
    const size_t before = interstitials();
    press("Paint_ConfirmationPanel/WatchAdBtn");
    EXPECT_EQ(interstitials(), before + 1);
    EXPECT_EQ(prefs().GetString(key(keys::CurrentColor_index)), "7B1FA2");
    EXPECT_TRUE(gm().SavePaint);
    press("PaintPanel/BackBtn");
    EXPECT_EQ(car().BodyMaterial->color, colour("7B1FA2"));
}

// A later pick and back, or a vinyl removal, falls back to the colour saved
// in the same visit, not to the one from before it.
TEST_F(GaragePaint, TheColourToFallBackToFollowsEachSave) {
    openPaint();
    press("PaintPanel/Colors/Purple");
    press("PaintPanel/SaveBtn");
    press("Paint_ConfirmationPanel/WatchAdBtn");
    // The save has to move this fallback as well as the stored value. Otherwise the yellow pick
    // below would go back to the colour from before the visit.
    EXPECT_EQ(gm().PrevColorString, "7B1FA2");
    press("PaintPanel/Colors/Yellow");
    press("PaintPanel/BackBtn");
    EXPECT_EQ(car().BodyMaterial->color, colour("7B1FA2"));

    // Stored as unlocked so that the press fits the vinyl without a purchase. A fitted vinyl turns
    // the paint white, so its removal has to bring the saved purple back.
    prefs().SetInt(keys::UnlockedVinyl_index(0), 1);
    press("ModificationPanel/VinylsBtn");
    press("VinylsPanel/Vinyals_Bottom/Vinyl_0");
    press("VinylsPanel/RemoveBtn");
    EXPECT_EQ(car().BodyMaterial->color, colour("7B1FA2"));
}

// A colour string from a button, a template or the store that is not one:
// the factory colour and one log line.
struct BadColour {
    const char* name;
    const char* text;
};
void PrintTo(const BadColour& b, std::ostream* os) { *os << b.name; }

// One set of bad strings runs through the body paint, the store, the smoke and the rims, which do
// not all fall back in the same way.
class GarageBadColour : public GaragePaint, public ::testing::WithParamInterface<BadColour> {};

TEST_P(GarageBadColour, FromAButtonPaintsTheFactoryColourWithOneLogLine) {
    openPaint();
    press("PaintPanel/Colors/Blue");
    // Called directly, since the panel's buttons carry good colours. Blue comes first so that the
    // return to the factory colour is a visible change.
    gm().PaintPanel_ApplyPaint(GetParam().text);
    EXPECT_EQ(car().BodyMaterial->color, colour(car().initialColorValue.c_str()));
    EXPECT_EQ(gm().CurrentColorString, car().initialColorValue);
    EXPECT_EQ(warnings("is not a colour string"), 1u);
    // Saving it stores the factory colour, never the bad text.
    press("PaintPanel/SaveBtn");
    press("Paint_ConfirmationPanel/WatchAdBtn");
    EXPECT_EQ(prefs().GetString(key(keys::CurrentColor_index)), car().initialColorValue);
}

TEST_P(GarageBadColour, FromTheStoreFallsBackToTheFactoryColourWithOneGarageLogLine) {
    openPaint([](engine::PrefStore& p) {
        p.SetString(keys::vehicleKey("Car_Sedan", keys::CurrentColor_index), GetParam().text);
    });
    EXPECT_EQ(gm().PrevColorString, car().initialColorValue);
    // The key is the vehicle's name followed by the setting's name, and the warning quotes it in
    // full.
    EXPECT_EQ(warnings("Garage_Manager: stored Car_SedanCurrentColor_index"), 1u);
    press("PaintPanel/Colors/Blue");
    press("PaintPanel/BackBtn");
    EXPECT_EQ(car().BodyMaterial->color, colour(car().initialColorValue.c_str()));
    // Reading a bad value does not repair it: the fallback lives in memory, and the stored text
    // stays until a save replaces it.
    EXPECT_EQ(prefs().GetString(key(keys::CurrentColor_index)), GetParam().text);  // kept as it was
}

TEST_P(GarageBadColour, ForTheSmokeTintsTheFactorySmokeColour) {
    open();
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/SmokeBtn");
    gm().SmokePanel_ApplySmokeColor(GetParam().text);
    const engine::Color factory = colour(gm().initialSmokeValue.c_str());
    // Red, green and blue come from the factory smoke colour; the alpha is the panel's fixed 0.2.
    EXPECT_EQ(car().SmokeMaterial->GetColor("_TintColor"), (engine::Color{factory.r, factory.g, factory.b, 0.2f}));
    EXPECT_EQ(gm().CurrentSmokeString, gm().initialSmokeValue);
    EXPECT_EQ(warnings("is not a colour string"), 1u);
}

TEST_P(GarageBadColour, ForARimLeavesTheRimColourAsItIs) {
    open();
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/RimsBtn");
    press("RimsPanel/RimColorSelectionBtn");
    // A rim has no factory colour to fall back to here, so gold is picked first to show that the
    // last good colour survives.
    press("RimsPanel/RimColorSelection/Gold");
    gm().RimsPanel_ApplyPaint(GetParam().text);
    EXPECT_EQ(car().Rim_Material->color, colour("D4AF37"));
    EXPECT_EQ(warnings("is not a colour string"), 1u);
}

// The five-digit text fails with or without the leading mark, and a bad alpha pair spoils six good
// digits before it. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Garage, GarageBadColour,
                         ::testing::Values(BadColour{"Empty", ""}, BadColour{"FiveDigits", "FF800"},
                                           BadColour{"NotHex", "GG00ZZ"}, BadColour{"LeadingMark", "#FF800"},
                                           BadColour{"BadAlpha", "FF8000ZZ"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A template whose factory colour is no colour either: the paint stays as it
// is, never black.
TEST_F(GaragePaint, ABadStringOnAVehicleWithABadFactoryColourLeavesThePaintAsItIs) {
    openPaint();
    press("PaintPanel/Colors/Blue");
    // Replaced only after the panel is open. First "xyz" fails, then "n/a" fails as the fallback,
    // which gives the two warnings; both the paint and the current string stay at blue.
    car().initialColorValue = "n/a";
    gm().PaintPanel_ApplyPaint("xyz");
    EXPECT_EQ(car().BodyMaterial->color, colour("1976D2"));
    EXPECT_EQ(gm().CurrentColorString, "1976D2");
    EXPECT_EQ(warnings("is not a colour string"), 2u);  // the button's string and the template's
}

// ---------------------------------------------------------------------------
// Vinyls

class GarageVinyls : public GarageScene {
protected:
    // Vehicles 1 and 2 are marked in the store first, so a test can browse to them; the test's own
    // settings come after and can override these.
    void openVinyls(int vehicle, const std::function<void(engine::PrefStore&)>& store = {}) {
        open([&](engine::PrefStore& p) {
            p.SetInt(keys::Car(1), 1);
            p.SetInt(keys::Car(2), 1);
            if (store) store(p);
        });
        browseTo(vehicle);
        press("GarageMainPanel/MainSelectionPanel/TuneBtn");
        press("ModificationPanel/VinylsBtn");
    }
    // Reads the texture from the shared body material, where both previews and fitted vinyls are
    // put.
    engine::Texture* bodyTexture() { return car().BodyMaterial->GetTexture("_MainTex"); }
};

TEST_F(GarageVinyls, BuyingWithExactlyThePriceLeavesNothingUnlocksForEveryVehicleAndFitsIt) {
    // The edge case of the price check: 1000 in cash against a price of 1000 must pass and leave
    // 0.
    openVinyls(0, [](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 1000); });
    ASSERT_EQ(gm().VinylsPrice, 1000);
    EXPECT_TRUE(shown("VinylsPanel/Vinyals_Bottom/Vinyl_1/Lock"));
    press("VinylsPanel/Vinyals_Bottom/Vinyl_1");
    EXPECT_EQ(bodyTexture(), car().Vinyls[1]);
    // The paint turns white so that it does not tint the vinyl's own colours.
    EXPECT_EQ(car().BodyMaterial->color, engine::Color::white());
    EXPECT_TRUE(shown(gm().VinylPurchase_Btn));
    press("VinylsPanel/PurchaseBtn");
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(gm().Cash_Text->text, "0");
    // The unlock key carries no vehicle name, while the fitted vinyl's key does. One purchase
    // therefore opens the number for other vehicles but is worn by this one.
    EXPECT_EQ(prefs().GetInt(keys::UnlockedVinyl_index(1)), 1);
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentVinyl_index)), 1);
    EXPECT_EQ(car().currentVinyl_index, 1);
    EXPECT_FALSE(shown("VinylsPanel/Vinyals_Bottom/Vinyl_1/Lock"));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Vinyl Purchased"}));

    // The same number shows no lock on the sport coupe; the bolide row is apart.
    press("VinylsPanel/BackBtn");
    press("ModificationPanel/BackBtn");
    browseTo(1);
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/VinylsBtn");
    EXPECT_FALSE(shown("VinylsPanel/Vinyals_Bottom/Vinyl_1/Lock"));
    EXPECT_TRUE(shown("VinylsPanel/Vinyals_Bottom/Vinyl_0/Lock"));
    press("VinylsPanel/BackBtn");
    press("ModificationPanel/BackBtn");
    browseTo(2);
    press("GarageMainPanel/MainSelectionPanel/TuneBtn");
    press("ModificationPanel/VinylsBtn");
    // The bolide's row has locks of its own: buying number 1 in the common row leaves number 1
    // locked here.
    EXPECT_TRUE(shown("VinylsPanel/Vinyls_Bottom_Bolide/Vinyl_1/Lock"));
}

TEST_F(GarageVinyls, TooLittleCashShowsTheToastAndChangesNothing) {
    // One short of the price, the nearest amount that must be refused.
    openVinyls(0, [](engine::PrefStore& p) { p.SetInt(keys::TotalCash, 999); });
    press("VinylsPanel/Vinyals_Bottom/Vinyl_0");
    press("VinylsPanel/PurchaseBtn");
    EXPECT_EQ(cash(), 999);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Not Enough Cash"}));
    // Checks for missing keys and not for zeros, since a refused purchase must not write to the
    // store. The preview stays up with its purchase button, so the player can try again later.
    EXPECT_FALSE(prefs().HasKey(keys::UnlockedVinyl_index(0)));
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentVinyl_index)));
    EXPECT_TRUE(shown(gm().VinylPurchase_Btn));
}

TEST_F(GarageVinyls, BackAfterALockedPreviewRestoresTheStoredVinylOrTheDefaultTextureAndPaint) {
    openVinyls(0, [](engine::PrefStore& p) {
        p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentVinyl_index), 0);
        p.SetInt(keys::UnlockedVinyl_index(0), 1);
    });
    // Vinyl 1 is still locked, so this is only a preview. Back must go by the stored number 0 and
    // not by what the body shows.
    press("VinylsPanel/Vinyals_Bottom/Vinyl_1");
    press("VinylsPanel/BackBtn");
    EXPECT_EQ(bodyTexture(), car().Vinyls[0]);
    EXPECT_EQ(car().BodyMaterial->color, engine::Color::white());

    press("ModificationPanel/VinylsBtn");
    EXPECT_TRUE(shown(gm().RemoveVinyl_Btn));
    press("VinylsPanel/RemoveBtn");
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentVinyl_index)));
    EXPECT_EQ(bodyTexture(), car().defaultTexture);
    // Removing the vinyl has to undo both of its changes, the texture and the white paint. With no
    // saved colour, the factory one returns.
    EXPECT_EQ(car().BodyMaterial->color, colour(car().initialColorValue.c_str()));
    press("VinylsPanel/Vinyals_Bottom/Vinyl_1");
    press("VinylsPanel/BackBtn");
    // With the key gone, Back has no stored vinyl to fit and takes the default texture.
    EXPECT_EQ(bodyTexture(), car().defaultTexture);
}

TEST_F(GarageVinyls, AStoredVinylOutsideTheListFitsNothingOnBackAndIsKept) {
    // No vinyl has the number 7. It must not be used as an index, yet it stays in the store, and
    // one warning names the key and value.
    openVinyls(0, [](engine::PrefStore& p) { p.SetInt(keys::vehicleKey("Car_Sedan", keys::CurrentVinyl_index), 7); });
    press("VinylsPanel/Vinyals_Bottom/Vinyl_0");
    press("VinylsPanel/BackBtn");
    EXPECT_EQ(bodyTexture(), car().defaultTexture);
    EXPECT_EQ(prefs().GetInt(key(keys::CurrentVinyl_index)), 7);
    EXPECT_EQ(warnings("Garage_Manager: stored Car_SedanCurrentVinyl_index = 7"), 1u);
}

TEST_F(GarageVinyls, ALockedVinylIsNeverSavedForFree) {
    openVinyls(0);
    press("VinylsPanel/Vinyals_Bottom/Vinyl_1");
    // Called directly to show that the save checks the lock itself: neither the fitted vinyl nor
    // the unlock is written while number 1 is locked.
    gm().VinylsPanel_WatchAd();  // the confirmation's button, which no panel shows
    EXPECT_FALSE(prefs().HasKey(key(keys::CurrentVinyl_index)));
    EXPECT_FALSE(prefs().HasKey(keys::UnlockedVinyl_index(1)));
}

// Lock icons show exactly while their item is locked, whatever the scene
// data showed before.
TEST_F(GarageVinyls, LockIconsShowExactlyTheLockedItems) {
    openVinyls(0, [](engine::PrefStore& p) { p.SetInt(keys::UnlockedVinyl_index(1), 1); });
    press("VinylsPanel/BackBtn");
    // Puts the icons in the opposite of their right state, number 0 hidden and number 1 shown.
    // Opening the panel must then both show one and hide the other.
    for (const auto& l : gm().VinylLocks) l->SetActive(false);
    gm().VinylLocks[1]->SetActive(true);
    press("ModificationPanel/VinylsBtn");
    EXPECT_TRUE(gm().VinylLocks[0]->activeSelf());
    EXPECT_FALSE(gm().VinylLocks[1]->activeSelf());
}

TEST_F(GarageVinyls, ABolidePreviewSetsTheScrollFlagWhereThereIsAScroller) {
    openVinyls(2);
    press("VinylsPanel/Vinyls_Bottom_Bolide/Vinyl_0");  // no scroller in the garage: nothing to set
    EXPECT_EQ(bodyTexture(), car().Vinyls[0]);

    // The scroller is reached by its registered class and field names, so the test needs no header
    // for it. The cast further down relies on the field being a bool.
    const engine::ClassInfo* cls = engine::ClassRegistry::get().find("Scroll_Texture");
    ASSERT_NE(cls, nullptr);
    engine::Component* scroller = e.CreateGameObject("Water")->addComponent(cls->create());
    const engine::FieldInfo* flag = cls->field("ScrollTheTexture");
    ASSERT_NE(flag, nullptr);
    // The scroller joined the scene after the first preview, so the flag can only come from this
    // press.
    press("VinylsPanel/Vinyls_Bottom_Bolide/Vinyl_1");
    EXPECT_TRUE(*static_cast<bool*>(flag->access->address(scroller)));
    press("VinylsPanel/RemoveBtn");  // the bolide has a default texture: the flag stays
    EXPECT_TRUE(*static_cast<bool*>(flag->access->address(scroller)));
}

// ---------------------------------------------------------------------------
// Tire smoke

class GarageSmoke : public GarageScene {
protected:
    void openSmoke() {
        open();
        press("GarageMainPanel/MainSelectionPanel/TuneBtn");
        press("ModificationPanel/SmokeBtn");
    }
    engine::Color tint() { return car().SmokeMaterial->GetColor("_TintColor"); }
};

TEST_F(GarageSmoke, ThePanelSpinsTheRearWheelsAndShowsTheSmokeTintedWithASeeThroughColour) {
    openSmoke();
    EXPECT_TRUE(car().SmokeParticle->activeSelf());
    // The wheels' smoke shares one material, so a single tint colours all of it.
    for (const auto& s : car().WheelSmokes) EXPECT_EQ(s->material, car().SmokeMaterial);
    press("SmokePanel/Colors/Blue");
    const engine::Color blue = colour("2F80ED");
    EXPECT_EQ(tint(), (engine::Color{blue.r, blue.g, blue.b, 0.2f}));
    // The vehicle keeps the full colour as picked; only the material's tint gets the 0.2 alpha.
    EXPECT_EQ(car().SmokeColor, blue);
    // An alpha of 10 in hex would be 16 / 255, about 0.06, so a tint still at 0.2 shows that it
    // was ignored.
    gm().SmokePanel_ApplySmokeColor("FF000010");  // the string's alpha is not used
    EXPECT_FLOAT_EQ(tint().a, 0.2f);
}

TEST_F(GarageSmoke, BackReturnsToTheSavedColourAndStopsTheSmoke) {
    openSmoke();
    press("SmokePanel/Colors/Green");
    press("SmokePanel/SaveBtn");
    const size_t before = interstitials();
    press("Smoke_ConfirmationPanel/WatchAdBtn");
    EXPECT_EQ(interstitials(), before + 1);
    EXPECT_EQ(prefs().GetString(key(keys::CurrentSmoke_index)), "27AE60");
    // Picked after the save, so Back has to choose between the colour on show and the stored one,
    // and must take the stored green.
    press("SmokePanel/Colors/Purple");
    press("SmokePanel/BackBtn");
    const engine::Color green = colour("27AE60");
    EXPECT_EQ(tint(), (engine::Color{green.r, green.g, green.b, 0.2f}));
    // Leaving the panel also has to switch the particles off, or the smoke would go on behind the
    // next panel.
    EXPECT_FALSE(car().SmokeParticle->activeSelf());
    EXPECT_TRUE(shown(gm().ModificationPanel));
}

}  // namespace
