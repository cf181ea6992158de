// Thousands of generated queries against a generated map, their answers
// folded bit for bit into one digest: translations and rotations of every
// trace-model shape (and of a point) against the world model, against a
// placed and turned brush model and against other trace models, position
// tests and contact lists. The digest was taken from the sweeps before they
// were tuned for speed, and taken again when point contents came to find
// the brushes kept at inner tree nodes, when rotations came to stop at
// grazed faces and edges they used to pass, and when shapes turning about
// an axis through themselves came to meet polygons behind that axis which
// they do not already reach (one of the thousand rotations stops sooner,
// none later), and when rotations came to stop where a corner turns into a
// face past its edge, an edge slides past an edge along a face, or a corner
// behind a face swings round into it (22 of the thousand stop sooner, none
// later; the world's among them all start overlapping it); any change of a
// result bit changes it. The queries also
// reuse one trace model under a new shape or material, so that no reused
// set-up can survive what it was made from.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Rotation.h"
#include "framework/DeclManager.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"

namespace tracedigest {

constexpr int ROUNDS = 500;
constexpr int MAX_CONTACTS = 8;
constexpr uint64_t EXPECTED_DIGEST = 0x2f7d2c06cd09fe94ull;

// A small generator of its own, so the queries are the same with any library.
class Generator {
public:
    float Uniform(float lo, float hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const float unit = static_cast<float>(state >> 40) / 16777216.0f;
        return lo + (hi - lo) * unit;
    }
    int Below(int n) { return static_cast<int>(Uniform(0.0f, 1.0f) * static_cast<float>(n)) % n; }
    zkVec3 Point(const zkVec3& lo, const zkVec3& hi) {
        return zkVec3(Uniform(lo.x, hi.x), Uniform(lo.y, hi.y), Uniform(lo.z, hi.z));
    }
    zkVec3 Direction() {
        zkVec3 d(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        d.Normalize();
        return d;
    }
    // The identity half the time, else a random turn.
    zkMat3 Axis() {
        if (Below(2) == 0) {
            zkMat3 m;
            m.Identity();
            return m;
        }
        return zkRotation(zkVec3(0, 0, 0), Direction(), Uniform(-180, 180)).ToMat3();
    }

private:
    uint64_t state = 0x2545F4914F6CDD1Dull;
};

class Digest {
public:
    void Bytes(const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; i++) {
            value = (value ^ p[i]) * 1099511628211ull;
        }
    }
    void Int(int v) { Bytes(&v, sizeof(v)); }
    void Float(float f) { Bytes(&f, sizeof(f)); }
    void Vec(const zkVec3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Contact(const contactPoint_t& c) {
        Int(c.type);
        Vec(c.point);
        Vec(c.normal);
        Float(c.dist);
        Int(c.contents);
        const std::string name = c.material != nullptr ? c.material->GetName() : "";
        Bytes(name.data(), name.size());
        Int(c.modelFeature);
        Int(c.trmFeature);
        Int(c.entityNum);
        Int(c.contactId);
        Int(c.materialType != nullptr ? 1 : 0);
    }
    void Result(const traceResult_t& r) {
        Float(r.fraction);
        Vec(r.endpos);
        for (int i = 0; i < 3; i++) {
            Vec(r.endAxis[i]);
        }
        Contact(r.c);
    }
    uint64_t value = 14695981039346656037ull;
};

// A pyramid of apex (x, y, z) pointing along -x, base of half size h at x + 2h.
std::string Pyramid(float x, float y, float z, float h) {
    const float a = 1.0f / std::sqrt(5.0f);
    const float b = 2.0f / std::sqrt(5.0f);
    const zkVec3 apex(x, y, z);
    const zkVec3 normals[4] = {zkVec3(-a, b, 0), zkVec3(-a, -b, 0), zkVec3(-a, 0, b), zkVec3(-a, 0, -b)};
    std::vector<zkPlane> planes = {zkPlane(1, 0, 0, -(x + 2 * h))};
    for (const zkVec3& n : normals) {
        planes.push_back(zkPlane(n.x, n.y, n.z, -(n * apex)));
    }
    return PlaneBrush(planes);
}

// The room with random boxes, pyramids, a patch floor and an open doorway
// wedge; a func_static of a pyramid and a box as model 1.
std::string GeneratedMap(Generator& g) {
    std::string world = RoomBrushes() + FlatPatch(48, 40);
    for (int i = 0; i < 10; i++) {
        const zkVec3 lo = g.Point(zkVec3(-120, -120, 0), zkVec3(90, 90, 90));
        const zkVec3 size = g.Point(zkVec3(6, 6, 6), zkVec3(40, 40, 40));
        world += BoxBrush(lo.x, lo.y, lo.z, lo.x + size.x, lo.y + size.y, lo.z + size.z,
                          i % 4 == 3 ? "textures/other" : "textures/solid");
    }
    for (int i = 0; i < 4; i++) {
        const zkVec3 apex = g.Point(zkVec3(-110, -100, 20), zkVec3(60, 100, 100));
        world += Pyramid(apex.x, apex.y, apex.z, g.Uniform(6, 20));
    }
    const float h = 1.0f / std::sqrt(2.0f);
    world += PlaneBrush({zkPlane(1, 0, 0, -96), zkPlane(-h, 0, h, -40 * h), zkPlane(-h, 0, -h, 40 * h),
                         zkPlane(0, 1, 0, -100), zkPlane(0, -1, 0, 60)});
    return "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", world) +
           Entity("\"classname\" \"func_static\"\n\"name\" \"piece\"\n\"model\" \"piece\"\n",
                  Pyramid(-20, 0, 0, 12) + BoxBrush(10, -30, -10, 30, -10, 30));
}

// Every shape the game sweeps; index 0 stands for a point.
std::vector<zkTraceModel> Shapes() {
    std::vector<zkTraceModel> shapes(10);
    shapes[1].SetupBox(zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 72)));
    shapes[2].SetupBox(zkBounds(zkVec3(-4, -6, -2), zkVec3(5, 3, 7)));
    shapes[3].SetupCylinder(zkBounds(zkVec3(-12, -12, -20), zkVec3(12, 12, 20)), 8, false);
    shapes[4].SetupCylinder(zkBounds(zkVec3(-7, -9, -4), zkVec3(7, 9, 4)), 5, true);
    shapes[5].SetupBone(30, 6);
    shapes[6].SetupOctahedron(zkBounds(zkVec3(-10, -10, -10), zkVec3(10, 10, 10)));
    shapes[7].SetupDodecahedron(zkBounds(zkVec3(-9, -8, -7), zkVec3(9, 8, 7)));
    shapes[8].SetupCone(zkBounds(zkVec3(-10, -10, -10), zkVec3(10, 10, 14)), 6);
    const zkVec3 square[4] = {zkVec3(-10, -10, 0), zkVec3(10, -10, 0), zkVec3(10, 10, 0), zkVec3(-10, 10, 0)};
    zkTraceModel polygon;
    polygon.SetupPolygon(square, 4);
    polygon.MakePolygonVolume(shapes[9], 6);
    return shapes;
}

