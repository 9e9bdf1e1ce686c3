// Draws the engine's world (primitive meshes, lines and particles seen from the main camera) and its UI with OpenGL ES 3.0.
#pragma once
#include "engine/camera/Camera.h"
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"

namespace kh {

class Engine;
class SceneObject;
class Canvas;
class Slider;
struct TypeInfo;
struct SpriteInfo;
class PrimitiveMeshRegistry;
class LineRenderer;
class LineRendererRegistry;
class ParticleSystemRegistry;
class UIEventSystem;
struct Box2;

class Renderer {
public:
    // Needs the GL context current. False with `error` when a shader or the font does not load.
    bool Init(Engine& engine, std::string& error);
    ~Renderer();

    // Draws the frame into the current framebuffer of `width` x `height` pixels.
    void Draw(int width, int height);

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct FxVertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };
    struct UIVertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    struct Glyph {
        float x0, y0, x1, y1;  // quad at the baked size, y down from the baseline
        float u0, v0, u1, v1;
        float advance;
    };
    enum class UIKind : uint8_t { Other, Image, Text, RichText, Selectable, Slider, InputField };

    void BuildMeshes();
    bool BuildFont(std::string& error);
    void DrawWorld(int width, int height);
    // Lines and particles, blended over the meshes.
    void DrawEffects(const Mat4& viewProj, const Vec3& cameraPos, const Quat& cameraRot);
    void BuildLine(const LineRenderer& line, const Vec3& cameraPos);
    void DrawUI(int width, int height);
    void FindCamera();
    void CollectCanvases();
    void DrawUITree(const SceneObject& o, float scale, const Slider* parentSlider);
    UIKind KindOf(const TypeInfo* type);
    struct SpriteTexture {
        unsigned texture = 0;
        bool sliced = false;  // straight edges beyond quarter-size corners: a panel, nine-sliced
    };
    const SpriteTexture& TextureFor(const SpriteInfo* sprite);

    // Batched UI quads: one draw call per run of the same texture.
    void Quad(unsigned texture, bool glyphs, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const Vec4& color);
    void Flush();
    void DrawImage(const SpriteInfo* sprite, const Box2& rect, const Vec4& colour, float scale);
    void DrawString(const std::string& utf8, const std::vector<Vec4>* colours, float px, float x0, float y0, float x1, float y1,
                    int anchor, const Vec4& colour);
    const Glyph& GlyphOf(uint32_t codepoint) const;

    Engine* engine_ = nullptr;
    PrimitiveMeshRegistry* meshes_ = nullptr;
    LineRendererRegistry* lineRegistry_ = nullptr;
    ParticleSystemRegistry* particleRegistry_ = nullptr;
    UIEventSystem* ui_ = nullptr;
    unsigned litProgram_ = 0, uiProgram_ = 0;
    int uMvp_ = -1, uNormal_ = -1, uColor_ = -1, uLight_ = -1;
    int uProj_ = -1, uTex_ = -1, uGlyphs_ = -1;
    Mesh shapes_[5];
    unsigned uiVao_ = 0, uiVbo_ = 0;
    unsigned fxProgram_ = 0, fxVao_ = 0, fxVbo_ = 0;
    int uFxViewProj_ = -1, uFxDisc_ = -1;
    // Scratch for the effects, kept to avoid allocating each frame: vertices, each line's strip
    // (first vertex, count), and a line's points in world space with their distances along it.
    std::vector<FxVertex> fxVertices_;
    std::vector<std::pair<int, int>> strips_;
    std::vector<Vec3> linePoints_;
    std::vector<float> lineDistances_;
    unsigned white_ = 0, fontTexture_ = 0;

    // The font, baked once: glyphs by code point for the ranges baked, '?' for the rest.
    std::vector<Glyph> glyphs_;
    std::vector<std::pair<uint32_t, uint32_t>> ranges_;  // first code point, first glyph index
    std::vector<uint32_t> rangeEnds_;
    float bakedPx_ = 48, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    int fallbackGlyph_ = 0;

    // The camera and canvases, looked up again only when the scenes change or one goes away.
    Ref<SceneObject> camera_;
    Ref<Camera> lens_;  // the camera object's lens, when it has one
    const void* cameraScene_ = nullptr;
    size_t cameraScenes_ = 0;
    int cameraSearchFrame_ = -1000;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> drawOrder_;
    const void* canvasScene_ = nullptr;
    size_t canvasObjects_ = 0, canvasScenes_ = 0;
    std::unordered_map<const TypeInfo*, UIKind> kinds_;
    const TypeInfo* imageType_ = nullptr;
    const TypeInfo* textType_ = nullptr;
    const TypeInfo* richTextType_ = nullptr;
    const TypeInfo* selectableType_ = nullptr;
    const TypeInfo* sliderType_ = nullptr;
    const TypeInfo* inputFieldType_ = nullptr;

    std::unordered_map<const SpriteInfo*, SpriteTexture> textures_;
    SpriteTexture plain_;
    std::vector<UIVertex> batch_;
    unsigned batchTexture_ = 0;
    bool batchGlyphs_ = false;
    std::vector<const void*> translucent_;
    // Scratch for text layout, kept to avoid allocating each frame.
    std::string scratchText_;
    std::vector<Vec4> scratchColours_;
    std::vector<uint32_t> codepoints_;
    std::vector<Vec4> cpColours_;
    std::vector<std::pair<size_t, size_t>> lines_;
    std::vector<Vec4> colourStack_;
    int width_ = 0, height_ = 0;
};

}  // namespace kh
