// The UI components: layout of rectangles, groups, graphics, buttons, sliders, input fields, layout groups.
#include "engine/ui/UI.h"

#include "engine/base/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Tween.h"

namespace kh {

namespace {

// For the static queries, which have no component to hold the system. With a null result, Place
// finds no canvas and EffectOn returns its defaults.
UIEventSystem* SystemOf(const SceneObject& o) { return o.alive() ? o.engine().FindService<UIEventSystem>() : nullptr; }

// Bounds the walks up the parents. Past it, Place treats the object as having no parent and
// EffectOn looks at no more groups.
constexpr int kMaxUIDepth = 64;

// Names placements as they are worked out; never 0, unique across engines and threads.
std::atomic<uint64_t> g_placementStamps{0};
// fetch_add returns the value before the addition, so the first stamp is 1 and 0 can mean a cache
// never filled. Relaxed order is enough, since only uniqueness matters.
uint64_t NewStamp() { return g_placementStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// Compares bytes, so a NaN equals itself and doesn't defeat the caches. 0 and -0 differ, which
// costs only a recomputation. T must be trivially copyable and free of padding, whose bytes could
// differ between equal values.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A negative scale swaps the corners, hence the min and max. With offset 100, scale -1 and a local
// range of -10 to 30, the ends come out as 110 and 70, and the box runs from 70 to 110.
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
        // U+1F600 leaves 0xF600 here. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
        // 0x200, give 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Invalid sequences become U+FFFD.
void Utf8ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const Utf8Char decoded = DecodeUtf8(text, i);
        AppendUtf16(out, decoded.codePoint);
        i += decoded.bytes;
    }
}

// A lone surrogate half becomes U+FFFD.
void Utf16ToUtf8(std::u16string_view units, std::string& out) {
    out.clear();
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // Only a high half directly followed by a low half makes a pair. The length test comes
        // first, so a high half at the very end is never read past.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
}

}  // namespace

// ---- UIBehaviour -----------------------------------------------------------------------------

UIBehaviour::~UIBehaviour() {
    // Covers a component destroyed while still attached. Detach clears ui_, so nothing happens
    // here after a normal OnDisable. Without it the system would keep a pointer to a dead
    // component.
    if (ui_) ui_->Detach(*this);
}

// Attach sets ui_ and files the component under its object's id. Overrides must call this, or
// NodeOf lookups and hit tests will not find the component.
void UIBehaviour::OnEnable() {
    if (roles() != kRoleNone) engine().Service<UIEventSystem>().Attach(*this);
}

void UIBehaviour::OnDisable() {
    if (ui_) ui_->Detach(*this);
}

// Works for components that are not attached as well, where ui_ is null. A failed lookup is not
// remembered, so a system created later is still found.
UIEventSystem* UIBehaviour::system() const {
    const SceneObject& o = object();
    if (!o.alive()) return nullptr;
    if (!system_) system_ = o.engine().FindService<UIEventSystem>();
    return system_;
}

// ---- UIRect ----------------------------------------------------------------------------------

const UIRect::Stamped UIRect::kUnplaced{};

// Resolves from the top down: a canvas on the object ends the walk, otherwise the parent is placed
// first and the rectangle inside it. Passing self places a rectangle that is not the registered
// one, such as a disabled one. The reference points into a canvas's or rectangle's cache, whose
// contents change when it is next recomputed, so the public queries return copies.
const UIRect::Stamped& UIRect::Place(const UIEventSystem* ui, const SceneObject& object, const UIRect* self,
                                     int depth) {
    const UIEventSystem::Node* node = ui ? ui->NodeOf(object) : nullptr;
    if (node && node->canvas) return node->canvas->Sized().placement;
    const Stamped& parent = object.parent() && depth < kMaxUIDepth ? Place(ui, *object.parent(), nullptr, depth + 1)
                                                                   : kUnplaced;
    const UIRect* rect = self ? self : (node ? node->rect : nullptr);
    if (!rect) return parent;  // a plain object passes its parent's rectangle on
    if (!parent.placement.canvas) return kUnplaced;
    return rect->PlaceUnder(parent);
}

