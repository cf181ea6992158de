// The ".cm" file: round trip, versions, CRCs, the reader's extensions, and
// one malformed file per rule that keeps untrusted files from being walked.

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>

#include "baselib/mapfile/MapEntity.h"
#include "baselib/math/Rotation.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"

namespace {

// A unit box as a collision model file, with room for variations.
std::string UnitBoxModel(const char* name = "unitbox", const std::string& brushContents = "\"solid\"") {
    // Edge 0 is a placeholder: polygons name edges 1 to 12, and a minus sign walks an edge
    // backwards. The first polygon's -4 -3 -2 -1 visits vertices 0, 3, 2, 1 and returns to 0. The
    // tree is a single leaf. brushContents goes in as it stands, so a caller supplies its own
    // quotes or a bare number. Other tests find and replace pieces of this exact text, so a change
    // of spacing or numbers here breaks them.
    return std::string("collisionModel \"") + name +
           "\" {\n"
           "\tvertices { 8\n"
           "\t( 0 0 0 ) ( 1 0 0 ) ( 1 1 0 ) ( 0 1 0 ) ( 0 0 1 ) ( 1 0 1 ) ( 1 1 1 ) ( 0 1 1 )\n"
           "\t}\n"
           "\tedges { 13\n"
           "\t( 0 0 ) 0 0 ( 0 1 ) 0 2 ( 1 2 ) 0 2 ( 2 3 ) 0 2 ( 3 0 ) 0 2 ( 4 5 ) 0 2 ( 5 6 ) 0 2\n"
           "\t( 6 7 ) 0 2 ( 7 4 ) 0 2 ( 0 4 ) 0 2 ( 1 5 ) 0 2 ( 2 6 ) 0 2 ( 3 7 ) 0 2\n"
           "\t}\n"
           "\tnodes {\n\t( -1 0 )\n\t}\n"
           "\tpolygons {\n"
           "\t4 ( -4 -3 -2 -1 ) ( 0 0 -1 ) 0 ( 0 0 0 ) ( 1 1 0 ) \"textures/solid\"\n"
           "\t4 ( 5 6 7 8 ) ( 0 0 1 ) 1 ( 0 0 1 ) ( 1 1 1 ) \"textures/solid\"\n"
           "\t4 ( 1 10 -5 -9 ) ( 0 -1 0 ) 0 ( 0 0 0 ) ( 1 0 1 ) \"textures/solid\"\n"
           "\t4 ( 2 11 -6 -10 ) ( 1 0 0 ) 1 ( 1 0 0 ) ( 1 1 1 ) \"textures/solid\"\n"
           "\t4 ( 3 12 -7 -11 ) ( 0 1 0 ) 1 ( 0 1 0 ) ( 1 1 1 ) \"textures/solid\"\n"
           "\t4 ( 4 9 -8 -12 ) ( -1 0 0 ) 0 ( 0 0 0 ) ( 0 1 1 ) \"textures/solid\"\n"
           "\t}\n"
           "\tbrushes {\n"
           "\t6 {\n\t\t( 0 0 -1 ) 0\n\t\t( 0 0 1 ) 1\n\t\t( 0 -1 0 ) 0\n\t\t( 1 0 0 ) 1\n\t\t( 0 1 0 ) 1\n"
           "\t\t( -1 0 0 ) 0\n\t} ( 0 0 0 ) ( 1 1 1 ) " +
           brushContents +
           "\n"
           "\t}\n"
           "}\n";
}

// Every test starts with declarations loaded and an empty map in the manager. That map adds no
// models, so model counts start at 0.
class CollisionFile : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        StartDecls();
        AddFile("maps/empty.map", "Version 3\n");
        emptyMap = ReadMap("empty", "Version 3\n");
        manager.LoadMap(emptyMap.get(), false);
    }
    // Held for the whole test, because one test frees the map and loads this one again.
    std::unique_ptr<zkMapFile> emptyMap;
};

