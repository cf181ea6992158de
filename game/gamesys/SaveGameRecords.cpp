// Stream forms of the records that the engine defines and game objects
// hold: contacts, traces, trace models, user commands and sound references. Each record is
// written field by field in one fixed order; run-time pointers are stored by
// name and resolved again on reading.

#include "baselib/core/Exception.h"
#include "baselib/geometry/TraceModel.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "framework/input/UsercmdGen.h"
#include "game/gamesys/SaveGame.h"
#include "renderer/material/Material.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundWorld.h"

namespace {

// Padding bytes after a trace model's convex flag, written as zeros.
constexpr int TRACE_MODEL_PADDING = 3;

}  // namespace

// The stream has no field tags, so this order is the format: ReadContactInfo must make the
// matching calls in the same sequence, or every value after the first mismatch is read from the
// wrong bytes. A field added here also needs a build number check on the reading side, so that
// older streams still line up.
void zkSaveGame::WriteContactInfo(const contactPoint_t& contact) {
    WriteInt(contact.type);
    WriteVec3(contact.point);
    WriteVec3(contact.normal);
    WriteFloat(contact.dist);
    WriteInt(contact.contents);
    // The material goes out as its name, "" for none, so a contact record varies in length and
    // cannot be skipped by a fixed byte count.
    WriteMaterial(contact.material);
    WriteInt(contact.modelFeature);
    WriteInt(contact.trmFeature);
    WriteInt(contact.entityNum);
    WriteInt(contact.contactId);
}

void zkRestoreGame::ReadContactInfo(contactPoint_t& contact) {
    ReadInt(contact.type);
    ReadVec3(contact.point);
    ReadVec3(contact.normal);
    ReadFloat(contact.dist);
    ReadInt(contact.contents);
    // Looks the stored name up again; a name that is no longer known gives the manager's default
    // material instead of failing the load.
    ReadMaterial(contact.material);
    ReadInt(contact.modelFeature);
    ReadInt(contact.trmFeature);
    ReadInt(contact.entityNum);
    ReadInt(contact.contactId);
}

void zkSaveGame::WriteTrace(const traceResult_t& trace) {
    WriteFloat(trace.fraction);
    WriteVec3(trace.endpos);
    WriteMat3(trace.endAxis);
    // The contact is nested as a whole, so any change to the contact record changes the trace
    // record too.
    WriteContactInfo(trace.c);
}

void zkRestoreGame::ReadTrace(traceResult_t& trace) {
    ReadFloat(trace.fraction);
    ReadVec3(trace.endpos);
    ReadMat3(trace.endAxis);
    ReadContactInfo(trace.c);
}

void zkSaveGame::WriteTraceModel(const zkTraceModel& trace) {
    // Every slot is written whatever the counts, so the form has one size.
    WriteInt(trace.type);
    WriteInt(trace.numVerts);
    // The loop runs over the whole array, not up to numVerts; the count only records how many
    // slots are in use. The edge and polygon loops work the same way.
    for (const zkVec3& vert : trace.verts) {
        WriteVec3(vert);
    }
    WriteInt(trace.numEdges);
    for (const zkTraceModelEdge& edge : trace.edges) {
        WriteInt(edge.v[0]);
        WriteInt(edge.v[1]);
        WriteVec3(edge.normal);
    }
    WriteInt(trace.numPolys);
    for (const zkTraceModelPolygon& poly : trace.polys) {
        WriteVec3(poly.normal);
        WriteFloat(poly.dist);
        WriteBounds(poly.bounds);
        WriteInt(poly.numEdges);
        for (int edge : poly.edges) {
            WriteInt(edge);
        }
    }
    WriteVec3(trace.offset);
    WriteBounds(trace.bounds);
    WriteBool(trace.isConvex);
    const unsigned char padding[TRACE_MODEL_PADDING] = {};
    Write(padding, TRACE_MODEL_PADDING);
}

// Mirrors WriteTraceModel slot for slot. The range checks cover unused slots as well, so those
// must also have held values in range when the model was written, or the load ends in Error.
void zkRestoreGame::ReadTraceModel(zkTraceModel& trace) {
    // Counts and feature numbers index the fixed slot arrays wherever the
    // model is used, so a stored value outside them is refused here.
    auto readIndex = [this](int& value, int low, int high) {
        // Both bounds are inclusive. A count may equal its maximum, meaning a full array, while a
        // vertex index stops at the maximum minus one. Error does not return, so a refused value
        // is never used by the reads that follow.
        ReadInt(value);
        if (value < low || value > high) {
            Error("zkRestoreGame::ReadTraceModel: value %d outside %d..%d", value, low, high);
        }
    };
    ReadInt(trace.type);
    readIndex(trace.numVerts, 0, MAX_TRACEMODEL_VERTS);
    for (zkVec3& vert : trace.verts) {
        ReadVec3(vert);
    }
    readIndex(trace.numEdges, 0, MAX_TRACEMODEL_EDGES);
    for (zkTraceModelEdge& edge : trace.edges) {
        readIndex(edge.v[0], 0, MAX_TRACEMODEL_VERTS - 1);
        readIndex(edge.v[1], 0, MAX_TRACEMODEL_VERTS - 1);
        ReadVec3(edge.normal);
    }
    readIndex(trace.numPolys, 0, MAX_TRACEMODEL_POLYS);
    for (zkTraceModelPolygon& poly : trace.polys) {
        ReadVec3(poly.normal);
        ReadFloat(poly.dist);
        ReadBounds(poly.bounds);
        readIndex(poly.numEdges, 0, MAX_TRACEMODEL_POLYEDGES);
        for (int& edge : poly.edges) {
            // Edge references may be negative, so the range is symmetric around 0, unlike the
            // vertex indices above.
            readIndex(edge, -MAX_TRACEMODEL_EDGES, MAX_TRACEMODEL_EDGES);
        }
    }
    ReadVec3(trace.offset);
    ReadBounds(trace.bounds);
    ReadBool(trace.isConvex);
    unsigned char padding[TRACE_MODEL_PADDING];
    // The padding is read only to move past it and its content is dropped; without this the next
    // record would start three bytes early.
    Read(padding, TRACE_MODEL_PADDING);
}