struct tally_t {
    int hits[4] = {};  // by contact type
    int misses = 0;
    int contacts = 0;
    int contents = 0;
};

class CollisionTraceDigest : public CollisionTest {
protected:
    void Load(Generator& g) {
        StartDecls();
        map = ReadMap("digest", GeneratedMap(g));
        manager.LoadMap(map.get(), false);
        ASSERT_EQ(manager.NumModels(), 2);
        other = declManager->FindMaterial("textures/other", false);
        ASSERT_NE(other, nullptr);
    }
    const zkTraceModel* Shape(int i) const { return i == 0 ? nullptr : &shapes[i]; }
    void Note(const traceResult_t& r) {
        digest.Result(r);
        if (r.fraction < 1.0f) {
            tally.hits[r.c.type]++;
        } else {
            tally.misses++;
        }
    }
    // A shape as a collision model, sometimes with its own material; the
    // model is rebuilt for every query, as a clip world asks for it.
    zkCollisionModel* AsModel(const zkTraceModel& trm, Generator& g) {
        return manager.ModelForTraceModel(0, "_tracemodel", trm, g.Below(3) == 0 ? other : nullptr);
    }
    void Round(Generator& g);

    std::unique_ptr<zkMapFile> map;
    std::vector<zkTraceModel> shapes = Shapes();
    zkTraceModel changing;  // set up anew with other bounds or another shape now and then
    const zkMaterial* other = nullptr;
    Digest digest;
    tally_t tally;
};

