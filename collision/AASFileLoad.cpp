// Reading navigation files ("VornAAS" text) into zkAASFileLocal.

#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "baselib/geometry/Winding.h"
#include "baselib/parse/Lexer.h"
#include "collision/AASFileLocal.h"
#include "framework/Common.h"

namespace {

// Turns the text of a navigation file into the lists of zkAASFileLocal, then checks them and
// derives what the text leaves out. Load reads the header, clears the old geometry and passes each
// section keyword to ParseSection, which picks the parser that fills the matching list. Section
// parsers check only that numbers fit their fields, because a section may name entries of one that
// comes later. ValidateReferences and ValidateValues therefore run once everything is read.
// Linking the reversed reachabilities and computing area centres and bounds come last, since they
// follow the numbers without checking them again.
constexpr const char* AAS_FILE_ID = "VornAAS";
constexpr const char* AAS_FILE_VERSION = "1.08";
constexpr const char* AAS_OLD_VERSION = "1.07";
// Errors as warnings, no string joining or escapes, path names.
constexpr int AAS_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat | LexFlag_NoStringEscapes |
                                LexFlag_AllowPathNames;
// Area numbers are 16-bit signed and plane numbers 16-bit unsigned everywhere they are stored.
constexpr int MAX_AAS_AREAS = 32768;
constexpr int MAX_AAS_PLANES = 65536;

// A count between 0 and what the rest of the text could describe.
bool ParseCount(zkLexer& src, const char* section, int& count) {
    count = src.ParseInt();
    // An entry takes at least one byte of text, so a count above the bytes left cannot be genuine.
    // Refusing it here also keeps a damaged count from sizing a huge list, as most callers reserve
    // room from it straight away.
    if (count < 0 || count > src.BytesLeft()) {
        src.Error("zkAASFileLocal::Load: bad %s count %d", section, count);
        return false;
    }
    return true;
}

// An integer that must fit a field of the given range; refused, never cut.
bool ParseRanged(zkLexer& src, int low, int high, const char* what, int& value) {
    value = src.ParseInt();
    if (value < low || value > high) {
        src.Error("zkAASFileLocal::Load: %s %d out of range", what, value);
        return false;
    }
    return true;
}

// Leaves out untouched when the number does not fit. For example 40000 is refused, where a plain
// cast would have stored -25536.
bool ParseShort(zkLexer& src, const char* what, short& out) {
    int value = 0;
    if (!ParseRanged(src, SHRT_MIN, SHRT_MAX, what, value)) {
        return false;
    }
    out = static_cast<short>(value);
    return true;
}

// Accepts 0 to 65535; a negative number is refused rather than wrapped to a large one.
bool ParseUShort(zkLexer& src, const char* what, unsigned short& out) {
    int value = 0;
    if (!ParseRanged(src, 0, USHRT_MAX, what, value)) {
        return false;
    }
    out = static_cast<unsigned short>(value);
    return true;
}

// Values without meaning to the engine keep the low bits of what was read.
unsigned short LowShort(zkLexer& src) {
    // Reports nothing: 65537 is stored as 1 and -1 as 65535. Use it only for fields whose range
    // does not matter to the load; numbers that index a list go through ParseShort or ParseUShort.
    return static_cast<unsigned short>(src.ParseInt());
}

bool ValidIndexRange(int first, int count, int size) {
    // The sum is made in 64 bits because first and count both come from the file and could
    // overflow an int together. An empty range may start right at the end: first 10, count 0
    // passes for size 10, while first 10, count 1 does not.
    return first >= 0 && count >= 0 && static_cast<long long>(first) + count <= size;
}

bool ValidSigned(int value, int size) {
    // The magnitude is the index and the sign is extra information, so size 10 accepts -9 to 9.
    // INT_MIN is ruled out first because it has no positive counterpart and negating it would
    // overflow. With an empty list even 0 is refused.
    return value != INT_MIN && (value < 0 ? -value : value) < size;
}

// A count larger than the entries that follow would read the rest of the
// count from past the end of the text, one warning per value: a damaged
// count in a large file printed hundreds of megabytes of them.
bool TextEndsBeforeEntry(zkLexer& src, const char* section) {
    if (!src.EndOfFile()) {
        return false;
    }
    src.Error("zkAASFileLocal::Load: the text ends inside the %s", section);
    return true;
}

}  // namespace