// Loads the same map twice and compares plain copies of the models. The first load builds them and
// writes maps/x.cm; the second must read that file.
TEST_F(CollisionFile, TheSecondLoadReadsTheFileTheFirstWroteIntoAnEqualModel) {
    AddFile("maps/x.proc", FIXTURE_PROC);
    auto map = ReadMap("x", FixtureMap());
    manager.LoadMap(map.get(), false);
    const std::string written = File("maps/x.cm");
    std::vector<std::unique_ptr<zkCollisionModelLocal>> built;
    // Holds values and no pointers into the model, so a snapshot stays good after FreeMap has
    // released what it was taken from.
    struct Snapshot {
        std::vector<zkVec3> vertices;
        std::vector<std::tuple<int, int, int, int, zkVec3>> edges;
        int polygons, brushes;
        // Multisets ignore order but still count equal records, so a lost duplicate would show.
        std::multiset<std::string> polygonRecords, brushRecords;
        zkBounds bounds;
        int contents;
    };
    auto snapshot = [](const zkCollisionModelLocal* m) {
        Snapshot s{};
        for (int i = 0; i < m->numVertices; i++) {
            s.vertices.push_back(m->vertices[i].p);
        }
        for (int i = 0; i < m->numEdges; i++) {
            const cmEdge_t& e = m->edges[i];
            s.edges.emplace_back(e.vertexNum[0], e.vertexNum[1], e.isInternal, e.useCount, e.normal);
        }
        s.polygons = m->numPolygons;
        s.brushes = m->numBrushes;
        // Records come back in another list order; as sets they must be equal.
        std::vector<const cmNode_t*> stack{m->node};
        // Polygons and brushes share this set by address. One linked into several nodes is
        // recorded at its first visit only.
        std::set<const void*> seen;
        while (!stack.empty()) {
            const cmNode_t* node = stack.back();
            stack.pop_back();
            for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
                const cmPolygon_t* p = ref->p;
                if (p == nullptr || !seen.insert(p).second) {
                    continue;
                }
                // A stream writes six significant digits by default, so float differences below
                // that do not split two records.
                std::ostringstream out;
                for (int i = 0; i < p->numEdges; i++) {
                    out << p->edges[i] << " ";
                }
                // The material goes in by name, so the comparison does not hang on its address.
                out << p->plane.a << " " << p->plane.b << " " << p->plane.c << " " << p->plane.d << " "
                    << p->bounds.min.x << " " << p->bounds.max.z << " " << p->material->GetName() << " " << p->contents;
                s.polygonRecords.insert(out.str());
            }
            for (const cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
                const cmBrush_t* b = ref->b;
                if (b == nullptr || !seen.insert(b).second) {
                    continue;
                }
                std::ostringstream out;
                for (int i = 0; i < b->numPlanes; i++) {
                    out << b->planes[i].a << " " << b->planes[i].b << " " << b->planes[i].c << " " << b->planes[i].d << " ";
                }
                out << b->contents << " " << b->bounds.min.y << " " << b->bounds.max.x;
                s.brushRecords.insert(out.str());
            }
            if (node->splitAxis != -1) {
                stack.push_back(node->children[0]);
                stack.push_back(node->children[1]);
            }
        }
        s.bounds = m->bounds;
        s.contents = m->contents;
        return s;
    };
    std::vector<Snapshot> before;
    for (int i = 0; i < manager.NumModels(); i++) {
        before.push_back(snapshot(manager.Model(i)));
    }
    // The first load's models go, and so do its messages; the two checks after the reload then
    // speak of the second load alone.
    manager.FreeMap();
    TestHost().common.Clear();
    manager.LoadMap(map.get(), false);
    // Neither message may appear: the first would mean the models were built and written again,
    // the second that the file's checksum was refused.
    EXPECT_FALSE(DeveloperPrinted("writing maps/x.cm"));
    EXPECT_FALSE(DeveloperPrinted("out of date"));
    ASSERT_EQ(manager.NumModels(), static_cast<int>(before.size()));
    for (int i = 0; i < manager.NumModels(); i++) {
        const Snapshot after = snapshot(manager.Model(i));
        EXPECT_EQ(after.vertices, before[i].vertices);
        // The loop below indexes both lists by the same number, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(after.edges.size(), before[i].edges.size());
        for (size_t e = 0; e < after.edges.size(); e++) {
            EXPECT_EQ(std::get<0>(after.edges[e]), std::get<0>(before[i].edges[e]));
            EXPECT_EQ(std::get<1>(after.edges[e]), std::get<1>(before[i].edges[e]));
            EXPECT_EQ(std::get<2>(after.edges[e]), std::get<2>(before[i].edges[e]));
            EXPECT_EQ(std::get<3>(after.edges[e]), std::get<3>(before[i].edges[e]));
            // An edge record in the file holds two vertices, the internal flag and the use count,
            // but no normal. The normal is worked out again on reading, hence the small tolerance
            // where the other fields must match exactly.
            EXPECT_TRUE(std::get<4>(after.edges[e]).Compare(std::get<4>(before[i].edges[e]), 1e-5f)) << e;
        }
        EXPECT_EQ(after.polygons, before[i].polygons);
        EXPECT_EQ(after.brushes, before[i].brushes);
        EXPECT_EQ(after.polygonRecords, before[i].polygonRecords);
        EXPECT_EQ(after.brushRecords, before[i].brushRecords);
        EXPECT_EQ(after.bounds.min, before[i].bounds.min);
        EXPECT_EQ(after.bounds.max, before[i].bounds.max);
        EXPECT_EQ(after.contents, before[i].contents);
    }
    // Brush materials are not stored.
    EXPECT_EQ(manager.Model(1)->node->brushes->b->material, nullptr);
    EXPECT_NE(written.find("collisionModel \"door\""), std::string::npos);
}

