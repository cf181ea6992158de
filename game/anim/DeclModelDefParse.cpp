// Parsing a model definition's text.

#include <cstdlib>
#include <iterator>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/specific/anim/Anim.h"

namespace {

constexpr const char* MESH_EXTENSION = "md5mesh";
constexpr int NUMBER_FLOAT_ONLY = 0x80;

struct animOption_t {
    const char* keyword;
    unsigned char flag;
};

// ParseAnimOptions walks this whole table for each word in an anim's block and ORs the flags
// together, so a new option needs no more than a row here.
const animOption_t animOptions[] = {
    {"prevent_idle_override", ANIMFLAG_PREVENT_IDLE_OVERRIDE},
    {"random_cycle_start", ANIMFLAG_RANDOM_CYCLE_START},
    {"ai_no_turn", ANIMFLAG_AI_NO_TURN},
    {"anim_turn", ANIMFLAG_ANIM_TURN},
};

// Channels a "channel" definition may name ("all" cannot be named).
const char* const namedChannels[] = {"torso", "legs", "head", "eyelids"};

// Tests plain ASCII digits by range, so the result does not depend on the locale and a negative
// char is no hazard.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Dispatches on one keyword at a time. Each handler consumes its own arguments, which leaves the
// loop at the next keyword, and a false result abandons the rest of the text. Order matters inside
// the text: "mesh" has to come before "anim" and "channel", "inherit" before the anims it lets a
// definition redefine or remove, and "channel2num" before a "channel" that relies on its number.
// Text that runs out without a closing brace ends the loop just as the brace does.
bool zkDeclModelDef::Parse(const char* text, int textLength) {
    zkLexer src(DECL_LEXER_FLAGS);
    src.LoadMemory(text, textLength, GetSourceFile(), GetSourceLine());
    // The inherited anims are the first numDefaultAnims entries of the list. Without an "inherit"
    // it stays 0, so no anim may be redefined or removed.
    int numDefaultAnims = 0;
    src.SkipUntilString("{");
    zkToken token;
    while (src.ReadToken(&token) && token.text != "}") {
        bool ok = true;
        if (token.text == "inherit") {
            ok = ParseInherit(src, numDefaultAnims);
        } else if (token.text == "skin") {
            ok = ParseSkin(src);
        } else if (token.text == "mesh") {
            ok = ParseMesh(src);
        } else if (token.text == "remove") {
            ok = ParseRemove(src, numDefaultAnims);
        } else if (token.text == "anim") {
            ok = modelHandle == nullptr ? Fail(src, "Must specify mesh before defining anims")
                                        : ParseAnim(src, numDefaultAnims);
        } else if (token.text == "offset") {
            ok = ParseOffset(src);
        } else if (token.text == "channel") {
            ok = ParseChannel(src);
        } else if (token.text == "channel2num") {
            ok = ParseChannel2Num(src);
        } else if (token.text == "channel4anim") {
            ok = ParseChannel4Anim(src);
        } else {
            ok = Fail(src, "unknown token '%s'", token.text.c_str());
        }
        if (!ok) {
            return false;
        }
    }
    // No more anims can arrive, so the capacity is set to the exact count. The pointers themselves
    // stay as they are.
    if (anims.Num() > 0) {
        anims.Resize(anims.Num());
    }
    return true;
}

bool zkDeclModelDef::ParseInherit(zkLexer& src, int& numDefaultAnims) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        return Fail(src, "Unexpected end of file");
    }
    const auto* copy =
        static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, token.text.c_str(), false));
    // An unknown parent is only a warning: parsing goes on with nothing inherited and
    // numDefaultAnims unchanged.
    if (copy == nullptr) {
        common->Warning("Unknown model definition '%s'", token.text.c_str());
        return true;
    }
    // A parent that is itself defaulted has nothing worth inheriting, so this definition is made
    // default as well and the parse stops.
    if (copy->GetState() == DS_DEFAULTED) {
        common->Warning("inherited model definition '%s' defaulted", token.text.c_str());
        MakeDefault();
        return false;
    }
    // A definition that names itself has nothing to copy, and copying onto itself would use one
    // object as both source and target.
    if (copy != this) {
        CopyDecl(copy);
    }
    // Taken after the copy, so it covers each anim in the list at this moment. With 5 in the list,
    // indexes 0 to 4 count as inherited, and the next new anim goes to index 5.
    numDefaultAnims = anims.Num();
    return true;
}