// A key the settings section leaves out keeps the value the member already has, which on a new
// object is the one set here. The three gravity vectors and gravityValue describe one gravity and
// must be changed together.
aasFileParams_t::aasFileParams_t()
    : numBoundingBoxes(1),
      boundingBoxes{},
      usePatches(false),
      writeBrushMap(false),
      playerFlood(false),
      reservedFlag0(false),
      allowSwimReachabilities(false),
      allowFlyReachabilities(false),
      reservedFlag1(false),
      generateTacticalFeatures(false),
      reservedInt0(0),
      fileExtension("aas48"),
      gravity(0.0f, 0.0f, -1066.0f),
      gravityDir(0.0f, 0.0f, -1.0f),
      invGravityDir(0.0f, 0.0f, 1.0f),
      gravityValue(1066.0f),
      maxStepHeight(14.0f),
      maxBarrierHeight(32.0f),
      maxWaterJumpHeight(20.0f),
      maxFallHeight(64.0f),
      minFloorCos(0.7f),
      tt_barrierJump(100),
      tt_startCrouching(100),
      tt_waterJump(100),
      tt_startWalkOffLedge(100),
      reservedBlock{},
      reservedFlag2(false) {
    // Slot 0 matches the box count of 1 above: a box 32 units wide and deep and 72 high, with its
    // origin at the middle of its base.
    boundingBoxes[0] = zkBounds(zkVec3(-16.0f, -16.0f, 0.0f), zkVec3(16.0f, 16.0f, 72.0f));
}

// --- settings ---

bool zkAASFileLocal::ParseBoundingBoxes(zkLexer& src) {
    // Boxes in the file replace the default one instead of being added to it.
    settings.numBoundingBoxes = 0;
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    zkToken token;
    while (src.ReadToken(&token)) {
        if (token.text == "}") {
            return true;
        }
        // The token just read to look for the closing brace is the start of the box's first
        // vector, so it goes back for Parse1DMatrix to read.
        src.UnreadToken(&token);
        zkBounds box;
        if (!src.Parse1DMatrix(3, box.min.ToFloatPtr()) || !src.ExpectTokenString("-") ||
            !src.Parse1DMatrix(3, box.max.ToFloatPtr())) {
            return false;
        }
        // Tested before the store, so the count never passes the length of the fixed array; a
        // fifth box refuses the file.
        if (settings.numBoundingBoxes >= MAX_AAS_BOUNDING_BOXES) {
            src.Error("zkAASFileLocal::ParseSettings: more than %d bounding boxes", MAX_AAS_BOUNDING_BOXES);
            return false;
        }
        settings.boundingBoxes[settings.numBoundingBoxes++] = box;
    }
    // Reached only when the text ends before the closing brace.
    return false;
}

