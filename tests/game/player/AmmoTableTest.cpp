// The ammunition-type table of the "ammo_types" definition: names to
// numbers and back, the errors that stop the game, and the weapon precache.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/CollisionModel.h"
#include "game/weapons/Weapon.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/GuiManagerDouble.h"

namespace {

// Each test adds its definitions to the fixture's declarations, starts the tiny map and then calls
// the static lookups of zkWeapon. A lookup that stops the game surfaces as a zkException, and
// LastError gives the text recorded with it.
class AmmoTable : public GameWorldTest {
protected:
    // The argument is pasted unchanged into the body of the definition, so callers must quote each
    // key and value themselves.
    void UseTable(const std::string& pairs) { decls.AddDefinitions("entityDef ammo_types { " + pairs + " }\n"); }

    // An empty error list gives an empty string, because back() on an empty vector is undefined.
    std::string LastError() const {
        return TestHost().common.errors.empty() ? std::string() : TestHost().common.errors.back();
    }
};

TEST_F(AmmoTable, NamesGiveTheirNumbersAndAnEmptyNameIsAlwaysZero) {
    // Here ammo_none is 4, which shows that its number comes from the table like any other. The
    // fixed 0 belongs to the empty and the null name alone.
    UseTable("\"ammo_none\" \"4\" \"ammo_bullets\" \"1\" \"ammo_last\" \"15\" \"ammo_first\" \"0\"");
    StartTinyMap();
    const struct {
        const char* name;
        int number;
    } cases[] = {{"ammo_bullets", 1}, {"ammo_last", 15}, {"ammo_first", 0}, {"", 0}, {nullptr, 0}, {"ammo_none", 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(zkWeapon::GetAmmoNumForName(c.name), c.number) << (c.name != nullptr ? c.name : "null");
    }
}

TEST_F(AmmoTable, BadNamesAndNumbersStopTheGame) {
    // Valid numbers run from 0 to 15, so -1 and 16 lie just outside each end.
    UseTable("\"ammo_low\" \"-1\" \"ammo_high\" \"16\" \"ammo_bullets\" \"1\"");
    StartTinyMap();
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"ammo_low", "Ammo type 'ammo_low' value out of range.  Maximum ammo types is 16.\n"},
        {"ammo_high", "Ammo type 'ammo_high' value out of range.  Maximum ammo types is 16.\n"},
        {"ammo_missing", "Unknown ammo type 'ammo_missing'"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(zkWeapon::GetAmmoNumForName(c.name), zkException) << c.name;
        EXPECT_EQ(LastError(), c.error);
    }
}

TEST_F(AmmoTable, WithoutTheTableEveryLookupStopsTheGame) {
    // No table is added here. The definition is looked up before the name is considered, so even
    // the empty name, which gives 0 when a table exists, throws.
    StartTinyMap();
    const char* error = "Could not find entity definition for 'ammo_types'\n";
    EXPECT_THROW(zkWeapon::GetAmmoNumForName(""), zkException) << "even for the empty name";
    EXPECT_EQ(LastError(), error);
    EXPECT_THROW(zkWeapon::GetAmmoNumForName("ammo_bullets"), zkException);
    EXPECT_EQ(LastError(), error);
    EXPECT_THROW(zkWeapon::GetAmmoNameForNum(1), zkException);
    EXPECT_EQ(LastError(), error);
}

TEST_F(AmmoTable, ANumberFindsTheFirstKeyWhoseValueIsExactlyItsDecimalText) {
    // Values are compared as text. Looking for 3 passes over "03", stops at ammo_three and never
    // reaches ammo_again. The -2 is found because this direction applies no range check.
    UseTable("\"ammo_padded\" \"03\" \"ammo_three\" \"3\" \"ammo_again\" \"3\" \"ammo_minus\" \"-2\"");
    StartTinyMap();
    const struct {
        int number;
        const char* name;
    } cases[] = {{3, "ammo_three"}, {-2, "ammo_minus"}, {7, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        const char* found = zkWeapon::GetAmmoNameForNum(c.number);
        if (c.name == nullptr) {
            EXPECT_EQ(found, nullptr) << c.number;
        } else {
            ASSERT_NE(found, nullptr) << c.number;
            EXPECT_STREQ(found, c.name);
        }
    }
}

TEST_F(AmmoTable, TheShippedTableNamesEveryNumberOnceWithinRange) {
    decls.AddDefinitions(ReadTestData("../../data/base/def/ammo.def"));
    StartTinyMap();
    int named = 0;
    // Each number goes to a name and back. Two names sharing a number would still pass, but a name
    // found under one number and read back as another would not. Unnamed numbers are skipped, so
    // the count below guards against a loop that checked nothing.
    for (int num = 0; num < zkInventory::MAX_AMMO_TYPES; num++) {
        const char* name = zkWeapon::GetAmmoNameForNum(num);
        if (name != nullptr) {
            EXPECT_EQ(zkWeapon::GetAmmoNumForName(name), num) << name;
            named++;
        }
    }
    EXPECT_GT(named, 1);
    EXPECT_EQ(zkWeapon::GetAmmoNumForName("ammo_none"), 0) << "weapons without ammunition use type 0";
}

// Notes the models asked for as trace models.
class TraceModelLoads : public FakeCollisionModelManager {
public:
    bool TrmFromModel(const char* reserved, const char* modelName, zkTraceModel& trm) override {
        loaded.emplace_back(modelName);
        return FakeCollisionModelManager::TrmFromModel(reserved, modelName, trm);
    }
    std::vector<std::string> loaded;
};

TEST_F(AmmoTable, CachingAWeaponLoadsItsBrassModelAndItsGui) {
    // brass_clip has both model keys and its clipmodel is the one loaded; brass_plain falls back
    // to its model. weapon_c names brass that has no definition, which must not keep its gui from
    // loading.
    decls.AddDefinitions(
        "entityDef brass_clip { \"clipmodel\" \"models/brass_clip\" \"model\" \"models/brass\" }\n"
        "entityDef brass_plain { \"model\" \"models/brass\" }\n"
        "entityDef weapon_a { \"def_ejectBrass\" \"brass_clip\" \"gui\" \"guis/weapons/a.gui\" }\n"
        "entityDef weapon_b { \"def_ejectBrass\" \"brass_plain\" }\n"
        "entityDef weapon_c { \"def_ejectBrass\" \"brass_missing\" \"gui\" \"guis/weapons/c.gui\" }\n");
    StartTinyMap();
    GuiManagerDouble guis;
    TraceModelLoads models;
    // The manager is a global pointer and the replacement a local object, so the old value has to
    // be back before the test returns. The loop uses only EXPECT checks, which carry on after a
    // failure and so still reach the restore.
    zkCollisionModelManager* saved = collisionModelManager;
    collisionModelManager = &models;
    const struct {
        const char* weapon;
        std::vector<std::string> loaded;
        const char* gui;
    } cases[] = {
        {"weapon_a", {"models/brass_clip"}, "guis/weapons/a.gui"},
        {"weapon_b", {"models/brass"}, nullptr},
        {"weapon_c", {}, "guis/weapons/c.gui"},
        {"weapon_missing", {}, nullptr},
    };
    for (const auto& c : cases) {
        // Without clearing both records, weapon_b would still show the model and the gui of
        // weapon_a.
        models.loaded.clear();
        guis.guis.clear();
        zkWeapon::CacheWeapon(c.weapon);
        EXPECT_EQ(models.loaded, c.loaded) << c.weapon;
        EXPECT_EQ(guis.guis.size(), c.gui != nullptr ? 1u : 0u) << c.weapon;
        if (c.gui != nullptr) {
            EXPECT_NE(guis.Gui(c.gui), nullptr) << c.weapon;
        }
    }
    collisionModelManager = saved;
}

}  // namespace