void CollisionTraceDigest::Round(Generator& g) {
    const int s = g.Below(static_cast<int>(shapes.size()));
    const zkTraceModel* trm = Shape(s);
    const zkVec3 start = g.Point(zkVec3(-110, -110, 10), zkVec3(110, 110, 110));
    const zkVec3 end = start + g.Direction() * g.Uniform(1, 220);
    const zkMat3 trmAxis = g.Axis();
    traceResult_t r;
    manager.Translation(&r, start, end, trm, trmAxis, CONTENTS_SOLID, nullptr, vec3Zero, mat3Identity);
    Note(r);
    // Model 1 placed near the path, turned or not.
    const zkVec3 placed = start + g.Point(zkVec3(-40, -40, -40), zkVec3(40, 40, 40));
    const zkMat3 placedAxis = g.Axis();
    manager.Translation(&r, start, end, trm, trmAxis, CONTENTS_SOLID, manager.Model(1), placed, placedAxis);
    Note(r);
    // Another shape as the model, twice in a row with the same shape and
    // then once with the changing one.
    const zkTraceModel& target = shapes[1 + g.Below(static_cast<int>(shapes.size()) - 1)];
    for (int i = 0; i < 2; i++) {
        const zkVec3 at = start + (end - start) * g.Uniform(0, 1) + g.Point(zkVec3(-20, -20, -20), zkVec3(20, 20, 20));
        manager.Translation(&r, start, end, trm, trmAxis, CONTENTS_SOLID, AsModel(target, g), at, g.Axis());
        Note(r);
    }
    if (g.Below(4) == 0) {
        const zkTraceModel& source = shapes[1 + g.Below(static_cast<int>(shapes.size()) - 1)];
        changing = source;
        if (g.Below(2) == 0) {
            changing.Translate(g.Point(zkVec3(-4, -4, -4), zkVec3(4, 4, 4)));
        }
    }
    if (changing.type != TRM_INVALID) {
        manager.Translation(&r, start, end, trm, trmAxis, CONTENTS_SOLID, AsModel(changing, g),
                            start + (end - start) * 0.5f, g.Axis());
        Note(r);
    }
    // Rotations about an axis near the start, against the world and a shape.
    const zkRotation rotation(start + g.Point(zkVec3(-30, -30, -30), zkVec3(30, 30, 30)), g.Direction(),
                              g.Uniform(-200, 200));
    manager.Rotation(&r, start, rotation, trm, trmAxis, CONTENTS_SOLID, nullptr, vec3Zero, mat3Identity);
    Note(r);
    manager.Rotation(&r, start, rotation, trm, trmAxis, CONTENTS_SOLID, AsModel(target, g),
                     start + g.Point(zkVec3(-30, -30, -30), zkVec3(30, 30, 30)), g.Axis());
    Note(r);
    // Position tests and contact lists where the sweep ended.
    const int contents = manager.Contents(end, trm, trmAxis, -1, nullptr, vec3Zero, mat3Identity);
    digest.Int(contents);
    tally.contents += contents != 0 ? 1 : 0;
    if (trm != nullptr) {
        contactPoint_t contacts[MAX_CONTACTS];
        zkVec6 dir;
        for (int i = 0; i < 6; i++) {
            dir[i] = i < 3 ? g.Uniform(-1, 1) : 0.0f;
        }
        const int n = manager.Contacts(contacts, MAX_CONTACTS, r.endpos, dir, g.Uniform(0.5f, 4), trm, trmAxis,
                                       CONTENTS_SOLID, nullptr, vec3Zero, mat3Identity);
        digest.Int(n);
        for (int i = 0; i < n; i++) {
            digest.Contact(contacts[i]);
        }
        tally.contacts += n;
    }
}

TEST_F(CollisionTraceDigest, ThousandsOfQueriesGiveTheRecordedAnswers) {
    Generator g;
    Load(g);
    for (int i = 0; i < ROUNDS; i++) {
        Round(g);
    }
    // Every kind of contact, misses and overlaps are among the answers.
    for (int type : {CT_EDGE, CT_MODEL_VERTEX, CT_TRM_VERTEX}) {
        EXPECT_GT(tally.hits[type], 20) << "contact type " << type;
    }
    EXPECT_GT(tally.misses, 200);
    EXPECT_GT(tally.contacts, 20);
    EXPECT_GT(tally.contents, 20);
    EXPECT_EQ(digest.value, EXPECTED_DIGEST) << std::hex << "digest 0x" << digest.value;
}

}  // namespace tracedigest