bool zkAASFileLocal::ParseSettings(zkLexer& src) {
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    struct boolKey_t {
        const char* key;
        bool* value;
    };
    // Each table pairs a key with the address of its member, so a new plain setting needs just one
    // more row in the table of its type. Keys must differ between the tables, since the first
    // match takes the token.
    const boolKey_t boolKeys[] = {
        {"usePatches", &settings.usePatches},
        {"generateTacticalFeatures", &settings.generateTacticalFeatures},
        {"writeBrushMap", &settings.writeBrushMap},
        {"playerFlood", &settings.playerFlood},
        {"allowSwimReachabilities", &settings.allowSwimReachabilities},
        {"allowFlyReachabilities", &settings.allowFlyReachabilities},
    };
    struct floatKey_t {
        const char* key;
        float* value;
    };
    const floatKey_t floatKeys[] = {
        {"maxStepHeight", &settings.maxStepHeight},       {"maxBarrierHeight", &settings.maxBarrierHeight},
        {"maxWaterJumpHeight", &settings.maxWaterJumpHeight}, {"maxFallHeight", &settings.maxFallHeight},
        {"minFloorCos", &settings.minFloorCos},
    };
    struct intKey_t {
        const char* key;
        int* value;
    };
    const intKey_t intKeys[] = {
        {"tt_barrierJump", &settings.tt_barrierJump},
        {"tt_startCrouching", &settings.tt_startCrouching},
        {"tt_waterJump", &settings.tt_waterJump},
        {"tt_startWalkOffLedge", &settings.tt_startWalkOffLedge},
    };
    zkToken token;
    bool closed = false;
    while (!closed && src.ReadToken(&token)) {
        // Remembering the brace is what tells a finished section from a text that simply ran out,
        // as both end the loop.
        closed = token.text == "}";
        if (closed) {
            continue;
        }
        bool handled = false;
        if (token.text == "bboxes") {
            if (!ParseBoundingBoxes(src)) {
                return false;
            }
            continue;
        }
        // These two do not fit the tables: one is a quoted string, the other a vector from which
        // further members are derived.
        if (token.text == "fileExtension" || token.text == "gravity") {
            src.ExpectTokenString("=");
            if (token.text == "fileExtension") {
                zkToken value;
                src.ExpectTokenType(TokenType_String, 0, &value);
                settings.fileExtension = value.text;
            } else {
                src.Parse1DMatrix(3, settings.gravity.ToFloatPtr());
                // Normalize works in place and returns the former length, so the direction starts
                // as a copy of gravity. With gravity 0 0 -1066 the value becomes 1066, the
                // direction 0 0 -1 and the inverse 0 0 1.
                settings.gravityDir = settings.gravity;
                settings.gravityValue = settings.gravityDir.Normalize();
                settings.invGravityDir = -settings.gravityDir;
            }
            continue;
        }
        for (const boolKey_t& key : boolKeys) {
            // The flag spares the remaining comparisons once a key has matched, here and in the
            // two loops below, and tells the end of the loop body whether the token was known.
            if (!handled && token.text == key.key) {
                if (!src.ExpectTokenString("=")) {
                    return false;
                }
                *key.value = src.ParseInt() != 0;
                handled = true;
            }
        }
        for (const floatKey_t& key : floatKeys) {
            if (!handled && token.text == key.key) {
                if (!src.ExpectTokenString("=")) {
                    return false;
                }
                *key.value = src.ParseFloat();
                handled = true;
            }
        }
        for (const intKey_t& key : intKeys) {
            if (!handled && token.text == key.key) {
                if (!src.ExpectTokenString("=")) {
                    return false;
                }
                *key.value = src.ParseInt();
                handled = true;
            }
        }
        if (!handled) {
            // An unknown key is reported and reading goes on with the next token, so the equals
            // sign and the value after it come round as tokens of their own.
            src.Error("invalid token '%s'", token.text.c_str());
        }
    }
    // A file cut inside its settings would otherwise load as an empty map.
    if (!closed) {
        src.Error("zkAASFileLocal::ParseSettings: the text ends inside the settings");
        return false;
    }
    if (settings.numBoundingBoxes <= 0) {
        src.Error("no valid bounding box");
    }
    return true;
}

// --- counted sections ---

bool zkAASFileLocal::ParsePlanes(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "planes", count)) {
        return false;
    }
    // 65536 planes are numbered 0 to 65535, exactly what the unsigned short planeNum of faces and
    // nodes can hold.
    if (count > MAX_AAS_PLANES) {
        src.Error("zkAASFileLocal::Load: %d planes do not fit their numbers", count);
        return false;
    }
    // Room is set aside once for the whole section; the entries themselves go in through Append,
    // here and in the other counted sections.
    planeList.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "planes")) {
            return false;
        }
        // The number written before each entry is read and dropped. An entry's number is its
        // position in the list, so the entries have to stand in the file in order.
        src.ParseInt();
        float v[4];
        if (!src.Parse1DMatrix(4, v)) {
            return false;
        }
        // The file writes the fourth number with the opposite sign to the one zkPlane is built
        // from: 0 0 1 64 becomes 0 0 1 -64.
        planeList.Append(zkPlane(v[0], v[1], v[2], -v[3]));
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParseVertices(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "vertices", count)) {
        return false;
    }
    vertices.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "vertices")) {
            return false;
        }
        // Skips the entry's written number, as ParsePlanes does; edges find a vertex by its
        // position.
        src.ParseInt();
        zkVec3 v;
        if (!src.Parse1DMatrix(3, v.ToFloatPtr())) {
            return false;
        }
        vertices.Append(v);
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParseEdges(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "edges", count)) {
        return false;
    }
    edges.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "edges")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        aasFaceEdge_t edge;
        // The vertex numbers are taken as they are, since the vertices may not have been read yet;
        // ValidateReferences compares them with the list.
        edge.vertexNum[0] = src.ParseInt();
        edge.vertexNum[1] = src.ParseInt();
        src.ExpectTokenString(")");
        edges.Append(edge);
    }
    return src.ExpectTokenString("}");
}