// The last steps of Place for a caller that already has the parent's placement. The canvas must be
// tested first here too, or the two would disagree about a child with its own canvas.
const UIRect::Stamped& UIRect::PlaceAsChild(const Stamped& parent, const Canvas* canvasOnObject) const {
    if (canvasOnObject) return canvasOnObject->Sized().placement;
    if (!parent.placement.canvas) return kUnplaced;
    return PlaceUnder(parent);
}

const UIRect::Stamped& UIRect::PlaceUnder(const Stamped& parent) const {
    const Vec3 localScale = object().transform().localScale();
    const Inputs inputs{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, {localScale.x, localScale.y}};
    PlacementCache& cache = cache_.value;
    // Nothing tells a rectangle that an ancestor moved. A recomputed parent gets a new stamp,
    // which no longer matches the one kept here, so the change reaches each descendant when it is
    // next asked for.
    if (cache.result.stamp != 0 && cache.parentStamp == parent.stamp && SameBits(cache.inputs, inputs))
        return cache.result;
    const Placement& p = parent.placement;
    const Vec2 parentSize = p.local.size();
    const Vec2 anchorLow = p.local.min + parentSize * anchorMin;
    const Vec2 anchorHigh = p.local.min + parentSize * anchorMax;
    // With anchors at 0 and 1 in a parent 200 wide, a sizeDelta of -20 gives a width of 180. With
    // equal anchors the first term is zero and sizeDelta is the size itself.
    const Vec2 size = (anchorMax - anchorMin) * parentSize + sizeDelta;
    const Vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    Placement& placement = cache.result.placement;
    placement.canvas = p.canvas;
    // Local coordinates have their origin at the pivot: a 50 by 20 rectangle with a centred pivot
    // runs from (-25, -10) to (25, 10). The offset below carries that origin into canvas units,
    // scaled by the parent's scale only, since the rectangle's own scale acts around its pivot.
    placement.local = {-size * pivot, size * (Vec2(1, 1) - pivot)};
    placement.scale = p.scale * Vec2(localScale.x, localScale.y);
    placement.offset = p.offset + p.scale * pivotAt;
    cache.inputs = inputs;
    cache.parentStamp = parent.stamp;
    cache.result.stamp = NewStamp();
    return cache.result;
}

UIRect::Placement UIRect::PlacementOf(const SceneObject& object) {
    return Place(SystemOf(object), object, nullptr, 0).placement;
}

UIRect::Placement UIRect::placement() const { return Place(system(), object(), this, 0).placement; }

Box2 UIRect::CanvasRect() const {
    const Placement p = placement();
    return p.canvas ? ToCanvas(p) : Box2{};
}

// Canvas units times the scale factor give screen pixels. Without a canvas above, the box is
// empty.
Box2 UIRect::ScreenRect() const {
    const Placement p = placement();
    if (!p.canvas) return {};
    const Box2 box = ToCanvas(p);
    const float scale = p.canvas->scaleFactor();
    return {box.min * scale, box.max * scale};
}

bool UIRect::ContainsScreenPoint(Vec2 screenPoint) const {
    const Placement p = placement();
    if (!p.canvas) return false;
    const Box2 box = ToCanvas(p);
    const float scale = p.canvas->scaleFactor();
    return Box2{box.min * scale, box.max * scale}.Contains(screenPoint);
}

Vec2 UIRect::rectSize() const { return placement().local.size(); }

// Solves PlaceUnder's size formula for sizeDelta. To be 150 wide under a 200 wide parent with
// anchors 0 and 1, it becomes -50. It holds for the parent's present size, so a stretched
// rectangle still follows later changes of the parent.
void UIRect::SetSize(Vec2 size) {
    Vec2 parentSize{0, 0};
    if (SceneObject* parent = object().parent())
        parentSize = Place(system(), *parent, nullptr, 0).placement.local.size();
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

Canvas* UIRect::canvas() const { return placement().canvas; }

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
    const Input* input = input_;
    // input_ is set in OnEnable, so a canvas asked earlier looks the service up. With no input
    // service the fixed size below stands in.
    if (!input && alive()) input = engine().FindService<Input>();
    return input ? Vec2(static_cast<float>(input->screenWidth()), static_cast<float>(input->screenHeight()))
                 : Vec2(1280, 720);
}

