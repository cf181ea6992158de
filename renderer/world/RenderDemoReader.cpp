// The reading side of the render records written by the render world and
// the render system.

#include "renderer/world/RenderDemoReader.h"

#include <algorithm>

#include "baselib/math/JointTransform.h"
#include "framework/files/DemoFile.h"
#include "renderer/world/RenderDemoCommands.h"

namespace {

// Counts read from a file are untrusted; no real demo comes near these.
constexpr int MAX_DEMO_JOINTS = 4096;
// Applies separately to a batch's vertices, indexes and surfaces. At the limit of 1,048,576
// vertices, 14 floats each make 14,680,064, so the products passed to ReserveFor still fit an int.
constexpr int MAX_DEMO_GUI_ELEMENTS = 1 << 20;
constexpr int GUI_VERTEX_FLOATS = 14;
// Lists are reserved up to this many elements ahead of the data.
constexpr int DEMO_RESERVE_ELEMENTS = 4096;

// Only zero against nonzero survives: a word of 1 or of -5 both mean the reference was set.
bool ReadPresence(zkDemoFile* demo) {
    int word = 0;
    demo->ReadInt(word);
    return word != 0;
}

void ReadFloats(zkDemoFile* demo, float* values, int count) {
    for (int i = 0; i < count; i++) {
        demo->ReadFloat(values[i]);
    }
}

// A null result becomes an empty name, since a std::string cannot be built from a null pointer.
// Playback treats an empty name like an absent reference.
std::string ReadName(zkDemoFile* demo) {
    const char* text = demo->ReadHashString();
    return text != nullptr ? text : "";
}

// The order of the reads is the format: fields carry no tags or lengths, so adding, dropping or
// moving one shifts everything after it. The fixed fields come first, then the names, then the
// joints. Returns false only for a joint count out of range.
bool ReadEntity(zkDemoFile* demo, demoEntityRecord_t& e) {
    renderEntity_t& f = e.fields;
    e.hasModel = ReadPresence(demo);
    demo->ReadInt(f.gameEntityNumber);
    demo->ReadInt(f.gameTag);
    demo->ReadVec3(f.bounds.min);
    demo->ReadVec3(f.bounds.max);
    e.hasCallback = ReadPresence(demo);
    e.hasCallbackData = ReadPresence(demo);
    demo->ReadInt(f.suppressSurfaceInViewID);
    demo->ReadInt(f.shadowHiddenInViewID);
    demo->ReadInt(f.shadowHiddenFromLightID);
    demo->ReadInt(f.surfaceOnlyInViewID);
    demo->ReadVec3(f.origin);
    demo->ReadMat3(f.axis);
    e.hasReplacementMaterial = ReadPresence(demo);
    e.hasReferenceMaterial = ReadPresence(demo);
    e.hasSkin = ReadPresence(demo);
    e.hasSoundEmitter = ReadPresence(demo);
    ReadFloats(demo, f.materialParms, MAX_ENTITY_MATERIAL_PARMS);
    for (bool& gui : e.hasGui) {
        gui = ReadPresence(demo);
    }
    e.hasRemoteCamera = ReadPresence(demo);
    demo->ReadInt(f.numJoints);
    e.hasJoints = ReadPresence(demo);
    demo->ReadFloat(f.depthPullIn);
    demo->ReadBool(f.noSelfShadow);
    demo->ReadBool(f.castsNoShadow);
    demo->ReadBool(f.noDynamicInteractions);
    // This flag takes a whole int in the stream, unlike the three read with ReadBool just before
    // it.
    int alwaysUpdate = 0;
    demo->ReadInt(alwaysUpdate);
    f.alwaysUpdate = alwaysUpdate != 0;
    // A name is in the stream only when its flag was set, so reading one unconditionally would
    // consume the data that follows. The names also come in a different order from their flags:
    // the skin precedes the model, and the reference material is last.
    if (e.hasReplacementMaterial) {
        e.replacementMaterialName = ReadName(demo);
    }
    if (e.hasSkin) {
        e.skinName = ReadName(demo);
    }
    if (e.hasModel) {
        e.modelName = ReadName(demo);
    }
    if (e.hasReferenceMaterial) {
        e.referenceMaterialName = ReadName(demo);
    }
    // The count has to pass before it sizes the joint array. A negative one would turn into a huge
    // size_t in the resize below.
    if (f.numJoints < 0 || f.numJoints > MAX_DEMO_JOINTS) {
        return false;
    }
    // A positive count without the presence flag has no joint data behind it. The count then stays
    // in the fields while the joints remain empty; ApplyDemoEntity sets the count again from the
    // joints actually held.
    if (f.numJoints > 0 && e.hasJoints) {
        e.joints.resize(static_cast<size_t>(f.numJoints) * zkJointMat::FLOATS);
        ReadFloats(demo, e.joints.data(), static_cast<int>(e.joints.size()));
    }
    return true;
}

void ReadLight(zkDemoFile* demo, demoLightRecord_t& l) {
    renderLightParms_t& f = l.fields;
    demo->ReadMat3(f.axis);
    demo->ReadVec3(f.origin);
    demo->ReadInt(f.lightHiddenInViewID);
    demo->ReadInt(f.lightOnlyInViewID);
    demo->ReadBool(f.noShadows);
    demo->ReadBool(f.specularOff);
    demo->ReadBool(f.pointShape);
    demo->ReadBool(f.parallel);
    // The list order is the stream order: seven vectors, 21 floats in a row.
    for (zkVec3* v : {&f.radiusExtents, &f.shadowCenter, &f.projTarget, &f.projRight, &f.projUp, &f.projStart,
                      &f.projEnd}) {
        demo->ReadVec3(*v);
    }
    l.hasPrelightModel = ReadPresence(demo);
    demo->ReadInt(f.lightNumber);
    l.hasMaterial = ReadPresence(demo);
    ReadFloats(demo, f.materialParms, MAX_ENTITY_MATERIAL_PARMS);
    l.hasSoundEmitter = ReadPresence(demo);
    if (l.hasPrelightModel) {
        l.prelightModelName = ReadName(demo);
    }
    if (l.hasMaterial) {
        l.materialName = ReadName(demo);
    }
}

void ReadView(zkDemoFile* demo, renderDemoRecord_t& r) {
    renderViewParms_t& v = r.view;
    demo->ReadInt(v.viewNumber);
    demo->ReadInt(v.x);
    demo->ReadInt(v.y);
    demo->ReadInt(v.width);
    demo->ReadInt(v.height);
    demo->ReadFloat(v.fov_horizontal);
    demo->ReadFloat(v.fov_y);
    demo->ReadVec3(v.viewOrigin);
    demo->ReadMat3(v.viewAxis);
    demo->ReadBool(v.nearClipQuarter);
    demo->ReadBool(v.updateForCapture);
    // Two bytes of the record have no field here. They are still read, so that the view time
    // starts at the right byte.
    unsigned char unused = 0;
    demo->ReadUnsignedChar(unused);
    demo->ReadUnsignedChar(unused);
    demo->ReadInt(v.viewTimeMs);
    ReadFloats(demo, v.materialParms, MAX_GLOBAL_MATERIAL_PARMS);
    // Unlike entity and light materials, the override material has no name read after its flag.
    r.hasOverrideMaterial = ReadPresence(demo);
}

// On false the elements behind the count are left unread, so the caller has to give up on the
// batch.
bool ReadCount(zkDemoFile* demo, int& count) {
    demo->ReadInt(count);
    return count >= 0 && count <= MAX_DEMO_GUI_ELEMENTS;
}

// A batch's counts size nothing before its elements arrive: each element is appended while the demo still
// delivers bytes, so a count in a cut or forged record costs only what the file holds. The replay drops
// surfaces that reach past the arrays read.
template <class T>
void ReserveFor(std::vector<T>& list, int count) {
    // The count has already passed ReadCount, so the cast cannot see a negative value. For
    // example, 300 vertices ask for 4200 floats and 4096 are reserved; the vector grows by itself
    // for the rest.
    list.reserve(static_cast<size_t>(std::min(count, DEMO_RESERVE_ELEMENTS)));
}

bool ReadGuiBatch(zkDemoFile* demo, demoGuiBatch_t& gui) {
    int numVerts = 0;
    if (!ReadCount(demo, numVerts)) {
        return false;
    }
    ReserveFor(gui.verts, numVerts * GUI_VERTEX_FLOATS);
    ReserveFor(gui.colours, numVerts * 4);
    // The end of data is tested between vertices, not inside one. Each pass appends 14 floats and
    // 4 colour bytes, so the two arrays always describe the same number of vertices.
    for (int i = 0; i < numVerts && !demo->ReadCutShort(); i++) {
        float vert[GUI_VERTEX_FLOATS];
        ReadFloats(demo, vert, GUI_VERTEX_FLOATS);
        gui.verts.insert(gui.verts.end(), vert, vert + GUI_VERTEX_FLOATS);
        for (int c = 0; c < 4; c++) {
            unsigned char colour = 0;
            demo->ReadUnsignedChar(colour);
            gui.colours.push_back(colour);
        }
    }
    int numIndexes = 0;
    if (!ReadCount(demo, numIndexes)) {
        return false;
    }
    ReserveFor(gui.indexes, numIndexes);
    for (int i = 0; i < numIndexes && !demo->ReadCutShort(); i++) {
        int index = 0;
        demo->ReadInt(index);
        gui.indexes.push_back(index);
    }
    int numSurfaces = 0;
    if (!ReadCount(demo, numSurfaces)) {
        return false;
    }
    ReserveFor(gui.surfaces, numSurfaces);
    for (int i = 0; i < numSurfaces && !demo->ReadCutShort(); i++) {
        demoGuiSurface_t& s = gui.surfaces.emplace_back();
        s.hasMaterial = ReadPresence(demo);
        ReadFloats(demo, s.colour, 4);
        demo->ReadInt(s.firstVert);
        demo->ReadInt(s.numVerts);
        demo->ReadInt(s.firstIndex);
        demo->ReadInt(s.numIndexes);
        // The name is read whether or not the material flag is set, unlike the names of entities
        // and lights.
        s.materialName = ReadName(demo);
    }
    // A batch that ended early also returns true, with shorter arrays. The counts read are not
    // kept, so the vector sizes are the only measure of what arrived.
    return true;
}

}  // namespace