// Serves edgeIndex, faceIndex and portalIndex alike, so its messages cannot tell which of the
// three was damaged. Negative entries are let through here: ValidateReferences allows them for
// edges and faces and refuses them for portals.
bool zkAASFileLocal::ParseIndex(zkLexer& src, zkList<int>& list) {
    int count = 0;
    if (!ParseCount(src, "index", count)) {
        return false;
    }
    list.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "index")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        list.Append(src.ParseInt());
        src.ExpectTokenString(")");
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParseFaces(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "faces", count)) {
        return false;
    }
    faces.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "faces")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        // Starts without values, so each field has to be assigned below before the face is
        // appended.
        aasAreaFace_t face;
        if (!ParseUShort(src, "face plane", face.planeNum)) {
            return false;
        }
        face.flags = LowShort(src);
        if (!ParseShort(src, "face area", face.areas[0]) || !ParseShort(src, "face area", face.areas[1])) {
            return false;
        }
        // The file gives the first edge before the number of edges, the reverse of the order in
        // the struct.
        face.firstEdge = src.ParseInt();
        face.numEdges = src.ParseInt();
        src.ExpectTokenString(")");
        faces.Append(face);
    }
    return src.ExpectTokenString("}");
}

// The area must already be in the list, because the links are hung on the stored record. On
// failure the links read so far stay on that area and are freed with it.
bool zkAASFileLocal::ParseReachabilities(zkLexer& src, int areaNum) {
    int count = 0;
    if (!ParseCount(src, "reachability", count)) {
        return false;
    }
    src.ExpectTokenString("{");
    // The reference stays good through the loop because nothing here adds to the areas list.
    aasAreaRecord_t& area = areas[areaNum];
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "reachabilities")) {
            return false;
        }
        // The type decides which record to allocate, and the target area is checked before the
        // allocation, so a refused number leaves nothing to free.
        const int travelType = src.ParseInt();
        short toAreaNum = 0;
        if (!ParseShort(src, "reachability area", toAreaNum)) {
            return false;
        }
        aasReachLink_t* link;
        if (travelType == AAS_TRAVEL_KEYVALUES) {
            link = new aasReachLinkKeyValues_t();
            // The record has no virtual destructor, so whoever deletes a link must know its real
            // type. travelType alone is no lasting guide: the router's disabled bit turns 4096
            // into 4097.
            keyValueLinks.insert(link);
        } else {
            link = new aasReachLink_t();
        }
        // Linked at once, so the file frees it whatever happens next.
        link->next = area.reach;
        // Each link goes to the front, so the chain runs opposite to the file: links read as A, B,
        // C are walked as C, B, A.
        area.reach = link;
        link->travelType = travelType;
        link->toAreaNum = toAreaNum;
        link->fromAreaNum = static_cast<short>(areaNum);
        src.Parse1DMatrix(3, link->start.ToFloatPtr());
        src.Parse1DMatrix(3, link->end.ToFloatPtr());
        link->edgeNum = src.ParseInt();
        link->travelTime = LowShort(src);
        // Only links allocated as aasReachLinkKeyValues_t get here, which is what makes the
        // static_cast below valid. The type has to be compared with the whole value, as in the
        // allocation above.
        if (travelType == AAS_TRAVEL_KEYVALUES && src.ExpectTokenString("{")) {
            zkDict& pairs = static_cast<aasReachLinkKeyValues_t*>(link)->keyValues;
            zkToken key;
            while (src.ReadToken(&key) && key.text != "}") {
                zkToken value;
                // A value that is not a quoted string ends the pairs; the link keeps those already
                // set.
                if (!src.ExpectTokenType(TokenType_String, 0, &value)) {
                    break;
                }
                pairs.Set(key.text.c_str(), value.text.c_str());
            }
        }
    }
    src.ExpectTokenString("}");
    return true;
}

