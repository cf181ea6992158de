#ifndef GAME_ANIM_DECLMODELDEF_H
#define GAME_ANIM_DECLMODELDEF_H

// A model definition (declaration type 5 "model"): an MD5 mesh, its default
// skin and visual offset, the joints of each animator channel and the named
// anims, each one to three synchronised md5anim files with options and
// frame commands. Anims are numbered from 1 in declaration order; inherited
// anims keep their numbers when redefined.

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Vector.h"
#include "framework/decl/Decl.h"
#include "game/anim/AnimTypes.h"

class zkAnim;
class zkMD5Anim;
class zkLexer;
class zkRenderModel;
class zkDeclSkin;

struct modelJointInfo_t {
    int num;
    int parentNum;  // -1 for the root
    int channel;    // 0 until a "channel" definition claims the joint
};

class zkDeclModelDef : public zkDecl {
public:
    static constexpr int MAX_ANIM_CHOICES = 64;  // numbered variants GetAnimByName chooses among

    zkDeclModelDef();
    ~zkDeclModelDef() override;
    zkDeclModelDef(const zkDeclModelDef&) = delete;
    zkDeclModelDef& operator=(const zkDeclModelDef&) = delete;

    const char* DefaultDefinition() const override { return "{ }"; }
    bool Parse(const char* text, int textLength) override;
    void FreeData() override;
    size_t MemorySize() const override { return sizeof(*this); }

    const zkDeclSkin* GetDefaultSkin() const { return skin; }
    const zkJointQuat* GetDefaultPose() const;
    void SetupJoints(int* numJoints, zkJointMat** jointList, zkBounds& frameBounds, bool removeOriginOffset) const;
    // The mesh, reloaded first when it was purged; null without one.
    zkRenderModel* ModelHandle() const;
    void GetJointList(const char* jointnames, zkList<int>& jointList) const;
    const modelJointInfo_t* FindJoint(const char* name) const;
    int NumAnims() const { return anims.Num() + 1; }
    const zkAnim* GetAnim(int index) const;
    int GetAnimByName(const char* name) const;
    const char* GetModelName() const;
    const zkVec3& GetVisualOffset() const { return offset; }
    const modelJointInfo_t* GetJoint(int jointHandle) const;
    const char* GetJointName(int jointHandle) const;
    int NumJoints() const { return joints.Num(); }
    const int* JointParents() const { return jointParents.Num() > 0 ? &jointParents[0] : nullptr; }
    int NumJointsOnChannel(int channel) const;
    const int* GetChannelJoints(int channel) const;
    const zkDict& ChannelDict() const { return channelDict; }

private:
    void CopyDecl(const zkDeclModelDef* decl);
    bool Fail(zkLexer& src, const char* fmt, ...) ZK_PRINTF_FORMAT(3, 4);
    bool ParseInherit(zkLexer& src, int& numDefaultAnims);
    bool ParseSkin(zkLexer& src);
    bool ParseMesh(zkLexer& src);
    bool ParseRemove(zkLexer& src, int& numDefaultAnims);
    bool ParseOffset(zkLexer& src);
    bool ParseChannel(zkLexer& src);
    bool ParseChannel2Num(zkLexer& src);
    bool ParseChannel4Anim(zkLexer& src);
    bool ParseAnim(zkLexer& src, int numDefaultAnims);
    bool ParseAnimFiles(zkLexer& src, zkMD5Anim** md5anims, int& numAnims);
    bool ParseAnimOptions(zkLexer& src, zkAnim* anim);
    bool ParseFrameCommandLine(zkLexer& src, zkAnim* anim);
    void ApplyJointListWord(const char* word, const char* jointnames, zkList<int>& jointList) const;
    int ChannelNumber(const char* channelName) const;

    zkDict channelDict;
    zkVec3 offset;
    zkList<modelJointInfo_t> joints;
    zkList<int> jointParents;
    zkList<int> channelJoints[ANIM_NUM_CHANNELS];
    zkRenderModel* modelHandle;
    zkList<zkAnim*> anims;
    const zkDeclSkin* skin;
};

inline zkDecl* AllocModelDef() { return new zkDeclModelDef; }

#endif