// What the map's models answer: box and point sweeps, a turn and point
// contents against the world and the door.
std::vector<std::string> FixtureAnswers(zkCollisionModelManagerLocal& manager) {
    // Gives 18 answers in a fixed order: for each of the two models, three sweeps with the box,
    // the same three with a point, then three contents tests. Lists from two runs can be compared
    // entry by entry.
    const zkTraceModel box(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
    const zkVec3 origin(0, 0, 0);
    std::vector<std::string> answers;
    // Results become text so that sweeps and contents fit in one list and a mismatch prints
    // readably. The fraction comes first, so a sweep that ran its full length starts with "1 ".
    auto record = [&answers](const traceResult_t& r) {
        std::ostringstream out;
        out << r.fraction << " " << r.endpos.x << " " << r.endpos.y << " " << r.endpos.z << " " << r.c.normal.x
            << " " << r.c.normal.y << " " << r.c.normal.z;
        answers.push_back(out.str());
    };
    for (int modelIndex : {0, 1}) {
        zkCollisionModel* model = manager.GetModel(modelIndex);
        // A null trace model sweeps a point. The cast is needed because a bare nullptr has its own
        // type, and the braced list must settle on one.
        for (const zkTraceModel* trm : {&box, static_cast<const zkTraceModel*>(nullptr)}) {
            traceResult_t r;
            manager.Translation(&r, zkVec3(-100, 20, 50), zkVec3(100, 20, 50), trm, Identity(), CONTENTS_SOLID, model,
                                origin, Identity());
            record(r);
            manager.Translation(&r, zkVec3(32, -60, 40), zkVec3(32, 60, 40), trm, Identity(), CONTENTS_SOLID, model,
                                origin, Identity());
            record(r);
            // The start lies 10 units from the turn's axis, which runs along y through (0, 30,
            // 20). The centre therefore travels a quarter circle of radius 10.
            manager.Rotation(&r, zkVec3(10, 30, 20), zkRotation(zkVec3(0, 30, 20), zkVec3(0, 1, 0), 90.0f), trm,
                             Identity(), CONTENTS_SOLID, model, origin, Identity());
            record(r);
        }
        for (const zkVec3& point : {zkVec3(0, 0, -8), zkVec3(32, 4, 48), zkVec3(0, 0, 64)}) {
            answers.push_back(std::to_string(manager.PointContents(point, model)));
        }
    }
    return answers;
}

// The models read back from the file are used, not only counted: every
// sweep and contents test answers as it did against the built models.
TEST_F(CollisionFile, ModelsReadFromTheFileAnswerQueriesAsTheBuiltOnesDid) {
    AddFile("maps/x.proc", FIXTURE_PROC);
    auto map = ReadMap("x", FixtureMap());
    manager.LoadMap(map.get(), false);
    const std::vector<std::string> built = FixtureAnswers(manager);
    manager.FreeMap();
    TestHost().common.Clear();
    manager.LoadMap(map.get(), false);
    // If the cache had been built again, the comparison would set built models against built
    // models and prove nothing about the reader.
    ASSERT_FALSE(DeveloperPrinted("writing maps/x.cm"));
    ASSERT_EQ(manager.NumModels(), 2);
    const std::vector<std::string> read = FixtureAnswers(manager);
    EXPECT_EQ(read, built);
    // Two lists in which nothing was ever solid would also be equal, so at least one point has to
    // lie in solid.
    EXPECT_NE(std::find(read.begin(), read.end(), std::to_string(CONTENTS_SOLID)), read.end());
    EXPECT_NE(std::count_if(read.begin(), read.end(), [](const std::string& a) { return a.rfind("1 ", 0) != 0; }),
              0);
}

// The stored number 12345 differs from the map's checksum, and the file holds a single unit box.
// Two models after the load therefore show that they came from the map, and the map's own checksum
// must then stand in the rewritten file.
TEST_F(CollisionFile, AStaleCrcBuildsAnewAndOverwrites) {
    auto map = ReadMap("x", FixtureMap());
    AddFile("maps/x.cm", "CM \"1.00\"\n\n12345\n\n" + UnitBoxModel());
    manager.LoadMap(map.get(), false);
    EXPECT_TRUE(DeveloperPrinted("maps/x.cm is out of date\n"));
    EXPECT_EQ(manager.NumModels(), 2);
    EXPECT_NE(File("maps/x.cm").find(std::to_string(map->GetGeometryChecksum())), std::string::npos);
}

// A map's cache that does not read (cut in half, say, by a full disk or a
// crash, or a count above its records) is built again from the map with a
// warning, and written anew; the map's models answer as built ones do.
TEST_F(CollisionFile, ADamagedCacheIsBuiltAgainFromTheMap) {
    AddFile("maps/x.proc", FIXTURE_PROC);
    auto map = ReadMap("x", FixtureMap());
    manager.LoadMap(map.get(), false);
    // These bytes serve twice: every damaged file is cut from them, and every rebuild must
    // reproduce them exactly.
    const std::string sound = File("maps/x.cm");
    // The search starts at "collisionModel" because the header already has a quoted version. quote
    // is then the opening quote of the first model's name.
    const size_t quote = sound.find('"', sound.find("collisionModel"));
    ASSERT_NE(quote, std::string::npos);
    const std::string vertexCount = "numVertices = */ ";
    // Points just past the label the writer puts before the vertex count, at the first digit. The
    // entry that sets the count to 5000 replaces the rest of that line.
    const size_t countAt = sound.find(vertexCount) + vertexCount.size();
    // Each entry breaks the file in one way, by cutting, swapping or adding text. The 20000 spaces
    // after the count of 5000 keep the file long, so that the count alone is not out of proportion
    // to the text and the shortage shows in the records themselves.
    const std::string damaged[] = {
        sound.substr(0, sound.size() / 2),
        sound.substr(0, sound.find('"', quote + 1)),  // ends inside a quoted name
        sound.substr(0, sound.find("polygons")) + "patches {\n" + sound.substr(sound.find("polygons") + 8),
        sound + "stray",
        sound.substr(0, sound.find("nodes {")) + "nodes {\n\t( 0 0 )\n",  // ends after a split node
        sound.substr(0, countAt) + "5000" + sound.substr(sound.find('\n', countAt)) + std::string(20000, ' '),
        sound.substr(0, sound.find("\tnodes {")) + sound.substr(sound.find("\tpolygons")),  // no tree to link into
        sound.substr(0, sound.find('"', quote + 1) + 1) + sound.substr(sound.find('{', quote) + 1),  // no brace
        sound.substr(0, sound.find("\tbrushes")) + "\tnodes {\n\t( -1 0 )\n\t}\n" +
            sound.substr(sound.find("\tbrushes")),  // a second tree after the polygons
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        manager.FreeMap();
        TestHost().common.Clear();
        // The round before left a sound file behind, so each round has to put its own damage in
        // place.
        AddFile("maps/x.cm", bytes);
        manager.LoadMap(map.get(), false);
        ASSERT_EQ(manager.NumModels(), 2);
        // A null model asks the world. This point lies in the world's solid and the next one in
        // the door's, so both models are shown to work after the rebuild.
        EXPECT_EQ(manager.PointContents(zkVec3(0, 0, -8), nullptr), CONTENTS_SOLID);
        EXPECT_EQ(manager.PointContents(zkVec3(32, 4, 48), manager.GetModel(1)), CONTENTS_SOLID);
        const auto& warnings = TestHost().common.warnings;
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& warning) {
            return warning.find("maps/x.cm does not read") != std::string::npos;
        }));
        // The limit matters most for the count of 5000, where reading on past the first fault
        // could warn thousands of times.
        EXPECT_LT(warnings.size(), 50u) << "reading stops at the first fault";
        EXPECT_EQ(File("maps/x.cm"), sound);
        // The rewrite may not leave its temporary file beside the finished one.
        EXPECT_FALSE(TestHost().fileSystem.HasFile("maps/x.cm.tmp"));
    }
}

