// Model and target proxies: the source's model, pose and anims copied each
// tick into a proxy drawn only in its owner's view, removal once the
// source or the owner is gone, the target proxy hidden (and copying
// nothing) behind its owner, its fade in, out and back in, its tint by
// entity number, and the state a snapshot or a loaded save carries.

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/extras/BitPacking.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/world/ModelProxy.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

using namespace worldpieces;

class ModelProxies : public WorldPiecesTest {
protected:
    void SetUp() override {
        WorldPiecesTest::SetUp();
        Begin();
    }

    // An animated entity walking its "move" cycle at the origin.
    wqAnimatedEntity* Walker(const char* name, const char* origin) {
        // The walker needs a running anim, or there would be nothing for a proxy to copy.
        auto* walker = Spawn<wqAnimatedEntity>({{"name", name}, {"model", "blob"}, {"origin", origin}});
        walker->animator.CycleAnim(ANIMCHANNEL_ALL, walker->animator.GetAnim("move"), gameLocal.time, 0);
        return walker;
    }
    // A viewer at the origin looking along +x.
    zkEntity* Viewer(const char* name = "viewer") { return Spawn<RecordingTarget>({{"name", name}, {"origin", "0 0 0"}}); }

    // Spawns the proxy first and then gives it its source and owner. No frame is run, so the
    // caller still sees it before its first tick. A name in extra replaces "proxy", which is
    // needed when several are alive.
    template <class T>
    T* Proxy(zkEntity* source, zkEntity* owner, const Keys& extra = {}) {
        Keys keys = {{"name", "proxy"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        T* proxy = Spawn<T>(keys);
        proxy->SetSource(source);
        proxy->SetOwner(owner);
        return proxy;
    }
    // The cast is unchecked, so pass animated entities only. An empty string means that no model
    // has been set yet.
    static const char* ModelDefName(zkEntity* ent) {
        const zkDeclModelDef* def = static_cast<zkAnimatedEntity*>(ent)->animator.ModelDef();
        return def != nullptr ? def->GetName() : "";
    }
};

TEST_F(ModelProxies, AProxyCopiesItsSourcesModelAndAnimsAndShowsOnlyInItsOwnersView) {
    wqAnimatedEntity* source = Walker("walker", "50 0 0");
    zkEntity* owner = Viewer();
    auto* proxy = Proxy<wqModelProxy>(source, owner);
    EXPECT_TRUE(proxy->GetRenderEntity()->noSelfShadow);
    EXPECT_TRUE(proxy->GetRenderEntity()->castsNoShadow);
    EXPECT_EQ(proxy->GetPhysics()->GetContents(), 0);
    EXPECT_TRUE(proxy->animator.GetOptionFlag());
    // The view number is the owner's entity number plus one, so entity 0 has view 1.
    EXPECT_EQ(proxy->GetRenderEntity()->surfaceOnlyInViewID, owner->entityNumber + 1);
    // Bound to its source, the proxy stands at the source's place at once, while the model waits
    // for the first tick.
    EXPECT_EQ(proxy->GetBindMaster(), source);
    EXPECT_TRUE(proxy->GetPhysics()->GetOrigin().Compare(zkVec3(50, 0, 0), 0.01f));
    EXPECT_STREQ(ModelDefName(proxy), "");
    RunFor(100);
    EXPECT_STREQ(ModelDefName(proxy), "blob");
    EXPECT_EQ(CurrentAnim(proxy), Anim(source, "move"));
    // Equal start times keep the two in step; the same anim started later would run behind.
    EXPECT_EQ(proxy->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetStartTime(),
              source->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetStartTime());
    // Changes the source's anim midway, to show that the copy is renewed and not made once.
    source->animator.PlayAnim(ANIMCHANNEL_ALL, source->animator.GetAnim("pain"), gameLocal.time, 0);
    Frame();
    EXPECT_EQ(CurrentAnim(proxy), Anim(source, "pain")) << "follows every tick";
}

TEST_F(ModelProxies, RemovingTheSourceOrTheOwnerRemovesTheProxy) {
    // The first round deletes the source, the second the owner; either loss alone must end the
    // proxy.
    for (bool removeSource : {true, false}) {
        SCOPED_TRACE(removeSource);
        wqAnimatedEntity* source = Walker("walker", "50 0 0");
        zkEntity* owner = Viewer();
        Proxy<wqModelProxy>(source, owner);
        RunFor(50);
        ASSERT_NE(gameLocal.FindEntity("proxy"), nullptr);
        // The cast gives both branches the common type zkEntity pointer that the conditional
        // needs.
        delete (removeSource ? static_cast<zkEntity*>(source) : owner);
        Frame();
        Frame();
        // Looked up by name, because a pointer kept to the proxy would be dangling by now.
        EXPECT_EQ(gameLocal.FindEntity("proxy"), nullptr);
        // Clears the names for the next round. One of the two is already gone; its lookup gives
        // null, and deleting null does nothing.
        delete gameLocal.FindEntity("walker");
        delete gameLocal.FindEntity("viewer");
    }
}

TEST_F(ModelProxies, ATargetProxyBehindItsOwnerHidesAndCopiesNothing) {
    zkEntity* owner = Viewer();
    // The owner looks along +x. A source straight to the side at 0 50 0 is hidden, and so is 0.1
    // 40 0, only just ahead of that; 10 50 0 is shown though it lies mostly to the side.
    const struct {
        const char* origin;
        bool shown;
    } places[] = {
        {"-50 0 0", false},
        {"0.1 40 0", false},
        {"0 50 0", false},
        {"0.3 0 0", true},
        {"10 50 0", true},
    };
    int index = 0;
    for (const auto& place : places) {
        const std::string name = "target" + std::to_string(index);
        const std::string proxyName = "mark" + std::to_string(index++);
        wqAnimatedEntity* source = Walker(name.c_str(), place.origin);
        auto* proxy = Proxy<wqTargetProxy>(source, owner, {{"name", proxyName.c_str()}});
        // Called directly, so the result can be checked without running a frame.
        proxy->Refresh();
        EXPECT_EQ(proxy->IsHidden(), !place.shown) << place.origin;
        EXPECT_STREQ(ModelDefName(proxy), place.shown ? "blob" : "") << place.origin;
        // A hidden proxy has copied no anim either, which reads as 0.
        EXPECT_EQ(CurrentAnim(proxy), place.shown ? Anim(source, "move") : 0) << place.origin;
    }
}

TEST_F(ModelProxies, ATargetProxyFadesInOutAndBackFromWhereverItWas) {
    zkEntity* owner = Viewer();
    wqAnimatedEntity* source = Walker("target", "80 0 0");
    auto* proxy = Proxy<wqTargetProxy>(source, owner);
    // All the times below count from here, since the fade in starts with the spawn.
    const int spawned = gameLocal.time;
    EXPECT_FLOAT_EQ(proxy->Opacity(), 0.0f);
    RunUntil(spawned + 752);
    // The actual clock is used, as frames need not end exactly on the time asked for. At 752 ms
    // the opacity is 752 / 1500, about 0.5.
    EXPECT_NEAR(proxy->Opacity(), (gameLocal.time - spawned) / 1500.0f, 1e-4f);
    // Parm 3 is written when the proxy is updated and may trail by a frame; 16 ms of 1500 is about
    // 0.011, within the wider tolerance.
    EXPECT_NEAR(proxy->GetRenderEntity()->materialParms[3], proxy->Opacity(), 0.02f);
    RunUntil(spawned + wqTargetProxy::LIFETIME_MS - 16);
    EXPECT_FLOAT_EQ(proxy->Opacity(), 1.0f);
    // Half of the 1500 ms fade out has passed, so the opacity is near 0.5 and the removal is
    // already pending.
    RunUntil(spawned + wqTargetProxy::LIFETIME_MS + 750);
    const float fading = proxy->Opacity();
    EXPECT_LT(fading, 0.55f);
    EXPECT_GT(fading, 0.45f);
    // Refreshing halfway through the fade out must turn it round without a jump in opacity.
    proxy->Refresh();
    const int refreshed = gameLocal.time;
    EXPECT_FLOAT_EQ(proxy->Opacity(), fading) << "back in from where it was";
    RunUntil(refreshed + 750);
    // The new fade covers only the rest of the way, again over 1500 ms: from 0.5, after 750 ms, it
    // stands at 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(proxy->Opacity(), fading + (1.0f - fading) * (gameLocal.time - refreshed) / 1500.0f, 1e-4f);
    // Well past the moment when the first fade out would have ended, so a removal left pending
    // would have struck by now.
    RunUntil(refreshed + wqTargetProxy::LIFETIME_MS - 16);
    EXPECT_EQ(gameLocal.FindEntity("proxy"), proxy) << "the pending removal was cancelled";
    RunUntil(refreshed + wqTargetProxy::LIFETIME_MS + wqTargetProxy::FADE_MS + 32);
    EXPECT_EQ(gameLocal.FindEntity("proxy"), nullptr) << "gone after fading out unrefreshed";
}

TEST_F(ModelProxies, TargetProxiesNumberedThreeAndElevenShareTheirTint) {
    // The tint is 0.5 plus an eighth for each step of the number modulo 8: 3 and 11 both give 0.5
    // + 3/8 = 0.875, 8 gives 0.5 and 15 gives 0.5 + 7/8 = 1.375.
    const struct {
        const char* slot;
        float tint;
    } slots[] = {{"3", 0.875f}, {"11", 0.875f}, {"8", 0.5f}, {"15", 1.375f}};
    for (const auto& slot : slots) {
        auto* proxy = Spawn<wqTargetProxy>({{"name", (std::string("tint") + slot.slot).c_str()}, {"spawn_entnum", slot.slot}});
        // The tint depends on the slot, so the spawn must really have got the number it asked for.
        ASSERT_EQ(proxy->entityNumber, std::stoi(slot.slot));
        EXPECT_FLOAT_EQ(proxy->GetRenderEntity()->materialParms[5], slot.tint) << slot.slot;
        EXPECT_TRUE(proxy->GetRenderEntity()->weaponDepthRange);
        EXPECT_TRUE(proxy->IsNetworkSynced());
    }
}

TEST_F(ModelProxies, ASnapshotCarriesSourceOwnerViewAndFadeAndTakesOnlyLiveHandles) {
    zkEntity* owner = Viewer();
    wqAnimatedEntity* source = Walker("target", "80 0 0");
    auto* sent = Proxy<wqTargetProxy>(source, owner);
    // Stops partway through the fade in, at about 300 / 1500 = 0.2, so that the opacity compared
    // is neither of the end values.
    RunFor(300);
    auto* received = Spawn<wqTargetProxy>({{"name", "copy"}});
    uint8_t buffer[1024];
    zkBitMsg delta;
    delta.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    // Writer and reader are both set up without a base state; they must agree on this to read the
    // fields alike.
    writer.InitWriting(nullptr, nullptr, &delta);
    sent->WriteToSnapshot(writer);
    // Goes back to the start of the message, which the writing left at its end.
    delta.RestartReading();
    zkBitMsgDelta reader;
    reader.InitReading(nullptr, nullptr, &delta);
    received->ReadFromSnapshot(reader);
    EXPECT_EQ(received->GetSource(), source);
    EXPECT_EQ(received->GetOwner(), owner);
    EXPECT_EQ(received->GetRenderEntity()->surfaceOnlyInViewID, owner->entityNumber + 1);
    EXPECT_FLOAT_EQ(received->Opacity(), sent->Opacity());

    // A new proxy with no source yet, so a null source afterwards is not confused with one kept
    // from the first read.
    auto* stranger = Spawn<wqTargetProxy>({{"name", "stranger"}});
    // The handle must be taken while the source is alive, to check later that it no longer leads
    // to an entity.
    const int sourceHandle = gameLocal.HandleOf(source);
    delta.Init(buffer, sizeof(buffer));
    writer.InitWriting(nullptr, nullptr, &delta);
    // Written before the source is deleted, so the message names an entity that is gone by the
    // time it is read.
    sent->WriteToSnapshot(writer);
    delete source;
    ASSERT_EQ(gameLocal.EntityForHandle(sourceHandle), nullptr);
    delta.RestartReading();
    reader.InitReading(nullptr, nullptr, &delta);
    stranger->ReadFromSnapshot(reader);
    EXPECT_EQ(stranger->GetSource(), nullptr) << "a handle of no entity here is not taken";
    // The dead source does not spoil the rest: the owner in the same message is still taken.
    EXPECT_EQ(stranger->GetOwner(), owner);
}

// The fade's times and levels are checked as every snapshot float is: one that is no number, infinite or absurd
// fails the read with the game error of a bad snapshot; sound ones, a fade started late in a long map among them,
// are taken and the proxy fades on through the next frames.
TEST_F(ModelProxies, AFadeValueThatIsNoUsableNumberFailsTheSnapshot) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    zkEntity* owner = Viewer();
    wqAnimatedEntity* source = Walker("target", "80 0 0");
    auto* sent = Proxy<wqTargetProxy>(source, owner);
    auto* received = Spawn<wqTargetProxy>({{"name", "copy"}});
    const float now = static_cast<float>(gameLocal.time);
    // Each refused row spoils one value and keeps the others sound, so the error can only come
    // from that value. The start time 2.0e9 is large but still below 2147483647, the limit of a
    // 32-bit int.
    const struct {
        const char* name;
        float startTime, duration, startValue, endValue;
        bool refused;
    } cases[] = {
        {"a sound fade", now, 500.0f, 0.0f, 1.0f, false},
        {"a fade started late in a long map", 2.0e9f, 500.0f, 0.0f, 1.0f, false},
        {"a start time that is no number", nan, 500.0f, 0.0f, 1.0f, true},
        {"an infinite duration", now, INFINITY, 0.0f, 1.0f, true},
        {"an absurd end level", now, 500.0f, 0.0f, 1e30f, true},
        {"a start level that is no number", now, 500.0f, nan, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*received, [&](zkBitMsgDelta& msg) {
                // The qualified call writes only the base class's part. The four floats below take
                // the place of the target proxy's own fade, so their order must be the one its
                // reader expects.
                sent->wqModelProxy::WriteToSnapshot(msg);
                for (float value : {c.startTime, c.duration, c.startValue, c.endValue}) {
                    // Sent as raw bits, so that NaN and infinity arrive unchanged.
                    msg.WriteBits(FloatBits(value), 32);
                }
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // After a failed read the proxy's state is not looked at.
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(received->GetSource(), source);
        // Runs frames on the accepted values: the opacity has to stay between 0 and 1 even when
        // the fade starts far ahead of the clock.
        RunFor(100);
        EXPECT_TRUE(std::isfinite(received->Opacity()));
        EXPECT_GE(received->Opacity(), 0.0f);
        EXPECT_LE(received->Opacity(), 1.0f);
    }
}

TEST_F(ModelProxies, ATargetProxyComesBackFromALoadedSaveWithItsFade) {
    zkEntity* owner = Viewer();
    wqAnimatedEntity* source = Walker("target", "80 0 0");
    Proxy<wqTargetProxy>(source, owner);
    // Partway through the fade in, at about 600 / 1500 = 0.4, so a fade that began anew after the
    // load would show.
    RunFor(600);
    const float opacity = static_cast<wqTargetProxy*>(gameLocal.FindEntity("proxy"))->Opacity();
    ASSERT_EQ(SaveAndLoad(), "");
    // The proxy, its source and its owner are looked up by name again, since the load replaces the
    // entities.
    auto* back = static_cast<wqTargetProxy*>(gameLocal.FindEntity("proxy"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqTargetProxy::Type));
    EXPECT_EQ(back->GetSource(), gameLocal.FindEntity("target"));
    EXPECT_EQ(back->GetOwner(), gameLocal.FindEntity("viewer"));
    EXPECT_FLOAT_EQ(back->Opacity(), opacity);
    // One tick is enough for the loaded proxy to copy the model again.
    Frame();
    EXPECT_STREQ(ModelDefName(back), "blob") << "copies its source after the load";
    // The whole lifetime and fade counted from now, which is more than the proxy has left; its
    // removal must have survived the load.
    RunFor(wqTargetProxy::LIFETIME_MS + wqTargetProxy::FADE_MS);
    EXPECT_EQ(gameLocal.FindEntity("proxy"), nullptr) << "its fade-out still comes";
}

}  // namespace