bool zkAASFileLocal::ParseAreas(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "areas", count)) {
        return false;
    }
    // 32768 areas are numbered 0 to 32767, the top of a signed short. ParseReachabilities casts
    // the area number to fromAreaNum relying on this limit.
    if (count > MAX_AAS_AREAS) {
        src.Error("zkAASFileLocal::Load: %d areas do not fit their numbers", count);
        return false;
    }
    // The links are reached through the area records, so they have to be freed before the list is
    // changed, or nothing would point to them any more.
    FreeReachabilities();
    areas.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "areas")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        // Zeroing gives both reachability chains their null end, which the prepending in
        // ParseReachabilities and LinkReversedReachabilities builds on. Bounds and centre stay
        // zero until Load computes them.
        aasAreaRecord_t area = {};
        area.flags = LowShort(src);
        area.contents = LowShort(src);
        area.firstFace = src.ParseInt();
        area.numFaces = src.ParseInt();
        // Signed on purpose: a positive cluster is a cluster number, a negative one a portal, so
        // -3 means portal 3.
        if (!ParseShort(src, "area cluster", area.cluster) ||
            !ParseShort(src, "cluster area", area.clusterAreaNum)) {
            return false;
        }
        area.auxValue0 = LowShort(src);
        area.auxValue1 = LowShort(src);
        src.ExpectTokenString(")");
        // Appended before its reachabilities are read, because both calls below take the area by
        // number and work on the record in the list, not on this local copy.
        const int areaNum = areas.Append(area);
        areas[areaNum].travelFlags = AreaTravelFlagsFromContents(areaNum);
        if (!ParseReachabilities(src, areaNum)) {
            return false;
        }
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParseNodes(zkLexer& src) {
    int count = 0;
    // Node 0 cannot be referred to, since a child of 0 means solid space. The tree starts at node
    // 1, so a usable file has at least two nodes.
    if (!ParseCount(src, "nodes", count) || count < 2) {
        return false;
    }
    nodes.Clear();
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "nodes")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        aasBspNode_t node;
        if (!ParseUShort(src, "node plane", node.planeNum)) {
            return false;
        }
        // Children are full ints whose sign selects the kind: 7 leads to node 7 and -5 ends in
        // area 5. Their range is checked in ValidateReferences, when nodes and areas are both
        // complete.
        node.children[0] = src.ParseInt();
        node.children[1] = src.ParseInt();
        src.ExpectTokenString(")");
        nodes.Append(node);
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParsePortals(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "portals", count)) {
        return false;
    }
    portals.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "portals")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        aasClusterPortal_t portal;
        // The reading order is the file's: the area, both clusters, then the area's number within
        // each of them. The short-circuit stops at the first number that does not fit, so only
        // that one is reported.
        if (!ParseShort(src, "portal area", portal.areaNum) || !ParseShort(src, "portal cluster", portal.clusters[0]) ||
            !ParseShort(src, "portal cluster", portal.clusters[1]) ||
            !ParseShort(src, "portal cluster area", portal.clusterAreaNum[0]) ||
            !ParseShort(src, "portal cluster area", portal.clusterAreaNum[1])) {
            return false;
        }
        src.ExpectTokenString(")");
        portals.Append(portal);
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParseClusters(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "clusters", count)) {
        return false;
    }
    clusters.Resize(count);
    if (!src.ExpectTokenString("{")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "clusters")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        aasAreaCluster_t cluster;
        // The file puts firstPortal before numPortals while the struct has them the other way
        // round. All four are ints, so a mix-up would compile without complaint.
        cluster.numAreas = src.ParseInt();
        cluster.numReachableAreas = src.ParseInt();
        cluster.firstPortal = src.ParseInt();
        cluster.numPortals = src.ParseInt();
        src.ExpectTokenString(")");
        clusters.Append(cluster);
    }
    return src.ExpectTokenString("}");
}

bool zkAASFileLocal::ParseFeatureIndex(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "featureIndex", count)) {
        return false;
    }
    // Emptied first because AddFeatureIndex can also append to this list; the file's entries must
    // start at position 0.
    featureIndex.Clear();
    src.ExpectTokenString("{");
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "featureIndex")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        featureIndex.Append(src.ParseInt());
        src.ExpectTokenString(")");
    }
    src.ExpectTokenString("}");
    return true;
}

bool zkAASFileLocal::ParseFeatures(zkLexer& src) {
    int count = 0;
    if (!ParseCount(src, "features", count)) {
        return false;
    }
    features.Clear();
    src.ExpectTokenString("{");
    for (int i = 0; i < count; i++) {
        if (TextEndsBeforeEntry(src, "features")) {
            return false;
        }
        src.ParseInt();
        src.ExpectTokenString("(");
        // Zeroed so that featurePad, which the file does not contain, keeps its value of zero.
        aasAreaFeature_t feature = {};
        feature.featureFlags = LowShort(src);
        // The bytes come in the order 2, 0, 1, unlike in the struct. Numbers too large for their
        // field lose their high bits without a message: 300 is kept as 44.
        feature.featureByte2 = static_cast<unsigned char>(src.ParseInt());
        feature.featureByte0 = static_cast<unsigned char>(src.ParseInt());
        feature.featureByte1 = static_cast<unsigned char>(src.ParseInt());
        feature.featureValue0 = static_cast<short>(src.ParseInt());
        feature.featureValue1 = static_cast<short>(src.ParseInt());
        feature.featureValue2 = static_cast<short>(src.ParseInt());
        src.ExpectTokenString(")");
        features.Append(feature);
    }
    src.ExpectTokenString("}");
    return true;
}