// The box is half a unit high, so one corner carries both kinds of number: 16 must not gain
// decimals, and 0.5 must not gain trailing zeros.
TEST_F(CollisionFile, WholeAndHalfNumbersAreWrittenShort) {
    auto map = ReadMap("w", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", BoxBrush(0, 0, 0, 16, 16, 0.5f)));
    manager.LoadMap(map.get(), true);
    const std::string file = File("maps/w.cm");
    EXPECT_NE(file.find("( 16 16 0.5 )"), std::string::npos) << file;
    // Edge 0 is written even though no polygon can use it. Direction is carried by the sign, and 0
    // has none, so real edges start at 1.
    EXPECT_NE(file.find("\t/* 0 */ ( 0 0 ) 0 0\n"), std::string::npos);
    EXPECT_NE(file.find("\"solid\"\n"), std::string::npos);
}

struct VersionCase {
    // The version token as it stands in the file, quotes included: both a quoted string and a bare
    // number occur.
    const char* version;
    bool accepted;
};

TEST_F(CollisionFile, VersionsOneAndThreeAreRead) {
    const VersionCase cases[] = {{"\"1.00\"", true}, {"3", true}, {"3.00", true}, {"\"2.00\"", false}};
    int n = 0;
    for (const VersionCase& c : cases) {
        // A new name for each case keeps it apart from the models loaded before it. The same name
        // goes inside the file, because a file that holds another model's name is turned down for
        // that reason instead.
        const std::string name = "models/v" + std::to_string(n++);
        AddFile(name + ".cm", std::string("CM ") + c.version + "\n0\n" + UnitBoxModel(name.c_str()));
        TestHost().common.Clear();
        zkCollisionModel* m = manager.LoadModel(nullptr, name.c_str(), true);
        // An unknown version gives null and a warning, not an exception as a malformed body does.
        EXPECT_EQ(m != nullptr, c.accepted) << c.version;
        EXPECT_EQ(Warned("has version"), !c.accepted) << c.version;
    }
}

TEST_F(CollisionFile, CrcZeroInTheCallAcceptsAnyFile) {
    // LoadModel is given no checksum to compare with, so the number in the header does not matter.
    // 4000000000 is also above 2147483647, the largest signed 32-bit value, and must still get
    // through the reader.
    AddFile("models/crc.cm", "CM \"1.00\"\n4000000000\n" + UnitBoxModel("models/crc"));
    zkCollisionModel* m = manager.LoadModel(nullptr, "models/crc", false);
    ASSERT_NE(m, nullptr);
    int contents = 0;
    m->GetContents(contents);
    EXPECT_EQ(contents, CONTENTS_SOLID);
    zkBounds bounds;
    m->GetBounds(bounds);
    EXPECT_EQ(bounds.max, zkVec3(1, 1, 1));
}

TEST_F(CollisionFile, BrushContentsReadAsNamesWithAPrimitiveIndexOrAsANumber) {
    // The first file names the contents in quotes and adds a primitive index of 7. The second
    // gives a bare 9 and no index. Both mean 0x9, which is the bits 1 and 8, one for each name.
    AddFile("models/names.cm", "CM \"1.00\"\n0\n" + UnitBoxModel("models/names", "\"solid,playerclip\" 7"));
    AddFile("models/number.cm", "CM \"1.00\"\n0\n" + UnitBoxModel("models/number", "9"));
    for (const char* name : {"models/names", "models/number"}) {
        auto* m = static_cast<zkCollisionModelLocal*>(manager.LoadModel(nullptr, name, false));
        ASSERT_NE(m, nullptr) << name;
        const cmBrush_t* brush = m->node->brushes->b;
        EXPECT_EQ(brush->contents, 0x9) << name;
        // An index left out of the file reads as 0.
        EXPECT_EQ(brush->primitiveIndex, std::string(name) == "models/names" ? 7 : 0) << name;
    }
}

TEST_F(CollisionFile, TheReaderSkipsTheExtraFields) {
    std::string model = UnitBoxModel("models/extra");
    // Extra fields go in at three places: a number after the model's name, two after "polygons",
    // and three pairs and a number after the first polygon's material. The lengths 4 and 10 are
    // those of the texts replaced.
    model.replace(model.find("\" {\n"), 4, "\" 12 {\n");
    model.replace(model.find("polygons {"), 10, "polygons 1440 99 {");
    const size_t first = model.find("\"textures/solid\"") + std::strlen("\"textures/solid\"");
    model.insert(first, " ( 0 0 ) ( 1 1 ) ( 2 2 ) 5");
    AddFile("models/extra.cm", "CM \"1.00\"\n0\n" + model);
    auto* m = static_cast<zkCollisionModelLocal*>(manager.LoadModel(nullptr, "models/extra", false));
    ASSERT_NE(m, nullptr);
    // The 5 that ends the extra fields stands directly before the next polygon's edge count of 4.
    // If the reader skipped too little or too much, the six records would not come out.
    EXPECT_EQ(m->numPolygons, 6);
}

// A model of brushes alone may give its empty vertex list any count below
// 1; it reads and answers contents.
TEST_F(CollisionFile, AVertexCountBelowOneClosedAtOnceIsAnEmptyList) {
    for (const char* count : {"0", "-1"}) {
        SCOPED_TRACE(count);
        std::string model = UnitBoxModel("models/brushonly");
        const size_t vertices = model.find("\tvertices");
        // Vertices and edges are cut out in one piece, up to the nodes, and the polygons are
        // emptied below. The brush keeps its own planes, and these are enough to answer contents.
        model.replace(vertices, model.find("\tnodes") - vertices,
                      std::string("\tvertices { ") + count + " }\n\tedges { 0\n\t}\n");
        const size_t polygons = model.find("\tpolygons");
        model.replace(polygons, model.find("\tbrushes") - polygons, "\tpolygons {\n\t}\n");
        // Both rounds use the same model name, so the manager is emptied first; the second count
        // must come from the file and not from the first round's model.
        manager.FreeMap();
        manager.LoadMap(emptyMap.get(), false);
        AddFile("models/brushonly.cm", "CM \"1.00\"\n0\n" + model);
        auto* m = static_cast<zkCollisionModelLocal*>(manager.LoadModel(nullptr, "models/brushonly", true));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->numVertices, 0);
        EXPECT_EQ(m->numBrushes, 1);
        EXPECT_EQ(manager.PointContents(zkVec3(0.5f, 0.5f, 0.5f), m), CONTENTS_SOLID);
        // x = 2 lies outside the unit box, so the brush's planes are really tested and the answer
        // is not solid everywhere.
        EXPECT_EQ(manager.PointContents(zkVec3(2, 0.5f, 0.5f), m), 0);
    }
}

