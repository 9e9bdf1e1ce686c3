// Line renderers: their fields from scene data, named material floats, positions, and the registry the window draws
// from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/types/EngineTypes.h"

namespace kh {
namespace {

// Each test builds a small scene from JSON text and then checks its LineRenderer components
// through the engine. Load parses the text, builds the objects staged and activates them in a new
// scene; after that Line looks a component up by object path, and drawn reads the registry's
// current list. Load has to run first, as Line finds its objects in the scene that Load activates.
// The engine is a fixture member, so no state passes from one test to the next.
class LineRendererTest : public ::testing::Test {
protected:
    // This runs after `engine` is constructed, because members are built before the constructor
    // body, but still ahead of any Load call.
    LineRendererTest() { UseEngineTypes(); }
    Engine engine;

    // Builds `objects` (the scene's object array) into a new active scene.
    void Load(const std::string& objects) {
        SceneDocument doc;
        doc.path = "lines";
        // The text is spliced in between the array brackets as it stands, so callers pass one or
        // more complete objects separated by commas.
        doc.text = R"({"objects":[)" + objects + "]}";
        std::string error;
        // A failed ASSERT here returns from Load only, not from the calling test, which is why the
        // tests check Line's result for null before using it.
        ASSERT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        ASSERT_TRUE(BuildSceneObjects(engine, doc, roots, error)) << error;
        engine.ActivateStagedRoots(*engine.CreateScene("Lines"), roots);
    }
    // Null means either that no object has this path or that the object carries no LineRenderer.
    LineRenderer* Line(const std::string& path) {
        SceneObject* o = engine.FindByPath(path);
        return o ? o->GetComponent<LineRenderer>() : nullptr;
    }
    const std::vector<LineRenderer*>& drawn() { return engine.Service<LineRendererRegistry>().lines(); }
};

TEST_F(LineRendererTest, FieldsComeFromSceneData) {
    Load(R"({"name":"Rope","components":[{"type":"LineRenderer","fields":{
        "positions":[[0,0,0],[1,2,3],[4,5,6]],"useWorldSpace":false,"startWidth":0.5,"endWidth":0.05,
        "startColor":"#ff0000","endColor":[0,0,1,0.5],"alignment":"TransformZ","textureMode":"Tile","alpha":0.25}}]},
        {"name":"Plain","components":[{"type":"LineRenderer"}]})");
    const LineRenderer* rope = Line("Rope");
    ASSERT_NE(rope, nullptr);
    // Fatal on a mismatch, because the next lines index into positions.
    ASSERT_EQ(rope->positionCount(), 3);
    EXPECT_EQ(rope->positions[1], Vec3(1, 2, 3));
    EXPECT_EQ(rope->positions[2], Vec3(4, 5, 6));
    EXPECT_FALSE(rope->useWorldSpace);
    EXPECT_FLOAT_EQ(rope->startWidth, 0.5f);
    EXPECT_FLOAT_EQ(rope->endWidth, 0.05f);
    // The two colours cover both written forms: a hex string for the start, and an array of four
    // numbers with its own alpha for the end.
    EXPECT_FLOAT_EQ(rope->startColor.r, 1);
    EXPECT_FLOAT_EQ(rope->startColor.b, 0);
    EXPECT_FLOAT_EQ(rope->endColor.b, 1);
    EXPECT_FLOAT_EQ(rope->endColor.a, 0.5f);
    EXPECT_EQ(rope->alignment, LineAlignment::TransformZ);
    EXPECT_EQ(rope->textureMode, LineTextureMode::Tile);
    // The data sets the field `alpha`, and it is read back here through the material float name.
    EXPECT_FLOAT_EQ(rope->GetFloat("_Alpha"), 0.25f);

    // Left out, everything keeps its default.
    const LineRenderer* plain = Line("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->positionCount(), 0);
    EXPECT_TRUE(plain->useWorldSpace);
    EXPECT_EQ(plain->alignment, LineAlignment::View);
    EXPECT_EQ(plain->textureMode, LineTextureMode::Stretch);
    EXPECT_FLOAT_EQ(plain->alpha, 1);
}

