// Baked navigation meshes: the file round trip, the fingerprint that spots a stale bake, and broken files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/nav/BakedNavMesh.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Engine.h"
#include "engine/types/EngineTypes.h"
#include "support/ScratchDir.h"

namespace kh {
namespace {

// A 20 by 20 floor with a wall across it, straight from triangles, the wall at `wallZ`.
NavGeometry Yard(float wallZ) {
    // The floor's top lies at y 0 and the wall stands on it from x -5 to 5, leaving a way round at
    // both ends.
    NavGeometry g;
    g.AddBox(Mat4(1), Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    g.AddBox(Mat4(1), Vec3(0, 1, wallZ), Vec3(10, 2, 0.4f));
    return g;
}

NavBuildSettings Settings() {
    NavBuildSettings s;
    s.cellSize = 0.2f;
    return s;
}

// Bakes in one engine, writes and reads the file, then loads the result into a second engine, so
// the second route can only come from the file's data.
TEST(BakedNavMesh, LoadsBackTheMeshItWasBakedFrom) {
    UseEngineTypes();
    test::ScratchDir dir("navbake");
    Engine builder;
    NavMesh& built = builder.Service<NavMesh>();
    ASSERT_TRUE(built.Build(Settings(), Yard(0)));
    BakedNavMesh baked;
    baked.scenes = {"Yard", "YardContent"};
    // The key is taken from the same settings and geometry that Build was given; a key made from
    // other inputs would not describe this mesh.
    baked.source = NavMesh::SourceKey(Settings(), Yard(0));
    ASSERT_TRUE(built.ExportData(baked.data));
    std::string error;
    const std::string path = BakedNavMesh::PathFor(dir.path(), "Yard");
    ASSERT_TRUE(baked.Write(path, error)) << error;

    BakedNavMesh read;
    ASSERT_TRUE(read.Read(path, error)) << error;
    EXPECT_EQ(read.scenes, baked.scenes);
    EXPECT_EQ(read.source, baked.source);
    EXPECT_EQ(read.data, baked.data);

    Engine player;
    NavMesh& loaded = player.Service<NavMesh>();
    ASSERT_TRUE(loaded.Load(Settings(), read.data, error)) << error;
    NavMeshPath a, b;
    ASSERT_TRUE(built.CalculatePath(Vec3(0, 0, -3), Vec3(0, 0, 3), a));
    ASSERT_TRUE(loaded.CalculatePath(Vec3(0, 0, -3), Vec3(0, 0, 3), b));
    EXPECT_EQ(a.corners, b.corners);
    // A straight route has two corners; the wall lies across the line from z -3 to 3, so at least
    // one turn is added.
    EXPECT_GE(b.corners.size(), 3u);

    // Bytes that are not a mesh are refused, and leave no mesh behind.
    std::vector<unsigned char> junk(read.data.begin(), read.data.begin() + 64);
    // Flipping every bit guarantees that the first byte differs, whatever it was. The same NavMesh
    // already holds a good mesh here, so the refusal must also drop that one.
    junk[0] ^= 0xff;
    EXPECT_FALSE(loaded.Load(Settings(), junk, error));
    EXPECT_FALSE(loaded.ready());
}

TEST(BakedNavMesh, FingerprintChangesWithTheCollidersAndTheSettings) {
    const uint64_t key = NavMesh::SourceKey(Settings(), Yard(0));
    // Each call to Yard builds new geometry, so the key has to depend on content and not on the
    // object.
    EXPECT_EQ(NavMesh::SourceKey(Settings(), Yard(0)), key);
    EXPECT_EQ(NavMesh::SourceKey(Settings(), Yard(0.0001f)), key) << "below a millimetre is the same scene";
    EXPECT_NE(NavMesh::SourceKey(Settings(), Yard(0.5f)), key);
    NavBuildSettings wider = Settings();
    // The geometry stays the same here, so only the settings can change the key.
    wider.agentRadius += 0.1f;
    EXPECT_NE(NavMesh::SourceKey(wider, Yard(0)), key);
    NavGeometry more = Yard(0);
    more.AddBox(Mat4(1), Vec3(5, 0.5f, 5), Vec3(1, 1, 1));
    EXPECT_NE(NavMesh::SourceKey(Settings(), more), key);
}

TEST(BakedNavMesh, BrokenFilesAreRefusedWithTheirPath) {
    test::ScratchDir dir("navbake");
    struct Row {
        const char* what;
        const char* text;
    };
    // Each row after the first is well-formed JSON with a single fault, so a refusal points to one
    // check.
    const Row rows[] = {
        {"not JSON", "{\"scenes\": ["},
        {"no data", R"({"scenes": ["Home"], "source": "00ff"})"},
        {"data not base64", R"({"scenes": ["Home"], "source": "00ff", "data": "@@@@"})"},
        {"no scene", R"({"scenes": [], "source": "00ff", "data": "AAAA"})"},
        {"source not a number", R"({"scenes": ["Home"], "source": "zz", "data": "AAAA"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = dir.Write("navmesh/Broken.json", row.text);
        BakedNavMesh baked;
        std::string error;
        EXPECT_FALSE(baked.Read(path, error));
        // The message must contain the full path, so that a failed load can be traced to its file.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // Nothing writes this file in the scratch directory, so Read has to report failure when there
    // is no file to open.
    BakedNavMesh missing;
    std::string error;
    EXPECT_FALSE(missing.Read(dir.path("navmesh/Nothing.json"), error));
}

}  // namespace
}  // namespace kh