// The file itself is well formed but holds a model of another name, so the answer is null and a
// warning, not an exception.
TEST_F(CollisionFile, ADifferentModelInTheFileWarns) {
    AddFile("models/a.cm", "CM \"1.00\"\n0\n" + UnitBoxModel("models/b"));
    EXPECT_EQ(manager.LoadModel(nullptr, "models/a", true), nullptr);
    EXPECT_TRUE(Warned("collision file for 'models/a' contains different model"));
}

// One edit of the unit box text. Only the first match of find is replaced, so find has to be long
// enough to hit the intended place.
struct MalformedCase {
    const char* rule;
    const char* find;     // text of the unit box to replace
    const char* replace;  // with this
};

// One malformed file per rule: each is refused with an error, and no model
// of it stays in the table.
TEST_F(CollisionFile, MalformedFilesAreRefusedCleanly) {
    // Several values sit just outside a range. With 8 vertices the numbers are 0 to 7, so 9 is
    // out. With 13 edges a polygon may name 1 to 12 with either sign, so 13 is out, and 0 cannot
    // carry a direction. -2147483648 has no positive counterpart in a 32-bit int, so its sign
    // cannot be stripped. 70000 is above 65535, the most 16 bits hold. Where a whole number is
    // expected, 8.5, 1e30 and nan are refused, not rounded.
    const MalformedCase cases[] = {
        {"negative vertex count", "vertices { 8", "vertices { -8"},
        {"count beyond the text", "vertices { 8", "vertices { 200000000"},
        {"edge vertex out of range", "( 1 2 ) 0 2", "( 1 9 ) 0 2"},
        {"negative edge vertex", "( 1 2 ) 0 2", "( -1 2 ) 0 2"},
        {"internal flag not 0 or 1", "( 1 2 ) 0 2", "( 1 2 ) 2 2"},
        {"use count beyond 16 bits", "( 1 2 ) 0 2", "( 1 2 ) 0 70000"},
        {"polygon edge out of range", "( 5 6 7 8 )", "( 5 6 7 13 )"},
        {"polygon edge zero", "( 5 6 7 8 )", "( 5 6 7 0 )"},
        {"polygon edge the most negative int", "( 5 6 7 8 )", "( 5 6 7 -2147483648 )"},
        {"polygon edge a huge real", "( 5 6 7 8 )", "( 5 6 7 1e30 )"},
        {"polygon edge a real", "( 5 6 7 8 )", "( 5 6 7 8.5 )"},
        {"polygon edge not a number", "( 5 6 7 8 )", "( 5 6 7 nan )"},
        {"edge vertex a huge real", "( 1 2 ) 0 2", "( 1 1e30 ) 0 2"},
        {"polygon edge count a real", "4 ( 5 6 7 8 )", "4.5 ( 5 6 7 8 )"},
        {"polygon of two edges", "4 ( 5 6 7 8 )", "2 ( 5 6 )"},
        {"polygon of 65 edges", "4 ( 5 6 7 8 )", "65 ( 5 6 7 8 )"},
        {"negative plane count", "\t6 {\n", "\t-6 {\n"},
        {"bad node axis", "( -1 0 )", "( 3 0 )"},
        {"polygons before nodes", "\tnodes {\n\t( -1 0 )\n\t}\n", ""},
        {"second node tree", "\tnodes {\n\t( -1 0 )\n\t}\n", "\tnodes {\n\t( -1 0 )\n\t}\n\tnodes {\n\t( -1 0 )\n\t}\n"},
        {"unknown section", "\tbrushes {", "\tpatches {"},
        {"missing material name", "\"textures/solid\"\n\t4 ( 5", "\n\t4 ( 5"},
        {"premature end", "\t}\n}\n", "\t}\n"},
        {"polygon section without its brace", "\tpolygons {\n", "\tpolygons oops\n"},
        {"brush section with a memory figure and no brace", "\tbrushes {\n", "\tbrushes 12 oops\n"},
    };
    int n = 0;
    for (const MalformedCase& c : cases) {
        std::string model = UnitBoxModel();
        const size_t at = model.find(c.find);
        // Ties the table to UnitBoxModel: if that text changes and a piece is no longer found, the
        // failure names the rule.
        ASSERT_NE(at, std::string::npos) << c.rule;
        model.replace(at, std::strlen(c.find), c.replace);
        // The model inside is still called unitbox. Undamaged, such a file would end in null and a
        // warning about the name, so an exception can only come from the damaged text.
        const std::string name = "models/bad" + std::to_string(n++);
        AddFile(name + ".cm", "CM \"1.00\"\n0\n" + model);
        const int before = manager.NumModels();
        EXPECT_THROW(manager.LoadModel(nullptr, name.c_str(), true), zkException) << c.rule;
        // The fault is often met after the model has been started, so the count shows that the
        // unfinished model was taken out again.
        EXPECT_EQ(manager.NumModels(), before) << c.rule;
    }
}

