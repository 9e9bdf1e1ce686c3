// Draws the UI over the world: each active canvas in sorting order, its images (nine-sliced panels,
// slider fills, pressed and disabled tints), labels with their rich-text colours, and input fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/ui/RichTextParser.h"
#include "platform/gl/QuadBatch.h"

namespace kh {

class Engine;
class SceneObject;
class Canvas;
class Slider;
class UIEventSystem;
struct TypeInfo;
struct SpriteInfo;
struct Box2;
class ShaderPrograms;
class FontAtlas;
class SpriteTextures;
class Confetti;

class UIPass {
public:
    // Needs the GL context current. The parts it draws with must outlive it.
    void Init(Engine& engine, const ShaderPrograms& programs, FontAtlas& font, SpriteTextures& textures);

    // Draws every active canvas into `width` x `height` pixels.
    void Draw(int width, int height);

private:
    enum class UIKind : uint8_t { Other, Image, Text, RichText, Selectable, Slider, InputField, CountUp, Confetti };
    // A pressed control's subtree drawn smaller about its centre: p * scale + offset, in pixels.
    struct Squeeze {
        float scale = 1;
        Vec2 offset{0, 0};
        Box2 Apply(const Box2& b) const;
    };
    // How much smaller a held control is drawn, and how much darker its image.
    static constexpr float kPressShrink = 0.06f, kPressDarken = 0.28f;

    void CollectCanvases();
    UIKind KindOf(const TypeInfo* type);
    void DrawTree(const SceneObject& o, float scale, const Slider* parentSlider, Squeeze squeeze);
    void DrawImage(const SpriteInfo* sprite, const Box2& rect, const Vec4& colour, float scale);
    void DrawConfetti(const Confetti& confetti, const SceneObject& o, float scale, const Squeeze& squeeze);
    // Appends `utf8`'s code points to codepoints_, each with `colour` in cpColours_.
    void AppendCodepoints(std::string_view utf8, const Vec4& colour);

    Engine* engine_ = nullptr;
    UIEventSystem* ui_ = nullptr;
    const ShaderPrograms* programs_ = nullptr;
    FontAtlas* font_ = nullptr;
    SpriteTextures* textures_ = nullptr;
    QuadBatch batch_;

    // The canvases, looked up again only when objects or scenes come or go, or one goes away.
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
    const TypeInfo* countUpType_ = nullptr;
    const TypeInfo* confettiType_ = nullptr;

    // Scratch for labels, kept to avoid allocating each frame.
    RichTextParser richText_;
    std::vector<uint32_t> codepoints_;
    std::vector<Vec4> cpColours_;
};

}  // namespace kh