bool zkAASFileLocal::ParseSection(zkLexer& src, const char* keyword) {
    // The copy makes the comparisons below compare text; comparing the bare pointer would compare
    // addresses.
    const std::string section = keyword;
    if (section == "settings") {
        return ParseSettings(src);
    }
    if (section == "planes") {
        return ParsePlanes(src);
    }
    if (section == "vertices") {
        return ParseVertices(src);
    }
    if (section == "edges") {
        return ParseEdges(src);
    }
    if (section == "edgeIndex") {
        return ParseIndex(src, edgeIndex);
    }
    if (section == "faces") {
        return ParseFaces(src);
    }
    if (section == "faceIndex") {
        return ParseIndex(src, faceIndex);
    }
    if (section == "areas") {
        return ParseAreas(src);
    }
    if (section == "nodes") {
        return ParseNodes(src);
    }
    if (section == "portals") {
        return ParsePortals(src);
    }
    if (section == "portalIndex") {
        return ParseIndex(src, portalIndex);
    }
    if (section == "clusters") {
        return ParseClusters(src);
    }
    if (section == "featureIndex") {
        return ParseFeatureIndex(src);
    }
    if (section == "features") {
        return ParseFeatures(src);
    }
    // An unknown keyword refuses the whole file, because nothing tells where its section would
    // end. A stray token between two sections ends up here as well.
    src.Error("zkAASFileLocal::Load: bad token \"%s\"", keyword);
    return false;
}

// --- references ---

bool zkAASFileLocal::ValidateReferences(zkLexer& src) const {
    const int numPlanes = planeList.Num();
    // Planes are used in pairs whose numbers differ in the lowest bit, so the partner must exist
    // too. With 5 planes, plane 3 passes because its partner is 2, but plane 4 fails because 5 is
    // missing.
    auto validPlane = [&](int planeNum) { return planeNum < numPlanes && (planeNum ^ 1) < numPlanes; };
    // Always returns false, so that a check can report and leave in one statement.
    auto fail = [&](const char* what, int index) {
        src.Error("zkAASFileLocal::Load: %s %d refers outside the file", what, index);
        return false;
    };
    // Each loop checks just the step from one list to the next: edges to vertices, edge index to
    // edges, faces to edge index, and so on. Together they let later code follow a chain from an
    // area down to its vertices without range checks.
    for (int i = 0; i < edges.Num(); i++) {
        for (int v : edges[i].vertexNum) {
            if (v < 0 || v >= vertices.Num()) {
                return fail("edge", i);
            }
        }
    }
    for (int i = 0; i < edgeIndex.Num(); i++) {
        if (!ValidSigned(edgeIndex[i], edges.Num())) {
            return fail("edge index", i);
        }
    }
    for (int i = 0; i < faces.Num(); i++) {
        const aasAreaFace_t& face = faces[i];
        // Area 0 is accepted on either side of a face, so a face need not have a numbered area
        // above 0 on both sides.
        if (!validPlane(face.planeNum) || !ValidIndexRange(face.firstEdge, face.numEdges, edgeIndex.Num()) ||
            face.areas[0] < 0 || face.areas[0] >= areas.Num() || face.areas[1] < 0 || face.areas[1] >= areas.Num()) {
            return fail("face", i);
        }
    }
    for (int i = 0; i < faceIndex.Num(); i++) {
        if (!ValidSigned(faceIndex[i], faces.Num())) {
            return fail("face index", i);
        }
    }
    for (int i = 0; i < areas.Num(); i++) {
        const aasAreaRecord_t& area = areas[i];
        // A cluster of 0 passes both tests. For a portal the sign is turned first: -3 needs at
        // least 4 portals in the file. The short is widened to int before that, so -32768 does not
        // overflow.
        if (!ValidIndexRange(area.firstFace, area.numFaces, faceIndex.Num()) ||
            (area.cluster > 0 && area.cluster >= clusters.Num()) ||
            (area.cluster < 0 && -area.cluster >= portals.Num())) {
            return fail("area", i);
        }
        for (const aasReachLink_t* link = area.reach; link != nullptr; link = link->next) {
            // LinkReversedReachabilities uses this number as an index into the areas without a
            // test of its own.
            if (link->toAreaNum < 0 || link->toAreaNum >= areas.Num()) {
                return fail("reachability of area", i);
            }
        }
    }
    // Starts at 1 because node 0 is never reached, so its contents do not matter.
    for (int i = 1; i < nodes.Num(); i++) {
        const aasBspNode_t& node = nodes[i];
        if (!validPlane(node.planeNum)) {
            return fail("node", i);
        }
        for (int child : node.children) {
            // INT_MIN has to be tested first, since the last test negates the child and that would
            // overflow.
            if (child == INT_MIN || (child > 0 && child >= nodes.Num()) || (child < 0 && -child >= areas.Num())) {
                return fail("node", i);
            }
        }
    }
    // Runs only after the children have been checked, as measuring the depth means following them.
    // Nodes with valid numbers can still form a loop, in which a search for a point's area would
    // never end.
    if (MaxTreeDepth() < 0) {
        src.Error("zkAASFileLocal::Load: the nodes do not form a tree");
        return false;
    }
    for (int i = 0; i < portals.Num(); i++) {
        const aasClusterPortal_t& portal = portals[i];
        if (portal.areaNum < 0 || portal.areaNum >= areas.Num() || portal.clusters[0] < 0 ||
            portal.clusters[0] >= clusters.Num() || portal.clusters[1] < 0 || portal.clusters[1] >= clusters.Num()) {
            return fail("portal", i);
        }
    }
    for (int i = 0; i < portalIndex.Num(); i++) {
        if (portalIndex[i] < 0 || portalIndex[i] >= portals.Num()) {
            return fail("portal index", i);
        }
    }
    // A cluster's reachable areas are some of the file's areas; the routing
    // tables and the cache statistics are sized by their count.
    for (int i = 0; i < clusters.Num(); i++) {
        // The portals of a cluster are a stretch of portalIndex, not of the portals list, so the
        // range is measured against the index.
        if (!ValidIndexRange(clusters[i].firstPortal, clusters[i].numPortals, portalIndex.Num()) ||
            clusters[i].numReachableAreas < 0 || clusters[i].numReachableAreas > areas.Num()) {
            return fail("cluster", i);
        }
    }
    for (int i = 0; i < featureIndex.Num(); i++) {
        if (featureIndex[i] < 0 || featureIndex[i] >= features.Num()) {
            return fail("feature index", i);
        }
    }
    return true;
}