// A model refused part way is not counted among the inlined clip models;
// one that reads is.
TEST_F(CollisionFile, ARefusedInlinedClipModelIsNotCounted) {
    std::string bad = UnitBoxModel("inlined_proc_clip_0");
    // 11 is the length of the text replaced. Edge 13 is one past the last, so the model is refused
    // in its polygons, after its name has been read.
    bad.replace(bad.find("( 5 6 7 8 )"), 11, "( 5 6 7 13 )");
    AddFile("models/badclip.cm", "CM \"1.00\"\n0\n" + bad);
    EXPECT_THROW(manager.LoadModel(nullptr, "models/badclip", true), zkException);
    EXPECT_EQ(manager.GetNumInlinedProcClipModels(), 0);
    AddFile("models/clip.cm", "CM \"1.00\"\n0\n" + UnitBoxModel("inlined_proc_clip_1"));
    // The clip model reads well and is counted, yet the call returns null because the file holds
    // no model called models/clip.
    EXPECT_EQ(manager.LoadModel(nullptr, "models/clip", true), nullptr);
    EXPECT_EQ(manager.GetNumInlinedProcClipModels(), 1);
}

TEST_F(CollisionFile, ATreeDeeperThanTheLimitIsRefused) {
    // A split node is followed by its first child and then its second. Each line here is a split
    // whose first child is a leaf, and the next line becomes its second child, so the depth grows
    // by one per line.
    std::string nodes;
    for (int i = 0; i < 1100; i++) {
        nodes += "( 0 " + std::to_string(i) + " ) ( -1 0 )\n";
    }
    // The last leaf completes the tree: 1100 splits and 1101 leaves. Nothing is missing from it,
    // so it is refused for its depth and not for an early end.
    nodes += "( -1 0 )\n";
    std::string model = UnitBoxModel();
    // 10 is the length of the single leaf record that the deep tree replaces.
    model.replace(model.find("\t( -1 0 )\n"), 10, nodes);
    AddFile("models/deep.cm", "CM \"1.00\"\n0\n" + model);
    EXPECT_THROW(manager.LoadModel(nullptr, "models/deep", true), zkException);
    EXPECT_EQ(manager.NumModels(), 0);
}

