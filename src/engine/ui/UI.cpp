// The UI components: layout of rectangles, groups, graphics, buttons, sliders, input fields, layout groups.
#include "engine/ui/UI.h"

#include "engine/base/Utf8.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Tween.h"
#include "engine/reflect/TypeRegistry.h"

namespace kh {

namespace {

UIEventSystem* SystemOf(const SceneObject& o) { return o.alive() ? o.engine().FindService<UIEventSystem>() : nullptr; }

constexpr int kMaxUIDepth = 64;

// `self` stands in for the object's own UIRect when it is not registered (an inactive object).
UIRect::Placement Place(const UIEventSystem* ui, const SceneObject& o, const UIRect* self, int depth) {
    const UIEventSystem::Node* n = ui ? ui->NodeOf(o) : nullptr;
    if (n && n->canvas) {
        UIRect::Placement p;
        p.canvas = n->canvas;
        p.local = {{0, 0}, n->canvas->size()};
        return p;
    }
    UIRect::Placement parent;
    if (o.parent() && depth < kMaxUIDepth) parent = Place(ui, *o.parent(), nullptr, depth + 1);
    const UIRect* r = self ? self : (n ? n->rect : nullptr);
    if (!r) return parent;  // a plain object passes its parent's rectangle on
    if (!parent.canvas) return {};
    const Vec2 psize = parent.local.size();
    const Vec2 amin = parent.local.min + psize * r->anchorMin;
    const Vec2 amax = parent.local.min + psize * r->anchorMax;
    const Vec2 size = (r->anchorMax - r->anchorMin) * psize + r->sizeDelta;
    const Vec2 pivotAt = amin + (amax - amin) * r->pivot + r->anchoredPosition;
    const Vec3 k = o.transform().localScale();
    UIRect::Placement p;
    p.canvas = parent.canvas;
    p.local = {-size * r->pivot, size * (Vec2(1, 1) - r->pivot)};
    p.scale = parent.scale * Vec2(k.x, k.y);
    p.offset = parent.offset + parent.scale * pivotAt;
    return p;
}

Box2 ToCanvas(const UIRect::Placement& p) {
    const Vec2 a = p.offset + p.scale * p.local.min;
    const Vec2 b = p.offset + p.scale * p.local.max;
    return {glm::min(a, b), glm::max(a, b)};
}

// ---- UTF-8 and UTF-16 --------------------------------------------------------------------------

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Invalid sequences become U+FFFD.
void Utf8ToUtf16(std::string_view s, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const Utf8Char c = DecodeUtf8(s, i);
        AppendUtf16(out, c.codePoint);
        i += c.bytes;
    }
}

// A lone surrogate half becomes U+FFFD.
void Utf16ToUtf8(std::u16string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
}

}  // namespace

// ---- UIBehaviour -----------------------------------------------------------------------------

UIBehaviour::~UIBehaviour() {
    if (ui_) ui_->Detach(*this);
}

void UIBehaviour::OnEnable() {
    if (roles() != kRoleNone) engine().Service<UIEventSystem>().Attach(*this);
}

void UIBehaviour::OnDisable() {
    if (ui_) ui_->Detach(*this);
}

// ---- UIRect ----------------------------------------------------------------------------------

UIRect::Placement UIRect::PlacementOf(const SceneObject& object) {
    return Place(SystemOf(object), object, nullptr, 0);
}

Box2 UIRect::CanvasRect() const {
    const Placement p = Place(SystemOf(object()), object(), this, 0);
    return p.canvas ? ToCanvas(p) : Box2{};
}

Box2 UIRect::ScreenRect() const {
    const Placement p = Place(SystemOf(object()), object(), this, 0);
    if (!p.canvas) return {};
    const Box2 c = ToCanvas(p);
    const float s = p.canvas->scaleFactor();
    return {c.min * s, c.max * s};
}

bool UIRect::ContainsScreenPoint(Vec2 screenPoint) const {
    const Placement p = Place(SystemOf(object()), object(), this, 0);
    if (!p.canvas) return false;
    const Box2 c = ToCanvas(p);
    const float s = p.canvas->scaleFactor();
    return Box2{c.min * s, c.max * s}.Contains(screenPoint);
}

Vec2 UIRect::rectSize() const { return Place(SystemOf(object()), object(), this, 0).local.size(); }

void UIRect::SetSize(Vec2 size) {
    Vec2 psize{0, 0};
    if (SceneObject* parent = object().parent()) psize = Place(SystemOf(object()), *parent, nullptr, 0).local.size();
    sizeDelta = size - (anchorMax - anchorMin) * psize;
}

Canvas* UIRect::canvas() const { return Place(SystemOf(object()), object(), this, 0).canvas; }

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
    t.field("anchorMin", &UIRect::anchorMin)
        .field("anchorMax", &UIRect::anchorMax)
        .field("pivot", &UIRect::pivot)
        .field("anchoredPosition", &UIRect::anchoredPosition)
        .field("sizeDelta", &UIRect::sizeDelta);
}

// ---- Canvas ----------------------------------------------------------------------------------