const Canvas::SizeCache& Canvas::Sized() const {
    const Vec2 screen = screenSize();
    SizeCache& c = sizeCache_.value;
    // The key holds the values the scale is worked out from. A change to one of them brings a new
    // stamp, and with it new placements for the rectangles below.
    if (c.placement.stamp != 0 && SameBits(c.screen, screen) && SameBits(c.reference, referenceResolution) &&
        SameBits(c.match, matchWidthOrHeight) && c.mode == screenMatchMode)
        return c;
    float scale = 1;
    if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
        // Blend in log space, so a screen twice as wide and half as high comes out at 1 with 0.5.
        const float logWidth = std::log2(screen.x / referenceResolution.x);
        const float logHeight = std::log2(screen.y / referenceResolution.y);
        const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // For a reference of 1280 by 720 on a 2560 by 720 screen the logs are 1 and 0. Expand
        // gives scale 1 and a canvas of 2560 by 720, Shrink gives 2 and 1280 by 360, and a match
        // of 0.5 gives about 1.41.
        switch (screenMatchMode) {
            case ScreenMatchMode::Expand: scale = std::exp2(std::min(logWidth, logHeight)); break;
            case ScreenMatchMode::Shrink: scale = std::exp2(std::max(logWidth, logHeight)); break;
            default: scale = std::exp2(logWidth + (logHeight - logWidth) * match); break;
        }
    }
    c.screen = screen;
    c.reference = referenceResolution;
    c.match = matchWidthOrHeight;
    c.mode = screenMatchMode;
    c.scaleFactor = scale;
    c.size = screen / scale;
    // The canvas is the root of its placements: it starts at the origin with scale 1, and a UIRect
    // on the same object has no say. The const_cast is there because a placement hands out a
    // mutable canvas.
    c.placement.placement = {{{0, 0}, c.size}, {1, 1}, {0, 0}, const_cast<Canvas*>(this)};
    c.placement.stamp = NewStamp();
    return c;
}

float Canvas::scaleFactor() const { return Sized().scaleFactor; }

Vec2 Canvas::size() const { return Sized().size; }

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
}

// ---- Groups and graphics ---------------------------------------------------------------------

CanvasGroup::Effect CanvasGroup::EffectOn(const SceneObject& object) { return EffectOn(SystemOf(object), object); }

// Alphas multiply and flags must hold in every group met: 0.5 inside 0.5 gives 0.25. Groups are
// found through the registered nodes, so a disabled one has no effect.
CanvasGroup::Effect CanvasGroup::EffectOn(const UIEventSystem* ui, const SceneObject& object) {
    Effect effect;
    if (!ui) return effect;
    int depth = 0;
    for (const SceneObject* ancestor = &object; ancestor && depth < kMaxUIDepth;
         ancestor = ancestor->parent(), ++depth) {
        const UIEventSystem::Node* node = ui->NodeOf(*ancestor);
        if (!node || !node->group) continue;
        const CanvasGroup& group = *node->group;
        effect.alpha *= group.alpha;
        effect.interactable = effect.interactable && group.interactable;
        effect.blocksRaycasts = effect.blocksRaycasts && group.blocksRaycasts;
        // Tested after the group's own values are applied, so such a group still counts and only
        // those above it are cut off.
        if (group.ignoreParentGroups) break;
    }
    return effect;
}

Vec2 AnchorFraction(TextAnchor anchor) {
    const int index = static_cast<int>(anchor);
    // Values outside the nine anchors fall back to the top left. Otherwise they run in rows of
    // three from the top: 5 has column 2 and row 1, which gives (1, 0.5).
    if (index < 0 || index > 8) return {0, 1};
    return {static_cast<float>(index % 3) * 0.5f, 1.0f - static_cast<float>(index / 3) * 0.5f};
}

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::EffectOn(system(), object()).alpha; }

// ---- Controls --------------------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::EffectOn(system(), object()).interactable;
}

void Selectable::OnDisable() {
    hovers_ = 0;
    pressed_ = false;
    pressFrom_ = 0;  // back up at once: nothing eases out of sight
    // A release so long ago that pressAmount has nothing left to ease.
    pressChanged_ = -1e9;
    UIBehaviour::OnDisable();
}

double Selectable::Now() const { return object().alive() ? engine().time().unscaledTime : 0.0; }