bool zkDeclModelDef::ParseSkin(zkLexer& src) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        return Fail(src, "Unexpected end of file");
    }
    skin = declManager->FindSkin(token.text.c_str(), true);
    if (skin == nullptr) {
        return Fail(src, "Skin '%s' not found", token.text.c_str());
    }
    return true;
}

// Accepts only names with the md5mesh extension, then rebuilds the joint tables from the render
// model. The anims and channels parsed later check their joints against modelHandle and these
// tables.
bool zkDeclModelDef::ParseMesh(zkLexer& src) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        return Fail(src, "Unexpected end of file");
    }
    zkStr extension;
    token.text.GetFileExtension(extension);
    if (extension != MESH_EXTENSION) {
        return Fail(src, "Invalid model for MD5 mesh");
    }
    modelHandle = FindRenderModel(token.text.c_str());
    if (modelHandle == nullptr) {
        return Fail(src, "Model '%s' not found", token.text.c_str());
    }
    // The lookup can succeed and still yield a default model, so the null check above is not
    // enough.
    if (RenderModelIsDefault(modelHandle)) {
        return Fail(src, "Model '%s' defaulted", token.text.c_str());
    }
    const int num = RenderModelNumJoints(modelHandle);
    // Zero joints is let through with a warning. The loop below then does nothing and the joint
    // tables stay empty.
    if (num == 0) {
        src.Warning("Model '%s' has no joints", token.text.c_str());
    }
    // Frames are built in scratch sized by the joint count: a mesh past the cap is refused here.
    if (num > ANIM_MAX_JOINTS) {
        return Fail(src, "Model '%s' has too many joints (%d)", token.text.c_str(), num);
    }
    // Joints of a mesh set earlier are dropped, so that index i in joints and in jointParents is
    // joint i of the new mesh.
    joints.Clear();
    jointParents.Clear();
    channelJoints[ANIMCHANNEL_ALL].Clear();
    // Reserves capacity without changing the count, since Append does the filling. The minimum of
    // 1 keeps a mesh without joints from asking for a capacity of zero.
    joints.Resize(num > 0 ? num : 1);
    for (int i = 0; i < num; i++) {
        const int parent = RenderModelJointParent(modelHandle, i);
        joints.Append(modelJointInfo_t{i, parent, ANIMCHANNEL_ALL});
        jointParents.Append(parent);
        channelJoints[ANIMCHANNEL_ALL].Append(i);
    }
    return true;
}

// Deletes each anim whose name or full name equals the word, so one "remove" can take away several
// numbered variants. Only inherited anims may be removed.
bool zkDeclModelDef::ParseRemove(zkLexer& src, int& numDefaultAnims) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        return Fail(src, "Unexpected end of file");
    }
    bool found = false;
    bool notInherited = false;
    // Runs from the end because RemoveIndex moves later entries down: the indexes still to be
    // visited are not disturbed.
    for (int i = anims.Num() - 1; i >= 0; i--) {
        if (token.text != anims[i]->Name() && token.text != anims[i]->FullName()) {
            continue;
        }
        found = true;
        if (i >= numDefaultAnims) {
            notInherited = true;
        } else {
            // Keeps the inherited anims at the front of the count. With 5 inherited, removing
            // index 2 moves 3 and 4 down to 2 and 3, and the count of 4 still covers them.
            numDefaultAnims--;
        }
        delete anims[i];
        anims.RemoveIndex(i);
    }
    if (!found) {
        return Fail(src, "Couldn't find anim '%s' to remove", token.text.c_str());
    }
    // Checked after the loop, when the matching anims are already deleted; the false result then
    // ends the parse.
    if (notInherited) {
        return Fail(src, "Anim '%s' was not inherited.  Anim should be removed from the model def.",
                    token.text.c_str());
    }
    return true;
}

bool zkDeclModelDef::ParseOffset(zkLexer& src) {
    if (!src.Parse1DMatrix(3, offset.ToFloatPtr())) {
        return Fail(src, "Expected vector following 'offset'");
    }
    return true;
}

// Turns a channel name into its number, or -1 if it has none within 0 to ANIM_NUM_CHANNELS - 1. An
// entry in channelDict goes first; the fixed names are tried when there is no entry or its number
// is negative.
int zkDeclModelDef::ChannelNumber(const char* channelName) const {
    int channel = -1;
    if (channelDict.FindKey(channelName) != nullptr) {
        channel = std::atoi(channelDict.GetString(channelName));
    }
    if (channel < 0) {
        for (int i = 0; i < static_cast<int>(std::size(namedChannels)); i++) {
            if (zkStr::CompareNoCase(namedChannels[i], channelName) == 0) {
                // The position in namedChannels plus one, as 0 is the channel of all joints:
                // "legs" at index 1 gives 2. Reordering that table would renumber the channels.
                channel = i + 1;
            }
        }
    }
    return channel >= 0 && channel < ANIM_NUM_CHANNELS ? channel : -1;
}