void Canvas::OnEnable() {
    input_ = &engine().Service<Input>();
    UIBehaviour::OnEnable();
}

Vec2 Canvas::screenSize() const {
    const Input* in = input_;
    if (!in && alive()) in = engine().FindService<Input>();
    return in ? Vec2(static_cast<float>(in->screenWidth()), static_cast<float>(in->screenHeight())) : Vec2(1280, 720);
}

float Canvas::scaleFactor() const {
    const Vec2 screen = screenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blend in log space, so a screen twice as wide and half as high comes out at 1 with 0.5.
    const float lw = std::log2(screen.x / referenceResolution.x);
    const float lh = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const { return screenSize() / scaleFactor(); }

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

// ---- Groups and graphics ---------------------------------------------------------------------

CanvasGroup::Effect CanvasGroup::EffectOn(const SceneObject& object) {
    Effect e;
    const UIEventSystem* ui = SystemOf(object);
    if (!ui) return e;
    int depth = 0;
    for (const SceneObject* o = &object; o && depth < kMaxUIDepth; o = o->parent(), ++depth) {
        const UIEventSystem::Node* n = ui->NodeOf(*o);
        if (!n || !n->group) continue;
        const CanvasGroup& g = *n->group;
        e.alpha *= g.alpha;
        e.interactable = e.interactable && g.interactable;
        e.blocksRaycasts = e.blocksRaycasts && g.blocksRaycasts;
        if (g.ignoreParentGroups) break;
    }
    return e;
}

Vec2 AnchorFraction(TextAnchor a) {
    const int i = static_cast<int>(a);
    if (i < 0 || i > 8) return {0, 1};
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::EffectOn(object()).alpha; }

std::string RichText::StripTags(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            const size_t close = s.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                if (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
                const size_t eq = tag.find('=');
                const std::string_view name = tag.substr(0, eq);
                const bool closing = s[i + 1] == '/';
                const bool valued = name == "color" || name == "size";
                bool markup = false;
                if (name == "b" || name == "i") markup = eq == std::string_view::npos;
                else if (valued) markup = closing ? eq == std::string_view::npos : (eq != std::string_view::npos && eq + 1 < tag.size());
                if (markup) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.push_back(s[i++]);
    }
    return out;
}

// ---- Controls --------------------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::EffectOn(object()).interactable; }

void Selectable::OnDisable() {
    hovers_ = 0;
    pressed_ = false;
    UIBehaviour::OnDisable();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

bool Image::SetNativeSize() {
    const std::string where = "Image on '" + object().Path() + "'";
    if (sprite.empty()) {
        log().Error(where + ": SetNativeSize needs a sprite");
        return false;
    }
    std::string error;
    const SpriteInfo* info = engine().Service<SpriteCache>().Find(sprite, &error);
    if (!info) {
        log().Error(where + ": " + error);
        return false;
    }
    UIRect* rect = object().GetComponent<UIRect>();
    if (!rect) {
        log().Error(where + ": SetNativeSize needs a UIRect on the object");
        return false;
    }
    rect->SetSize({static_cast<float>(info->width), static_cast<float>(info->height)});
    return true;
}

Box2 Image::DrawScreenRect() const {
    const UIEventSystem::Node* n = ui() ? ui()->NodeOf(object()) : nullptr;
    UIRect* rect = n ? n->rect : object().GetComponent<UIRect>();
    if (!rect) return {};
    const Box2 box = rect->ScreenRect();
    if (!preserveAspect || sprite.empty()) return box;
    const SpriteInfo* info = spriteInfo();
    if (!info) return box;
    const Vec2 size = box.size();
    const float aspect = static_cast<float>(info->width) / static_cast<float>(info->height);
    Vec2 fit = size;
    if (size.x > size.y * aspect) fit.x = size.y * aspect;
    else fit.y = size.x / aspect;
    const Vec2 c = box.center();
    return {c - fit * 0.5f, c + fit * 0.5f};
}

const SpriteInfo* Image::spriteInfo() const {
    if (sprite.empty() || !alive()) return nullptr;
    if (!cached_ || cachedName_ != sprite) {
        cachedName_ = sprite;
        cachedInfo_ = engine().Service<SpriteCache>().Find(sprite);
        cached_ = true;
    }
    return cachedInfo_;
}

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (wholeNumbers) {
        lo = std::ceil(lo);
        hi = std::max(lo, std::floor(hi));
        v = std::round(v);
    }
    return std::clamp(v, lo, hi);
}

void Slider::OnCreate() { value = std::isfinite(value) ? Clamp(value) : Clamp(minValue); }

void Slider::SetValueWithoutNotify(float v) {
    if (!std::isfinite(v)) {
        log().Error("Slider on '" + object().Path() + "': value is not a number; ignored");
        return;
    }
    value = Clamp(v);
}

void Slider::SetValue(float v) {
    const float before = value;
    SetValueWithoutNotify(v);
    if (value == before) return;
    onValueChanged.Invoke();
    valueListeners.Invoke(value);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetFromPointer(Vec2 screenPoint) {
    if (!IsInteractable()) return;
    const UIEventSystem::Node* n = ui() ? ui()->NodeOf(object()) : nullptr;
    if (!n || !n->rect) return;
    const Box2 box = n->rect->ScreenRect();
    const float w = box.size().x;
    if (w <= 0) return;
    SetNormalizedValue(std::clamp((screenPoint.x - box.min.x) / w, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position); }

// ---- InputField ------------------------------------------------------------------------------

void InputField::SyncFromText() {
    Utf8ToUtf16(text, units_);
    if (characterLimit > 0 && units_.size() > static_cast<size_t>(characterLimit)) {
        units_.resize(static_cast<size_t>(characterLimit));
        Utf16ToUtf8(units_, text);
    }
    synced_ = text;
}

void InputField::OnCreate() {
    typed_.reserve(32);
    SyncFromText();
}

int InputField::length() const {
    if (text != synced_) const_cast<InputField*>(this)->SyncFromText();
    return static_cast<int>(units_.size());
}

void InputField::Changed() {
    Utf16ToUtf8(units_, text);
    synced_ = text;
    onValueChanged.Invoke();
    valueListeners.Invoke(text);
}

void InputField::SetText(const std::string& utf8) {
    const std::string before = text;
    text = utf8;
    SyncFromText();
    if (text != before) {
        onValueChanged.Invoke();
        valueListeners.Invoke(text);
    }
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !ui()) {
        log().Error("InputField on '" + object().Path() + "': cannot take the focus while inactive");
        return;
    }
    if (!IsInteractable()) return;
    ui()->SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (ui() && ui()->focused() == this) ui()->SetFocus(nullptr);
    else EndEdit();
}

void InputField::EndEdit() {
    if (!editing_) return;
    editing_ = false;
    onEndEdit.Invoke();
    endEditListeners.Invoke(text);
}

void InputField::OnDisable() {
    if (editing_) DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) ActivateInputField();
}

void InputField::ProcessInput(Input& input) {
    if (text != synced_) SyncFromText();
    bool changed = false, done = false;
    const size_t limit = characterLimit > 0 ? static_cast<size_t>(characterLimit) : SIZE_MAX;
    Utf8ToUtf16(input.inputString(), typed_);
    for (size_t i = 0; i < typed_.size(); ++i) {
        const char16_t u = typed_[i];
        if (u == u'\b') {
            if (!units_.empty()) { units_.pop_back(); changed = true; }
            continue;
        }
        if (u == u'\n' || u == u'\r') { done = true; break; }
        if (u < 0x20 || u == 0x7F) continue;
        // A surrogate pair goes in whole or not at all.
        const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < typed_.size();
        const size_t need = pair ? 2 : 1;
        if (units_.size() + need > limit) break;
        units_.push_back(u);
        if (pair) units_.push_back(typed_[++i]);
        changed = true;
    }
    if (input.GetKeyDown(KeyCode::Backspace) && !units_.empty()) {
        units_.pop_back();  // one code unit: half of a pair leaves the other half
        changed = true;
    }
    if (changed) Changed();
    if (done || input.GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

// ---- Layout groups ---------------------------------------------------------------------------

void LayoutGroup::LayoutAlong(int axis) {
    const UIEventSystem* sys = ui();
    if (!sys) return;
    const UIEventSystem::Node* self = sys->NodeOf(object());
    if (!self || !self->rect) return;
    const Vec2 size = self->rect->rectSize();
    const auto& children = object().children();
    float total = 0;
    int count = 0;
    for (const SceneObject* c : children) {
        if (!c->activeInHierarchy()) continue;
        const UIEventSystem::Node* n = sys->NodeOf(*c);
        if (!n || !n->rect) continue;
        total += n->rect->rectSize()[axis];
        ++count;
    }
    if (count == 0) return;
    total += spacing * static_cast<float>(count - 1);
    const Vec2 align = AnchorFraction(childAlignment);
    const float innerW = size.x - padding.left - padding.right;
    const float innerH = size.y - padding.top - padding.bottom;
    // A row runs left to right from its aligned start; a column runs down from its aligned top.
    float x = padding.left + (innerW - total) * align.x;
    float top = size.y - padding.top - (innerH - total) * (1 - align.y);
    for (const SceneObject* c : children) {
        if (!c->activeInHierarchy()) continue;
        const UIEventSystem::Node* n = sys->NodeOf(*c);
        if (!n || !n->rect) continue;
        UIRect& r = *n->rect;
        const Vec2 s = r.rectSize();
        Vec2 at;
        if (axis == 0) {
            at = {x, padding.bottom + (innerH - s.y) * align.y};
            x += s.x + spacing;
        } else {
            at = {padding.left + (innerW - s.x) * align.x, top - s.y};
            top -= s.y + spacing;
        }
        r.anchorMin = r.anchorMax = {0, 0};
        r.sizeDelta = s;
        r.anchoredPosition = {at.x + s.x * r.pivot.x, at.y + s.y * r.pivot.y};
    }
}

}  // namespace kh