// Times and distances are sums and differences of these: one infinite
// coordinate turns them into NaN, which no integer conversion survives.
// Points must also lie in the world: a walk samples the distance between
// two of them in 8-unit steps, and a finite but astronomic one overflows the
// step count.
bool zkAASFileLocal::ValidateValues(zkLexer& src) const {
    auto finite = [](const float* values, int count) {
        for (int i = 0; i < count; i++) {
            if (!std::isfinite(values[i])) {
                return false;
            }
        }
        return true;
    };
    // The limit applies to each axis by itself and includes the limit value.
    auto inWorld = [](const zkVec3& point) {
        return std::fabs(point.x) <= MAX_WORLD_COORD && std::fabs(point.y) <= MAX_WORLD_COORD &&
               std::fabs(point.z) <= MAX_WORLD_COORD;
    };
    auto fail = [&](const char* what, int index) {
        src.Error("zkAASFileLocal::Load: %s %d is not finite", what, index);
        return false;
    };
    auto outside = [&](const char* what, int index) {
        src.Error("zkAASFileLocal::Load: %s %d lies outside the world", what, index);
        return false;
    };
    for (int i = 0; i < settings.numBoundingBoxes; i++) {
        if (!finite(settings.boundingBoxes[i].min.ToFloatPtr(), 3) ||
            !finite(settings.boundingBoxes[i].max.ToFloatPtr(), 3)) {
            return fail("bounding box", i);
        }
    }
    // The position in this array is the number the message prints, so settings value 3 is
    // maxStepHeight. Adding a value in the middle renumbers those after it.
    const float settingValues[] = {settings.gravity.x,        settings.gravity.y,        settings.gravity.z,
                                   settings.maxStepHeight,    settings.maxBarrierHeight, settings.maxWaterJumpHeight,
                                   settings.maxFallHeight,    settings.minFloorCos};
    for (size_t i = 0; i < std::size(settingValues); i++) {
        if (!std::isfinite(settingValues[i])) {
            return fail("settings value", static_cast<int>(i));
        }
    }
    for (int i = 0; i < planeList.Num(); i++) {
        if (!finite(planeList[i].ToFloatPtr(), 4)) {
            return fail("plane", i);
        }
    }
    for (int i = 0; i < vertices.Num(); i++) {
        // Tested before the world limit so that an infinite or NaN vertex is reported as not
        // finite rather than as outside.
        if (!finite(vertices[i].ToFloatPtr(), 3)) {
            return fail("vertex", i);
        }
        if (!inWorld(vertices[i])) {
            return outside("vertex", i);
        }
    }
    for (int i = 0; i < areas.Num(); i++) {
        for (const aasReachLink_t* link = areas[i].reach; link != nullptr; link = link->next) {
            if (!finite(link->start.ToFloatPtr(), 3) || !finite(link->end.ToFloatPtr(), 3)) {
                return fail("reachability of area", i);
            }
            if (!inWorld(link->start) || !inWorld(link->end)) {
                return outside("reachability of area", i);
            }
        }
    }
    return true;
}