// A straight ramp from pressFrom_, up or down, held between 0 and 1. It is worked out from the
// clock when asked, so nothing has to step it.
float Selectable::pressAmount() const {
    const float since = static_cast<float>(Now() - pressChanged_);
    return pressed_ ? std::min(1.0f, pressFrom_ + since / kPressIn) : std::max(0.0f, pressFrom_ - since / kPressOut);
}

void Selectable::SetPressed(bool pressed) {
    if (pressed == pressed_) return;
    // The amount must be read before the time and the state change, since it depends on both. A
    // press released at 0.4 then eases down from 0.4 instead of jumping to 1. The early return
    // above keeps a repeated call from restarting the ramp.
    pressFrom_ = pressAmount();
    pressChanged_ = Now();
    pressed_ = pressed;
}

// Pointer clicks come through here as well, so a call from code obeys the same conditions as a
// click.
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
    // One sprite pixel becomes one canvas unit. SetSize allows for stretched anchors, which
    // writing sizeDelta directly would not.
    rect->SetSize({static_cast<float>(info->width), static_cast<float>(info->height)});
    return true;
}

Box2 Image::DrawScreenRect() const {
    const UIEventSystem::Node* node = ui() ? ui()->NodeOf(object()) : nullptr;
    UIRect* rect = node ? node->rect : object().GetComponent<UIRect>();
    if (!rect) return {};
    const Box2 box = rect->ScreenRect();
    if (!preserveAspect || sprite.empty()) return box;
    const SpriteInfo* info = spriteInfo();
    if (!info) return box;
    const Vec2 size = box.size();
    const float aspect = static_cast<float>(info->width) / static_cast<float>(info->height);
    Vec2 fit = size;
    // The side that is too long for the sprite's aspect is cut. A square sprite in a 200 by 100
    // box is drawn 100 by 100, centred with 50 free on either side.
    if (size.x > size.y * aspect) fit.x = size.y * aspect;
    else fit.y = size.x / aspect;
    const Vec2 center = box.center();
    return {center - fit * 0.5f, center + fit * 0.5f};
}

void Image::OnEnable() {
    Graphic::OnEnable();
    // Called only to fill the cache, so the sprite is looked up now and not at the first draw.
    if (!sprite.empty()) (void)spriteInfo();
}

const SpriteInfo* Image::spriteInfo() const {
    if (sprite.empty() || !alive()) return nullptr;
    // A failed lookup is kept too, as a null cachedInfo_, so a missing sprite is not searched for
    // on each call. Only a new name brings another lookup.
    if (!cached_ || cachedName_ != sprite) {
        cachedName_ = sprite;
        cachedInfo_ = engine().Service<SpriteCache>().Find(sprite);
        cached_ = true;
    }
    return cachedInfo_;
}

float Slider::Clamp(float wanted) const {
    float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
    // Whole numbers narrow the range to the integers inside it: 0.5 to 3.7 becomes 1 to 3. A range
    // of 0.2 to 0.8 holds none and collapses to 1, which keeps low no greater than high, as
    // std::clamp requires.
    if (wholeNumbers) {
        low = std::ceil(low);
        high = std::max(low, std::floor(high));
        wanted = std::round(wanted);
    }
    return std::clamp(wanted, low, high);
}

// Brings a loaded value into range without notifying. NaN and infinity start at minValue, as
// clamping can't mend a NaN.
void Slider::OnCreate() { value = std::isfinite(value) ? Clamp(value) : Clamp(minValue); }

void Slider::SetValueWithoutNotify(float wanted) {
    if (!std::isfinite(wanted)) {
        log().Error("Slider on '" + object().Path() + "': value is not a number; ignored");
        return;
    }
    value = Clamp(wanted);
}