void zkSaveGame::WriteUsercmd(const userCommand_t& usercmd) {
    WriteInt(usercmd.gameFrame);
    WriteInt(usercmd.gameTime);
    WriteInt(usercmd.repeatCount);
    WriteByte(usercmd.buttons);
    // The moves are signed but the stream's byte is unsigned, so the cast keeps the bit pattern:
    // -127 is stored as 129, and readSigned turns 129 back into -127.
    WriteByte(static_cast<unsigned char>(usercmd.forwardmove));
    WriteByte(static_cast<unsigned char>(usercmd.rightmove));
    WriteByte(static_cast<unsigned char>(usercmd.upmove));
    // No count is stored, so writer and reader must agree on the number of angles.
    for (int16_t angle : usercmd.viewAngles) {
        WriteShort(angle);
    }
    WriteShort(usercmd.mouseX);
    WriteShort(usercmd.mouseY);
    WriteByte(usercmd.impulse);
    WriteByte(usercmd.flags);
    WriteInt(usercmd.ticNumber);
}

void zkRestoreGame::ReadUsercmd(userCommand_t& usercmd) {
    // ReadByte fills an unsigned char and cannot bind to an int8_t, hence the local byte and the
    // cast back.
    auto readSigned = [this](int8_t& value) {
        unsigned char byte = 0;
        ReadByte(byte);
        value = static_cast<int8_t>(byte);
    };
    ReadInt(usercmd.gameFrame);
    ReadInt(usercmd.gameTime);
    ReadInt(usercmd.repeatCount);
    ReadByte(usercmd.buttons);
    readSigned(usercmd.forwardmove);
    readSigned(usercmd.rightmove);
    readSigned(usercmd.upmove);
    for (int16_t& angle : usercmd.viewAngles) {
        ReadShort(angle);
    }
    ReadShort(usercmd.mouseX);
    ReadShort(usercmd.mouseY);
    ReadByte(usercmd.impulse);
    ReadByte(usercmd.flags);
    ReadInt(usercmd.ticNumber);
}

void zkSaveGame::WriteSoundRef(const refSound_t& refSound) {
    // A pointer means nothing in a later run, so the emitter's index is stored, with 0 reserved
    // for no emitter.
    WriteInt(refSound.referenceSound != nullptr ? refSound.referenceSound->Index() : 0);
    WriteVec3(refSound.origin);
    WriteInt(refSound.listenerId);
    WriteDecl(refSound.shader);
    WriteFloat(refSound.diversity);
    WriteBool(refSound.waitfortrigger);
    const soundParms_t& parms = refSound.parms;
    WriteFloat(parms.minDistance);
    WriteFloat(parms.maxDistance);
    WriteFloat(parms.volume);
    WriteFloat(parms.shakes);
    WriteInt(parms.soundShaderFlags);
    WriteInt(parms.soundClass);
    WriteInt(parms.subtitleIndex);
    WriteInt(parms.bleepEntry);
    WriteFloat(parms.bleepStart);
    WriteFloat(parms.bleepDuration);
}

void zkRestoreGame::ReadSoundRef(refSound_t& refSound) {
    int index = 0;
    // The index is read even when there is no sound world to resolve it, which keeps the stream
    // position right for the origin.
    ReadInt(index);
    // Cleared first, so that index 0 or a missing sound world leaves null rather than the pointer
    // held before the load.
    refSound.referenceSound = nullptr;
    if (index != 0 && saveGameWorld.soundWorld != nullptr) {
        // The sound world refuses an index past its emitters; that refusal
        // must also free what this load created.
        try {
            refSound.referenceSound = saveGameWorld.soundWorld->EmitterForIndex(index);
        } catch (const zkException& error) {
            // Error deletes the created objects and raises the message again, so control never
            // continues below with an unresolved emitter. Passing the text through "%s" keeps a
            // percent sign in it from being taken as a format.
            Error("%s", error.error);
        }
    }
    ReadVec3(refSound.origin);
    ReadInt(refSound.listenerId);
    ReadSoundShader(refSound.shader);
    ReadFloat(refSound.diversity);
    ReadBool(refSound.waitfortrigger);
    // Must be a reference: with a copy, the values read below would never reach refSound.
    soundParms_t& parms = refSound.parms;
    ReadFloat(parms.minDistance);
    ReadFloat(parms.maxDistance);
    ReadFloat(parms.volume);
    ReadFloat(parms.shakes);
    ReadInt(parms.soundShaderFlags);
    ReadInt(parms.soundClass);
    ReadInt(parms.subtitleIndex);
    ReadInt(parms.bleepEntry);
    ReadFloat(parms.bleepStart);
    ReadFloat(parms.bleepDuration);
}