// Threads the existing links into a second chain through rev_next, so that an area also knows who
// leads to it; nothing is allocated. With links 1 to 3 and 2 to 3, area 3 lists the one from 2
// first. It must run once per load, on areas whose rev_reach is still null: a second run would
// link the chains into loops.
void zkAASFileLocal::LinkReversedReachabilities() {
    for (int i = 0; i < areas.Num(); i++) {
        for (aasReachLink_t* link = areas[i].reach; link != nullptr; link = link->next) {
            aasAreaRecord_t& to = areas[link->toAreaNum];
            link->rev_next = to.rev_reach;
            to.rev_reach = link;
        }
    }
}

// A false return can leave the object half filled: name and CRC are set first, and a later failure
// leaves the sections read so far in the lists. Only an object for which this returned true may be
// used for navigation.
bool zkAASFileLocal::Load(const zkStr& fileName, unsigned int crc) {
    name = fileName;
    mapFileCRC = crc;
    common->Printf("[Load AAS]\n");
    common->Printf("loading %s\n", name.c_str());
    zkLexer src(AAS_LEXER_FLAGS);
    if (!src.LoadFile(name.c_str())) {
        return false;
    }
    zkToken token;
    if (!src.ReadToken(&token) || token.text != AAS_FILE_ID) {
        common->Warning("Not an AAS file: '%s'", name.c_str());
        return false;
    }
    if (!src.ReadToken(&token)) {
        common->Warning("AAS file '%s' has no version", name.c_str());
        return false;
    }
    // Both versions are read by the same parsers; nothing after this line depends on which one it
    // was.
    if (token.text != AAS_FILE_VERSION && token.text != AAS_OLD_VERSION) {
        common->Warning("AAS file '%s' has version %s instead of %s", name.c_str(), token.text.c_str(),
                        AAS_FILE_VERSION);
        return false;
    }
    if (!src.ReadToken(&token) || token.type != TokenType_Number || (token.subtype & NumberFlag_Integer) == 0) {
        common->Warning("AAS file '%s' has no map file CRC", name.c_str());
        return false;
    }
    const unsigned int fileCRC = token.GetUnsignedIntValue();
    // A crc of 0 from the caller accepts a file made for any state of the map; otherwise the two
    // must be equal.
    if (crc != 0 && fileCRC != crc) {
        common->DeveloperPrintf("AAS file '%s' is out of date\n", name.c_str());
        return false;
    }
    // The parsers append to their lists, so entries of an earlier load would shift the numbers of
    // the new ones. It happens only now, so a file refused for its header leaves the old geometry
    // in place.
    ClearGeometry();
    while (src.ReadToken(&token)) {
        if (!ParseSection(src, token.text.c_str())) {
            return false;
        }
    }
    // Has to come before everything below, which indexes the lists with numbers taken from the
    // file. The values are checked only if the references held.
    if (!ValidateReferences(src) || !ValidateValues(src)) {
        return false;
    }
    LinkReversedReachabilities();
    for (int i = 0; i < areas.Num(); i++) {
        // The file holds neither value. Both are worked out from the area's faces, edges and
        // vertices, so all sections must be present and checked by now.
        areas[i].center = ComputeAreaFloorCenter(i);
        areas[i].bounds = ComputeAreaBounds(i);
    }
    const int depth = MaxTreeDepth();
    // A deep tree is only reported; the file still loads.
    if (depth > AAS_MAX_REPORTED_TREE_DEPTH) {
        src.Error("zkAASFileLocal::Load: tree depth = %d", depth);
    }
    common->Printf("done.\n");
    return true;
}