TEST_F(CollisionFile, OneEntityIsWrittenWithCrcZero) {
    auto map = ReadMap("e", "Version 3\n" + Entity("\"classname\" \"func_static\"\n", BoxBrush(0, 0, 0, 8, 8, 8)));
    // The name given ends in .map. The file is written with .cm in its place, while the model
    // inside keeps the name as given.
    EXPECT_TRUE(manager.WriteCollisionModelForMapEntity(map->GetEntity(0), "models/entity.map", true));
    const std::string file = File("models/entity.cm");
    // rfind with position 0 matches only at the very start, so this checks the whole header: the
    // version and then a checksum of 0.
    EXPECT_EQ(file.rfind("CM \"1.00\"\n\n0\n\n", 0), 0u);
    EXPECT_NE(file.find("collisionModel \"models/entity.map\""), std::string::npos);
    // A file system that refuses the write must make the call return false. The flag is cleared
    // again before the next call, so that its failure comes from the entity having no brushes.
    TestHost().fileSystem.refuseWrites = true;
    EXPECT_FALSE(manager.WriteCollisionModelForMapEntity(map->GetEntity(0), "models/entity2.map", false));
    TestHost().fileSystem.refuseWrites = false;
    auto empty = ReadMap("f", "Version 3\n" + Entity("\"classname\" \"info\"\n", ""));
    EXPECT_FALSE(manager.WriteCollisionModelForMapEntity(empty->GetEntity(0), "models/none.map", false));
}

}  // namespace
