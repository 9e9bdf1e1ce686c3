// The UI pass: finding the canvases, walking their trees, and turning images and text into quads.
#include "platform/gl/UIPass.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/base/Utf8.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UI.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/ShaderPrograms.h"
#include "platform/gl/SpriteTextures.h"

namespace kh {

// Draws the UI as textured quads, painting back to front with no depth test. Init stores the
// shared parts and looks up the component types, and must run before Draw does anything. Each Draw
// refreshes the canvas list, sorts the active ones, then walks each canvas's tree depth first, an
// object before its children. Images, glyphs and confetti all go into one quad batch, flushed at
// the end. Scale, the parent slider and the press squeeze are handed down the recursion, while the
// code point buffers are scratch that each label or field refills.
void UIPass::Init(Engine& engine, const ShaderPrograms& programs, FontAtlas& font, SpriteTextures& textures) {
    engine_ = &engine;
    ui_ = &engine.Service<UIEventSystem>();
    programs_ = &programs;
    font_ = &font;
    textures_ = &textures;
    // The programs must be built by now: the glyphs location is -1 until then.
    batch_.Init(programs.ui().glyphs);

    const TypeRegistry& r = Registry();
    imageType_ = r.Find<Image>();
    textType_ = r.Find<Text>();
    richTextType_ = r.Find<RichText>();
    selectableType_ = r.Find<Selectable>();
    sliderType_ = r.Find<Slider>();
    inputFieldType_ = r.Find<InputField>();
    countUpType_ = r.Find<CountUp>();
    confettiType_ = r.Find<Confetti>();
    canvases_.reserve(16);
    drawOrder_.reserve(16);
    codepoints_.reserve(1024);
    cpColours_.reserve(1024);
}

// The first match wins, so derived types are tested before their bases: a Slider or InputField is
// also a Selectable and would otherwise lose its own handling. The answer is cached per type,
// Other included, so the IsA chain runs once for each.
UIPass::UIKind UIPass::KindOf(const TypeInfo* type) {
    if (!type) return UIKind::Other;
    if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
    UIKind k = UIKind::Other;
    if (richTextType_ && type->IsA(richTextType_)) k = UIKind::RichText;
    else if (textType_ && type->IsA(textType_)) k = UIKind::Text;
    else if (imageType_ && type->IsA(imageType_)) k = UIKind::Image;
    else if (sliderType_ && type->IsA(sliderType_)) k = UIKind::Slider;
    else if (inputFieldType_ && type->IsA(inputFieldType_)) k = UIKind::InputField;
    else if (selectableType_ && type->IsA(selectableType_)) k = UIKind::Selectable;
    else if (countUpType_ && type->IsA(countUpType_)) k = UIKind::CountUp;
    else if (confettiType_ && type->IsA(confettiType_)) k = UIKind::Confetti;
    kinds_.emplace(type, k);
    return k;
}

// Works in two stages: canvases_ is rebuilt only when a count, the active scene or a Ref shows a
// change, while drawOrder_ is rebuilt on each call. The Ref check matters because one object dying
// as another is born leaves the live count the same.
void UIPass::CollectCanvases() {
    const size_t objects = engine_->objects().LiveCount();
    bool stale = objects != canvasObjects_ || engine_->scenes().size() != canvasScenes_ ||
                 engine_->activeScene() != canvasScene_;
    for (const auto& c : canvases_)
        if (!c) stale = true;
    if (stale) {
        // Objects came or went: walk the scenes once for canvas roots (a canvas's own subtree is its to draw).
        canvasObjects_ = objects;
        canvasScenes_ = engine_->scenes().size();
        canvasScene_ = engine_->activeScene();
        canvases_.clear();
        const TypeInfo* canvasType = Registry().Find<Canvas>();
        std::vector<const SceneObject*> stack;
        // Pushed in reverse so that a scene's roots pop in their own order. Scenes themselves pop
        // last first: roots A1 A2 and B1 B2 come off as B1 B2 A1 A2, which also settles the order
        // of canvases with equal sortingOrder.
        for (const auto& s : engine_->scenes())
            for (auto it = s->roots.rbegin(); it != s->roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (!o->alive()) continue;
            Canvas* canvas = nullptr;
            for (const auto& c : o->components())
                if (c->alive() && c->type() && canvasType && c->type()->IsA(canvasType))
                    canvas = static_cast<Canvas*>(c.get());
            // A canvas nested below this one gets no entry, so its sortingOrder has no effect
            // here; it is drawn as part of this tree, at this canvas's scale.
            if (canvas) {
                canvases_.push_back(Ref<Canvas>(canvas));
                continue;
            }
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
    // Inactive canvases stay in canvases_ and are filtered here, so toggling one or changing its
    // sortingOrder needs no new walk.
    drawOrder_.clear();
    for (const auto& c : canvases_)
        if (Canvas* canvas = c.get(); canvas && canvas->isActiveAndEnabled()) drawOrder_.push_back(canvas);
    // Insertion sort: stable, and no scratch memory.
    for (size_t i = 1; i < drawOrder_.size(); ++i)
        for (size_t j = i; j > 0 && drawOrder_[j - 1]->sortingOrder > drawOrder_[j]->sortingOrder; --j)
            std::swap(drawOrder_[j - 1], drawOrder_[j]);
}

void UIPass::Draw(int width, int height) {
    if (!engine_) return;
    CollectCanvases();
    if (drawOrder_.empty()) return;
    const ShaderPrograms::UI& program = programs_->ui();
    glUseProgram(program.program);
    // Pixels to clip units, which span 2: at 1280 wide, 2 / 1280 = 0.0015625 a pixel. The max
    // avoids dividing by zero for an empty window.
    glUniform2f(program.proj, 2.0f / static_cast<float>(std::max(width, 1)),
                2.0f / static_cast<float>(std::max(height, 1)));
    glUniform1i(program.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage adds up: 0.5 over an opaque 1 gives
    // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Still off when Draw returns, so a later pass that needs depth must enable it.
    glDisable(GL_DEPTH_TEST);
    batch_.Bind();
    for (Canvas* c : drawOrder_) DrawTree(c->object(), c->scaleFactor(), nullptr, Squeeze{});
    // Quads still queued need the program and blend state set above, so this comes before they are
    // undone.
    batch_.Flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void UIPass::DrawImage(const SpriteInfo* sprite, const Box2& r, const Vec4& c, float scale) {
    const SpriteTextures::Texture& tex = textures_->For(sprite);
    const Vec2 size = r.size();
    if (!sprite || tex.stretch == SpriteStretch::Whole) {
        batch_.Add(tex.texture, false, r.min.x, r.min.y, r.max.x, r.max.y, 0, 0, 1, 1, c);
        return;
    }
    // Nine-sliced: a panel's quarter-wide edges keep their size (in canvas units) and only the middle
    // stretches, so rounded panels stay round at any size. A disc's halves make the ends of a pill
    // as high as the box (in a square, the disc itself).
    const bool disc = tex.stretch == SpriteStretch::Disc;
    const float end = std::min(size.x, size.y) * 0.5f;
    // A 64-wide sprite at scale 2 gets 32-pixel edges. The cap at half the box makes the edges
    // meet, not overlap, in a box too narrow for both.
    const float bw = disc ? end : std::min(sprite->width * 0.25f * scale, size.x * 0.5f);
    const float bh = disc ? end : std::min(sprite->height * 0.25f * scale, size.y * 0.5f);
    const float cut = disc ? 0.5f : 0.25f;
    const float xs[4] = {r.min.x, r.min.x + bw, r.max.x - bw, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + bh, r.max.y - bh, r.max.y};
    const float us[4] = {0, cut, 1 - cut, 1};
    const float vs[4] = {1, 1 - cut, cut, 0};  // texture rows run from the top
    // Cells without area are skipped: a 50 x 50 disc has end 25, so its middle row and column
    // vanish and four quarters remain. The smaller v goes first, as in the whole-image call above.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                batch_.Add(tex.texture, false, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j],
                           c);
}

// Adds one colour per code point, not per byte, so both vectors grow in step. The loop ends only
// if the decoder reports at least one byte each time.
void UIPass::AppendCodepoints(std::string_view s, const Vec4& colour) {
    for (size_t i = 0; i < s.size();) {
        const Utf8Char c = DecodeUtf8(s, i);
        i += c.bytes;
        codepoints_.push_back(c.codePoint);
        cpColours_.push_back(colour);
    }
}

Box2 UIPass::Squeeze::Apply(const Box2& b) const { return {b.min * scale + offset, b.max * scale + offset}; }

// An inactive object hides its whole subtree. squeeze is a copy, so shrinking it here reaches the
// children but not the siblings.
void UIPass::DrawTree(const SceneObject& o, float scale, const Slider* parentSlider, Squeeze squeeze) {
    if (!o.activeInHierarchy()) return;
    const Image* image = nullptr;
    const Text* text = nullptr;
    bool rich = false;
    const Selectable* selectable = nullptr;
    const Slider* slider = nullptr;
    const InputField* field = nullptr;
    const CountUp* countUp = nullptr;
    const Confetti* confetti = nullptr;
    // Gathered first because components affect each other: a Selectable tints the Image, a CountUp
    // changes the Text. If two share a kind, the last enabled one is used.
    for (const auto& c : o.components()) {
        if (!c->alive() || !c->enabled()) continue;
        switch (KindOf(c->type())) {
            case UIKind::Image: image = static_cast<const Image*>(c.get()); break;
            case UIKind::Text: text = static_cast<const Text*>(c.get()); break;
            case UIKind::RichText:
                text = static_cast<const Text*>(c.get());
                rich = true;
                break;
            case UIKind::Selectable: selectable = static_cast<const Selectable*>(c.get()); break;
            case UIKind::Slider:
                slider = static_cast<const Slider*>(c.get());
                selectable = slider;
                break;
            case UIKind::InputField:
                field = static_cast<const InputField*>(c.get());
                selectable = field;
                break;
            case UIKind::CountUp: countUp = static_cast<const CountUp*>(c.get()); break;
            case UIKind::Confetti: confetti = static_cast<const Confetti*>(c.get()); break;
            case UIKind::Other: break;
        }
    }

    // A held control darkens and a held button shrinks with all it holds, easing back once let go
    // (a slider or field being dragged stays put under the finger).
    float press = 0;
    if (selectable && selectable->IsInteractable()) {
        const float a = selectable->pressAmount();
        // Smoothstep, flat at both ends: 0.25 becomes about 0.156 and 0.5 stays 0.5.
        press = a * a * (3 - 2 * a);
        const UIEventSystem::Node* n = press > 0 && !slider && !field ? ui_->NodeOf(o) : nullptr;
        if (n && n->rect) {
            const Box2 r = squeeze.Apply(n->rect->ScreenRect());
            const Vec2 centre = (r.min + r.max) * 0.5f;
            const float f = 1 - kPressShrink * press;
            // Scales about the centre on top of any outer squeeze; r is already squeezed, so the
            // centre is in final pixels. Fully pressed, f is 0.94, and with no outer squeeze a
            // centre at x = 100 gives offset 6, so 100 maps to 94 + 6 = 100.
            squeeze.scale *= f;
            squeeze.offset = squeeze.offset * f + centre * (1 - f);
        }
    }

    if (image) {
        Box2 r = squeeze.Apply(image->DrawScreenRect());
        // A slider's Fill child shows the value: its rectangle cut to that share from the left.
        if (parentSlider && o.name == "Fill")
            r.max.x = r.min.x + (r.max.x - r.min.x) * std::clamp(parentSlider->normalizedValue(), 0.0f, 1.0f);
        Vec4 c(image->color.r, image->color.g, image->color.b, image->EffectiveAlpha());
        if (selectable) {
            if (!selectable->IsInteractable()) {
                // Mostly greyed, dimmed and faded: pure red becomes about (0.43, 0.19, 0.19) at
                // 0.6 of its alpha.
                const float grey = (c.x + c.y + c.z) / 3.0f;
                c = Vec4(glm::mix(Vec3(c), Vec3(grey), 0.7f) * 0.8f, c.w * 0.6f);
            } else if (press > 0) {
                c = Vec4(Vec3(c) * (1 - kPressDarken * press), c.w);
            }
        }
        // Also drops the Fill of a slider at 0, whose cut rectangle has no width.
        if (c.w > 0.002f && r.max.x > r.min.x && r.max.y > r.min.y)
            DrawImage(image->spriteInfo(), r, c, scale * squeeze.scale);
    }

    if (text) {
        const float alpha = text->EffectiveAlpha();
        if (alpha > 0.002f && !text->text.empty()) {
            const Vec4 base(text->color.r, text->color.g, text->color.b, alpha);
            codepoints_.clear();
            cpColours_.clear();
            // A CountUp replaces the string only here, after the emptiness test on the label's own
            // text, so an empty label draws nothing.
            const std::string& shown = countUp ? countUp->Shown(text->text) : text->text;
            if (rich) {
                // The font has one face at one size: bold, italic and sizes show as plain text.
                for (const RichTextParser::Run& run : richText_.Split(shown)) {
                    // A tag's colour replaces the label's, but its alpha is multiplied by the
                    // label's, so tagged words fade along: 0.5 in a label at 0.5 gives 0.25.
                    const Color& tag = run.style.color;
                    AppendCodepoints(run.text, run.style.hasColor ? Vec4(tag.r, tag.g, tag.b, tag.a * alpha) : base);
                }
            } else {
                AppendCodepoints(shown, base);
            }
            // The UIRect's rectangle (the object's own, or the nearest one above).
            const UIRect* rect = nullptr;
            for (const SceneObject* p = &o; p && !rect; p = p->parent()) {
                const UIEventSystem::Node* n = ui_->NodeOf(*p);
                rect = n && n->rect ? n->rect : nullptr;
            }
            if (rect)
                font_->AddText(codepoints_, rich ? &cpColours_ : nullptr,
                               static_cast<float>(text->fontSize) * scale * ui_->textScale() * squeeze.scale,
                               squeeze.Apply(rect->ScreenRect()), text->alignment, base, batch_);
        }
    }

    if (field) {
        const UIEventSystem::Node* n = ui_->NodeOf(o);
        if (n && n->rect) {
            const Box2 r = squeeze.Apply(n->rect->ScreenRect());
            codepoints_.clear();
            cpColours_.clear();
            const Vec4 ink(0.1f, 0.1f, 0.12f, CanvasGroup::EffectOn(o).alpha);
            AppendCodepoints(field->text, ink);
            // The caret gets no entry in cpColours_, which is then one short; the call below
            // passes no colours and draws it all in ink.
            if (field->isFocused()) codepoints_.push_back('|');
            // Canvas units to pixels: 20 at scale 2, on the left and right.
            const float pad = 10 * scale * squeeze.scale;
            font_->AddText(
                codepoints_, nullptr, static_cast<float>(field->fontSize) * scale * ui_->textScale() * squeeze.scale,
                Box2{{r.min.x + pad, r.min.y}, {r.max.x - pad, r.max.y}}, TextAnchor::MiddleLeft, ink, batch_);
        }
    }

    if (confetti) DrawConfetti(*confetti, o, scale, squeeze);

    // Only direct children receive this object's slider, so a Fill nested deeper is not cut.
    for (const SceneObject* child : o.children()) DrawTree(*child, scale, slider, squeeze);
}

// Pieces are placed around the centre of the nearest rectangle, the object's own or an ancestor's;
// without one nothing is drawn.
void UIPass::DrawConfetti(const Confetti& confetti, const SceneObject& o, float scale, const Squeeze& squeeze) {
    if (!confetti.playing()) return;
    const UIRect* rect = nullptr;
    for (const SceneObject* p = &o; p && !rect; p = p->parent()) {
        const UIEventSystem::Node* n = ui_->NodeOf(*p);
        rect = n && n->rect ? n->rect : nullptr;
    }
    if (!rect) return;
    const Box2 r = squeeze.Apply(rect->ScreenRect());
    const Vec2 centre = (r.min + r.max) * 0.5f;
    const float alpha = CanvasGroup::EffectOn(o).alpha;
    const float k = scale * squeeze.scale;  // canvas units to pixels
    const SpriteInfo* sprite = confetti.spriteInfo();
    // Pieces use the whole texture whatever its stretch; without a sprite it is the white one,
    // giving plain squares in the piece's colour.
    const unsigned texture = textures_->For(sprite).texture;
    Confetti::Piece piece;
    for (int i = 0; i < confetti.pieces(); ++i) {
        if (!confetti.PieceAt(i, piece)) continue;
        const Vec2 at = centre + piece.offset * k;
        // A piece of size 12 at k = 2 reaches 12 pixels each way, a quad 24 wide.
        const float half = piece.size * k * 0.5f;
        const Vec4 c(piece.color.r, piece.color.g, piece.color.b, piece.color.a * alpha);
        if (c.w > 0.002f) batch_.Add(texture, false, at.x - half, at.y - half, at.x + half, at.y + half, 0, 0, 1, 1, c);
    }
}

}  // namespace kh