TEST_F(LineRendererTest, BadEnumNamesAreRefused) {
    for (const char* fields : {R"("alignment":"Sideways")", R"("textureMode":"Mirror")"}) {
        SceneDocument doc;
        doc.path = "bad";
        doc.text = std::string(R"({"objects":[{"name":"L","components":[{"type":"LineRenderer","fields":{)") + fields +
                   "}}]}]}";
        std::string error;
        // Both texts are valid JSON, so parsing has to succeed; the unknown enum name is only
        // refused when the objects are built.
        ASSERT_TRUE(ParseSceneText(doc, error)) << error;
        std::vector<SceneObject*> roots;
        EXPECT_FALSE(BuildSceneObjects(engine, doc, roots, error)) << fields;
        // A failed build hands back no roots, so the caller has nothing half-built to activate.
        EXPECT_TRUE(roots.empty());
    }
}

TEST_F(LineRendererTest, NamedFloatsKeepTheirValuesAndAlphaIsTheField) {
    Load(R"({"name":"L","components":[{"type":"LineRenderer"}]})");
    LineRenderer* l = Line("L");
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->GetFloat("_Glow"), 0);  // never set
    l->SetFloat("_Glow", 2);
    l->SetFloat("_Speed", 3);
    l->SetFloat("_Glow", 4);  // overwrites, not a second entry
    EXPECT_FLOAT_EQ(l->GetFloat("_Glow"), 4);
    EXPECT_FLOAT_EQ(l->GetFloat("_Speed"), 3);

    // The name and the field are one value, checked in both directions: a write by name shows in
    // the field, then a write to the field shows by name.
    l->SetFloat("_Alpha", 0.3f);
    EXPECT_FLOAT_EQ(l->alpha, 0.3f);
    l->alpha = 0.7f;
    EXPECT_FLOAT_EQ(l->GetFloat("_Alpha"), 0.7f);
    EXPECT_FLOAT_EQ(l->GetFloat("_Glow"), 4);  // alpha is kept apart from the others

    // A clone takes the named floats with it.
    SceneObject* copy = engine.Instantiate(l->object(), nullptr);
    // The clone is made after the last writes, so it should carry 4 and 0.7 rather than the
    // defaults 0 and 1.
    ASSERT_NE(copy, nullptr);
    const LineRenderer* c = copy->GetComponent<LineRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->GetFloat("_Glow"), 4);
    EXPECT_FLOAT_EQ(c->GetFloat("_Alpha"), 0.7f);
}

TEST_F(LineRendererTest, SetPositionsReplacesTheList) {
    Load(R"({"name":"L","components":[{"type":"LineRenderer","fields":{"positions":[[0,0,0],[1,0,0],[2,0,0]]}}]})");
    LineRenderer* l = Line("L");
    ASSERT_NE(l, nullptr);
    l->SetPositions({{5, 5, 5}, {6, 6, 6}});
    ASSERT_EQ(l->positionCount(), 2);
    EXPECT_EQ(l->positions[0], Vec3(5, 5, 5));
    EXPECT_EQ(l->positions[1], Vec3(6, 6, 6));
    // An empty list is valid input and leaves no positions, rather than keeping the previous two.
    l->SetPositions({});
    EXPECT_EQ(l->positionCount(), 0);
}

TEST_F(LineRendererTest, RegistryHoldsTheEnabledOnesOnly) {
    Load(R"({"name":"A","components":[{"type":"LineRenderer"}]},
            {"name":"B","components":[{"type":"LineRenderer","enabled":false}]},
            {"name":"C","components":[{"type":"LineRenderer"}]})");
    LineRenderer* a = Line("A");
    LineRenderer* b = Line("B");
    LineRenderer* c = Line("C");
    ASSERT_TRUE(a && b && c);
    // Calls drawn() anew each time, so the same lambda gives the current answer after each change
    // below.
    auto has = [&](const LineRenderer* l) {
        for (const LineRenderer* x : drawn())
            if (x == l) return true;
        return false;
    };
    EXPECT_EQ(drawn().size(), 2u);
    EXPECT_TRUE(has(a) && has(c) && !has(b));

    // Switching the components themselves swaps A for B, leaving B and C listed.
    b->SetEnabled(true);
    a->SetEnabled(false);
    EXPECT_TRUE(has(b) && has(c) && !has(a));
    // Here the object is deactivated while its component stays enabled; that alone takes C out and
    // leaves B.
    c->object().SetActive(false);
    EXPECT_EQ(drawn().size(), 1u);
    EXPECT_TRUE(has(b));

    // Destroyed, it leaves no dangling entry behind.
    engine.Destroy(&b->object());
    // One frame runs before the check, so a removal that is put off until the frame's work is
    // counted too.
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace kh