void Slider::SetValue(float wanted) {
    const float before = value;
    SetValueWithoutNotify(wanted);
    // Compared after clamping, so dragging on past the end of the range notifies nobody. Rejected
    // values also leave here.
    if (value == before) return;
    onValueChanged.Invoke();
    valueListeners.Invoke(value);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero. A reversed range needs no special case: from 10 to 0, a value of
    // 2.5 gives -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetFromPointer(Vec2 screenPoint) {
    if (!IsInteractable()) return;
    const UIEventSystem::Node* node = ui() ? ui()->NodeOf(object()) : nullptr;
    if (!node || !node->rect) return;
    const Box2 box = node->rect->ScreenRect();
    const float width = box.size().x;
    if (width <= 0) return;
    // The place across the drawn box, left to right: in a box from 100 to 300, a pointer at 250
    // gives 0.75. A drag that runs off the side holds the nearer end.
    SetNormalizedValue(std::clamp((screenPoint.x - box.min.x) / width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position); }

// ---- InputField ------------------------------------------------------------------------------

void InputField::SyncFromText() {
    // units_ is the form being edited and text its UTF-8 copy. The limit counts UTF-16 units, so a
    // character above U+FFFF takes two.
    Utf8ToUtf16(text, units_);
    if (characterLimit > 0 && units_.size() > static_cast<size_t>(characterLimit)) {
        units_.resize(static_cast<size_t>(characterLimit));
        Utf16ToUtf8(units_, text);
    }
    // Lets a later comparison notice that text was assigned directly, without SetText.
    synced_ = text;
}

void InputField::OnCreate() {
    typed_.reserve(32);
    SyncFromText();
}

int InputField::length() const {
    // A direct write to text is taken in only when someone asks, hence the const_cast. This can
    // also shorten text to the limit, but it notifies nobody.
    if (text != synced_) const_cast<InputField*>(this)->SyncFromText();
    return static_cast<int>(units_.size());
}

void InputField::Changed() {
    Utf16ToUtf8(units_, text);
    // Both strings are brought up to date before the callbacks, so a handler sees the new text and
    // a call to length() finds nothing to sync.
    synced_ = text;
    onValueChanged.Invoke();
    valueListeners.Invoke(text);
}

void InputField::SetText(const std::string& utf8) {
    const std::string before = text;
    text = utf8;
    SyncFromText();
    // Compared after the limit is applied: with a limit of 3, setting "abcdef" over "abc" is no
    // change.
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
    // SetFocus ends the edit of the field that had the focus, then marks this one as editing.
    ui()->SetFocus(this);
}

void InputField::DeactivateInputField() {
    // Giving up the focus calls EndEdit through SetFocus. The other branch is for a field that
    // does not hold the focus, and does nothing unless it is still editing.
    if (ui() && ui()->focused() == this) ui()->SetFocus(nullptr);
    else EndEdit();
}

void InputField::EndEdit() {
    if (!editing_) return;
    // Cleared before the callbacks, so a handler that deactivates the field again doesn't end the
    // edit twice.
    editing_ = false;
    onEndEdit.Invoke();
    endEditListeners.Invoke(text);
}

void InputField::OnDisable() {
    // Must come before the base call, which detaches the field from the event system that holds
    // the focus.
    if (editing_) DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) ActivateInputField();
}