bool R_ReadRenderDemoRecord(zkDemoFile* demo, renderDemoRecord_t& record) {
    // The reset matters when a record is reused: the batch reader appends to its vectors, and
    // names are assigned only when present, so old contents would otherwise carry over.
    record = renderDemoRecord_t{};
    demo->ReadInt(record.command);
    switch (record.command) {
        case DC_RENDERVIEW:
            ReadView(demo, record);
            return true;
        case DC_UPDATE_ENTITYDEF:
            // The handle is passed on as read; ApplyDemoEntity checks its range before using it.
            demo->ReadInt(record.handle);
            return ReadEntity(demo, record.entity);
        case DC_UPDATE_LIGHTDEF:
            demo->ReadInt(record.handle);
            ReadLight(demo, record.light);
            return true;
        case DC_DELETE_ENTITYDEF:
        case DC_DELETE_LIGHTDEF:
            demo->ReadInt(record.handle);
            return true;
        case DC_WORLD_LOAD: {
            demo->ReadInt(record.worldVersion);
            demo->ReadInt(record.entityRecordSize);
            demo->ReadInt(record.lightRecordSize);
            char name[DEMO_MAP_NAME_BYTES] = {};
            demo->Read(name, DEMO_MAP_NAME_BYTES);
            // All 256 bytes are consumed however short the name is, and the last is forced to zero
            // so the string assignment below stops inside the buffer. A name of 255 characters
            // survives whole.
            name[DEMO_MAP_NAME_BYTES - 1] = '\0';
            record.mapName = name;
            return true;
        }
        case DC_CROP_RENDER:
            demo->ReadInt(record.cropWidth);
            demo->ReadInt(record.cropHeight);
            demo->ReadInt(record.cropPowerOfTwo);
            return true;
        case DC_UNCROP:
        case DC_END_FRAME:
            return true;
        case DC_CAPTURE_RENDER:
            record.captureName = ReadName(demo);
            return true;
        case DC_PORTAL_BLOCK_BITS:
            // The handle holds a portal number here, counted from 1; ApplyDemoRecord ignores one
            // outside the map's portals.
            demo->ReadInt(record.handle);
            demo->ReadInt(record.blockBits);
            return true;
        case DC_GUI_BATCH:
            return ReadGuiBatch(demo, record.gui);
        default:
            // Records carry no length, so the payload of an unknown command, such as 11 or 13,
            // cannot be skipped to reach the next record.
            return false;
    }
}