bool zkDeclModelDef::ParseChannel(zkLexer& src) {
    // The joint names in the list are resolved against the mesh, and the numbers found index the
    // joints table that ParseMesh filled.
    if (modelHandle == nullptr) {
        return Fail(src, "Must specify mesh before defining channels");
    }
    zkToken token;
    if (!src.ReadToken(&token)) {
        return Fail(src, "Unexpected end of file");
    }
    const zkStr channelName = token.text;
    if (!src.CheckTokenString("(")) {
        return Fail(src, "Expected { after '%s'\n", channelName.c_str());
    }
    const int channel = ChannelNumber(channelName.c_str());
    if (channel < 0) {
        return Fail(src, "Unknown channel '%s'", channelName.c_str());
    }
    zkStr jointnames;
    while (true) {
        if (!src.ReadToken(&token)) {
            return Fail(src, "Unexpected end of file");
        }
        if (token.text == ")") {
            break;
        }
        // Rebuilds the list as one string for GetJointList. The marks "*" and "-" get no space
        // after them, so they stay attached to their joint: the tokens - * neck become "-*neck ".
        jointnames += token.text;
        if (token.text != "*" && token.text != "-") {
            jointnames += " ";
        }
    }
    zkList<int> jointList;
    GetJointList(jointnames.c_str(), jointList);
    // The channel's list is built anew from this definition, not added to.
    channelJoints[channel].Clear();
    for (int i = 0; i < jointList.Num(); i++) {
        const int num = jointList[i];
        // A joint that already has a channel keeps it: the later claim is reported and skipped, so
        // the order of the "channel" definitions decides who gets a shared joint.
        if (joints[num].channel != ANIMCHANNEL_ALL) {
            src.Warning("Joint '%s' assigned to multiple channels", RenderModelJointName(modelHandle, num));
            continue;
        }
        joints[num].channel = channel;
        channelJoints[channel].Append(num);
    }
    return true;
}

// Stores the number as text, unchecked. ChannelNumber converts it and tests its range when a
// "channel" definition uses the name.
bool zkDeclModelDef::ParseChannel2Num(zkLexer& src) {
    zkToken name;
    zkToken num;
    if (!src.ReadToken(&name)) {
        gameLocal.Warning("Unexpected end of file when looking for channel2num name");
        return false;
    }
    if (!src.ReadToken(&num)) {
        gameLocal.Warning("Unexpected end of file when looking for channel2num num");
        return false;
    }
    channelDict.Set(name.text.c_str(), num.text.c_str());
    return true;
}

bool zkDeclModelDef::ParseChannel4Anim(zkLexer& src) {
    zkToken anim;
    zkToken channel;
    if (!src.ReadToken(&anim)) {
        gameLocal.Warning("Unexpected end of file when looking for channel4anim anim");
        return false;
    }
    if (!src.ReadToken(&channel)) {
        gameLocal.Warning("Unexpected end of file when looking for channel4anim channel");
        return false;
    }
    // The prefix keeps these entries apart from the channel2num names in the same dictionary: anim
    // "run" on "legs" is stored as "channel4anim_run" with the value "legs".
    channelDict.Set((zkStr("channel4anim_") + anim.text).c_str(), channel.text.c_str());
    return true;
}