// Called by the event system for the focused field. The typed string is applied in order, then the
// keys, and the frame's typing leads to one change notification.
void InputField::ProcessInput(Input& input) {
    if (text != synced_) SyncFromText();
    bool changed = false, done = false;
    const size_t limit = characterLimit > 0 ? static_cast<size_t>(characterLimit) : SIZE_MAX;
    Utf8ToUtf16(input.inputString(), typed_);
    for (size_t i = 0; i < typed_.size(); ++i) {
        const char16_t unit = typed_[i];
        if (unit == u'\b') {
            if (!units_.empty()) {
                units_.pop_back();
                changed = true;
            }
            continue;
        }
        if (unit == u'\n' || unit == u'\r') {
            done = true;
            break;
        }
        if (unit < 0x20 || unit == 0x7F) continue;
        // A surrogate pair goes in whole or not at all.
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < typed_.size();
        const size_t need = pair ? 2 : 1;
        // With a limit of 5 and 4 units present, a pair needs 2 and is refused whole. The rest of
        // the typed string is dropped with it.
        if (units_.size() + need > limit) break;
        units_.push_back(unit);
        if (pair) units_.push_back(typed_[++i]);
        changed = true;
    }
    if (input.GetKeyDown(KeyCode::Backspace) && !units_.empty()) {
        units_.pop_back();  // one code unit: half of a pair leaves the other half
        changed = true;
    }
    // Before the edit ends, so change listeners run ahead of the end-of-edit ones and both see the
    // final text.
    if (changed) Changed();
    if (done || input.GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

// ---- Layout groups ---------------------------------------------------------------------------

void LayoutGroup::LayoutAlong(int axis) {
    // Two passes over the active children with a registered rectangle: the first adds up their
    // lengths along the axis (0 is x, 1 is y), the second places them. In between, the group may
    // resize itself to fit.
    const UIEventSystem* system = ui();
    if (!system) return;
    const UIEventSystem::Node* self = system->NodeOf(object());
    if (!self || !self->rect) return;
    // Each child's placement from this object's, as seen one step up from the child: the walk up
    // is made once for the whole row instead of twice a child.
    const UIRect::Stamped& here = UIRect::Place(system, object(), nullptr, 1);
    // Sizes are local, before the child's own scale, so a scaled child takes the room of its
    // unscaled size.
    auto sizeOf = [&](const UIEventSystem::Node& node) {
        return node.rect->PlaceAsChild(here, node.canvas).placement.local.size();
    };
    const auto& children = object().children();
    float total = 0;
    int count = 0;
    for (const SceneObject* child : children) {
        if (!child->activeInHierarchy()) continue;
        const UIEventSystem::Node* node = system->NodeOf(*child);
        if (!node || !node->rect) continue;
        total += sizeOf(*node)[axis];
        ++count;
    }
    // Spacing goes between children only: three of 40 with a spacing of 10 need 120 + 20 = 140.
    if (count > 0) total += spacing * static_cast<float>(count - 1);
    Vec2 size = self->rect->rectSize();
    if (fitToChildren) {
        UIRect& own = *self->rect;
        // With stretched anchors sizeDelta is only the difference from the anchored span, so the
        // fitted length can't be stored in it.
        if (own.anchorMin[axis] != own.anchorMax[axis]) {
            if (!warnedStretched_) {
                warnedStretched_ = true;
                log().Warning("'" + object().name + "': fitToChildren needs anchors that do not stretch along its " +
                              (axis == 0 ? "row" : "column") + "; its size is left as it is");
            }
        } else {
            const float fitted = total + (axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
            if (own.sizeDelta[axis] != fitted) {
                own.sizeDelta[axis] = fitted;
                // Read again, since the alignment below needs the fitted size. This also refreshes
                // the cached placement that here refers to when it comes from this rectangle, so
                // children are next measured against the new size.
                size = own.rectSize();
            }
        }
    }
    // Comes after the fitting, so a group with no children still shrinks to its padding.
    if (count == 0) return;
    const Vec2 align = AnchorFraction(childAlignment);
    const float innerW = size.x - padding.left - padding.right;
    const float innerH = size.y - padding.top - padding.bottom;
    // A row runs left to right from its aligned start; a column runs down from its aligned top.
    float x = padding.left + (innerW - total) * align.x;
    // y runs upwards. In a column 200 high without padding and with 140 of content, top starts at
    // 200, 170 or 140 for top, middle or bottom alignment.
    float top = size.y - padding.top - (innerH - total) * (1 - align.y);
    for (const SceneObject* child : children) {
        if (!child->activeInHierarchy()) continue;
        const UIEventSystem::Node* node = system->NodeOf(*child);
        if (!node || !node->rect) continue;
        UIRect& rect = *node->rect;
        // Measured before the anchors are overwritten below, as a stretched child's size depends
        // on them.
        const Vec2 childSize = sizeOf(*node);
        Vec2 at;
        if (axis == 0) {
            at = {x, padding.bottom + (innerH - childSize.y) * align.y};
            x += childSize.x + spacing;
        } else {
            // The position is the child's lower left corner, so a column subtracts the child's
            // height from the top edge.
            at = {padding.left + (innerW - childSize.x) * align.x, top - childSize.y};
            top -= childSize.y + spacing;
        }
        // Pinning both anchors to the group's lower left corner makes sizeDelta the whole size and
        // anchoredPosition the pivot's distance from that corner. A child 40 wide at x 10 with a
        // pivot of 0.5 gets 30.
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.sizeDelta = childSize;
        rect.anchoredPosition = {at.x + childSize.x * rect.pivot.x, at.y + childSize.y * rect.pivot.y};
    }
}

}  // namespace kh