bool zkDeclModelDef::ParseAnim(zkLexer& src, int numDefaultAnims) {
    zkToken realname;
    if (!src.ReadToken(&realname)) {
        return Fail(src, "Unexpected end of file");
    }
    const zkStr& fullName = realname.text;
    // Strips trailing digits to get the alias that numbered variants share: for "walk12" last
    // stops at 3 and the alias is "walk". The scan halts at index 0, so "123" and "a1" both end
    // there and are refused; an accepted alias has at least two characters.
    int last = fullName.Length() - 1;
    while (last > 0 && IsDigit(fullName[last])) {
        last--;
    }
    if (fullName.Length() < 2 || last == 0) {
        return Fail(src, "Invalid animation name '%s'", fullName.c_str());
    }
    const zkStr alias = fullName.Left(last + 1);

    zkAnim* anim = nullptr;
    // Compares full names, so "walk1" and "walk2" are separate anims under one alias. A match at
    // or past numDefaultAnims was defined in this text and is a duplicate.
    for (int i = 0; i < anims.Num(); i++) {
        if (fullName == anims[i]->FullName()) {
            if (i >= numDefaultAnims) {
                return Fail(src, "Duplicate anim '%s'", fullName.c_str());
            }
            anim = anims[i];  // an inherited anim, redefined in place
            break;
        }
    }
    if (anim == nullptr) {
        // Appended before its files are read, so the list already holds the pointer when
        // ParseAnimFiles fails and returns early.
        anim = new wqAnim();
        anims.Append(anim);
    }
    zkMD5Anim* md5anims[ANIM_MAX_SYNCED_ANIMS] = {};
    int numAnims = 0;
    if (!ParseAnimFiles(src, md5anims, numAnims)) {
        return false;
    }
    // Runs only once all files are accepted, and before the options, whose frame commands are
    // added to this same anim.
    anim->SetAnim(this, fullName.c_str(), alias.c_str(), numAnims, md5anims);
    // The option block may be absent; the anim is complete without it.
    if (!src.CheckTokenString("{")) {
        return true;
    }
    return ParseAnimOptions(src, anim);
}

// Reads one file name, then another after each comma. numAnims counts the filled slots of
// md5anims, and the entries beyond it stay null.
bool zkDeclModelDef::ParseAnimFiles(zkLexer& src, zkMD5Anim** md5anims, int& numAnims) {
    zkToken token;
    do {
        if (!src.ReadToken(&token)) {
            return Fail(src, "Unexpected end of file");
        }
        zkMD5Anim* md5anim = animManager.GetAnim(token.text.c_str());
        if (md5anim == nullptr) {
            return Fail(src, "Couldn't load anim '%s'", token.text.c_str());
        }
        md5anim->CheckModelHierarchy(modelHandle);
        // Anims played in sync share one time, so each later file must last as long as the first.
        if (numAnims > 0 && md5anim->Length() != md5anims[0]->Length()) {
            return Fail(src, "Anim '%s' does not match length of anim '%s'", md5anim->Name(), md5anims[0]->Name());
        }
        // Tested before the write below, which would otherwise pass the end of the caller's array.
        if (numAnims >= ANIM_MAX_SYNCED_ANIMS) {
            return Fail(src, "Exceeded max synced anims (%d)", ANIM_MAX_SYNCED_ANIMS);
        }
        md5anims[numAnims++] = md5anim;
    } while (src.CheckTokenString(","));
    return true;
}

// Collects the flags locally and sets them once at the closing brace, so a block that fails
// part-way leaves the anim's flags untouched, and one without option words sets 0.
bool zkDeclModelDef::ParseAnimOptions(zkLexer& src, zkAnim* anim) {
    unsigned char flags = 0;
    zkToken token;
    while (true) {
        if (!src.ReadToken(&token)) {
            return Fail(src, "Unexpected end of file");
        }
        if (token.text == "}") {
            break;
        }
        bool option = false;
        for (const animOption_t& entry : animOptions) {
            if (token.text == entry.keyword) {
                flags |= entry.flag;
                option = true;
            }
        }
        if (option) {
            continue;
        }
        if (token.text != "frame") {
            return Fail(src, "Unknown command '%s'", token.text.c_str());
        }
        if (!ParseFrameCommandLine(src, anim)) {
            return false;
        }
    }
    anim->SetAnimFlags(flags);
    return true;
}

bool zkDeclModelDef::ParseFrameCommandLine(zkLexer& src, zkAnim* anim) {
    zkToken token;
    // The number must stand on the same line as "frame"; otherwise the first word of the next line
    // would be taken for it.
    if (!src.ReadTokenOnLine(&token)) {
        return Fail(src, "Missing frame # after 'frame'");
    }
    // The lexer delivers a minus sign as a token of its own, so a negative frame number is caught
    // here, before its digits.
    if (token.type == TokenType_Punctuation && token.text == "-") {
        return Fail(src, "Invalid frame # after 'frame'");
    }
    if (token.type != TokenType_Number || token.subtype == NUMBER_FLOAT_ONLY) {
        src.Error("expected integer value, found '%s'", token.text.c_str());
    }
    const int framenum = token.GetIntValue();
    // AddFrameCommand reads the command itself from src and returns null on success or a message.
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    if (const char* error = anim->AddFrameCommand(this, framenum, src); error != nullptr) {
        return Fail(src, "%s", error);
    }
    return true;
}
