// The UI event system: registration of UI components, hit tests in draw order, and pointer event dispatch.
#include "engine/ui/UIEventSystem.h"

#include <algorithm>

#include "engine/scene/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UIRect.h"

namespace kh {

namespace {

// Calls `fn` on every live, enabled component of `o` that implements H; whether there was one.
// Indexed, since a handler may add components to its own object.
template <class H, class Fn>
bool ExecuteOn(SceneObject& o, Fn&& fn) {
    bool any = false;
    // A handler may destroy `o` itself. The Ref then reads as null, and the break below leaves the
    // loop before its condition would touch `o` again.
    const Ref<SceneObject> keep(&o);
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->alive() || !c->isActiveAndEnabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            any = true;
            fn(*h);
            if (!keep) break;  // destroyed by the handler
        }
    }
    return any;
}

// `tag` is a null pointer that only carries the type H and is never dereferenced. The liveness
// test matches the one in ExecuteOn, so an object chosen here has at least one component that
// ExecuteOn would call.
bool HasHandler(const SceneObject& o, auto* tag) {
    using H = std::remove_pointer_t<decltype(tag)>;
    for (const auto& c : o.components())
        if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The nearest object from `start` upwards that has a handler of kind H.
template <class H>
SceneObject* FindHandler(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->parent())
        if (o->alive() && o->activeInHierarchy() && HasHandler(*o, static_cast<H*>(nullptr))) return o;
    return nullptr;
}

// Sends to the nearest object from `start` upwards that handles H; returns that object.
template <class H, class Fn>
SceneObject* ExecuteUp(SceneObject* start, Fn&& fn) {
    // A null `start` finds nothing and sends nothing. Only the object found gets the event;
    // handlers further up are not told.
    SceneObject* o = FindHandler<H>(start);
    if (o) ExecuteOn<H>(*o, fn);
    return o;
}

// Sends to exactly `target`, when it is still there and active.
template <class H, class Fn>
void ExecuteAt(const Ref<SceneObject>& target, Fn&& fn) {
    // The Ref is resolved anew on each call, so when an earlier handler destroyed or deactivated
    // the target, later events of the same gesture are dropped.
    SceneObject* o = target.get();
    if (o && o->alive() && o->activeInHierarchy()) ExecuteOn<H>(*o, fn);
}

int IndexAmong(const std::vector<SceneObject*>& list, const SceneObject* o) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == o) return static_cast<int>(i);
    return -1;
}

// Where an object comes in a depth-first walk of its scene; positive when `a` comes after `b`
// (and so draws over it).
int CompareDrawOrder(const SceneObject* a, const SceneObject* b) {
    if (a == b) return 0;
    constexpr int kMaxDepth = 64;
    const SceneObject* ca[kMaxDepth];
    const SceneObject* cb[kMaxDepth];
    int na = 0, nb = 0;
    // Each chain runs from the object up to its root: ca[0] is `a` and ca[na - 1] its root. That
    // is why the comparison below starts at the high indices.
    for (const SceneObject* o = a; o && na < kMaxDepth; o = o->parent()) ca[na++] = o;
    for (const SceneObject* o = b; o && nb < kMaxDepth; o = o->parent()) cb[nb++] = o;
    // Walk down from the roots while the chains agree.
    int i = na - 1, j = nb - 1;
    while (i >= 0 && j >= 0 && ca[i] == cb[j]) {
        --i;
        --j;
    }
    // With a = Root/Panel and b = Root/Panel/Button, the walk matches Root and Panel, leaving i =
    // -1 and j = 0. The result is -1: the parent lies under its child.
    if (i < 0) return -1;  // a is an ancestor of b
    if (j < 0) return 1;
    const SceneObject* da = ca[i];
    const SceneObject* db = cb[j];
    // The walk stopped at the first difference, so `da` and `db` are siblings under one parent.
    // Places 3 and 1 among its children give 2, so `a` draws over `b`.
    if (const SceneObject* parent = da->parent()) {
        return IndexAmong(parent->children(), da) - IndexAmong(parent->children(), db);
    }
    // Different roots: by scene, then by place among the scene's roots.
    const Scene* sa = da->scene();
    const Scene* sb = db->scene();
    // An object without a scene counts as handle 0 here; when neither has one, the next line
    // reports a tie.
    if (sa != sb) return (sa ? sa->handle : 0) - (sb ? sb->handle : 0);
    return sa ? IndexAmong(sa->roots, da) - IndexAmong(sa->roots, db) : 0;
}

}  // namespace

UIEventSystem::UIEventSystem(Engine& engine) : engine_(engine), input_(engine.Service<Input>()) {
    input_.AddPointerSink(this);
    input_.SetScreenPointResolver([this](const std::string& path) { return ScreenPointOf(path); });
    // After Input's own system: text typed this frame is in inputString() by now.
    engine_.AddSystem(Phase::Input, [this](Engine&) { ProcessFocusedField(); });
}

UIEventSystem::~UIEventSystem() {
    // Input was given `this` as a sink and a resolver that captures it. Both have to be withdrawn
    // here, or Input would go on calling into a destroyed object.
    input_.RemovePointerSink(this);
    input_.SetScreenPointResolver(nullptr);
    // Nothing is registered by now: the engine deletes every object before its services, and each
    // UI component detaches in its destructor.
}

// ---- Registration ----------------------------------------------------------------------------

void UIEventSystem::Attach(UIBehaviour& c) {
    // Attaching twice does nothing. A component without roles leaves with `ui_` still null, so its
    // Detach returns at once too.
    if (c.ui_) return;
    const uint8_t roles = c.roles();
    if (roles == UIBehaviour::kRoleNone) return;
    const ObjectId id = c.object().id();
    c.ui_ = this;
    // The id is kept in the component so that Detach finds the node without asking the object.
    c.node_ = id;
    if (roles & (UIBehaviour::kRoleRect | UIBehaviour::kRoleCanvas | UIBehaviour::kRoleGroup)) {
        if (id.index >= nodes_.size()) nodes_.resize(id.index + 1);
        Node& n = nodes_[id.index];
        // The slot still belongs to an earlier object with this index, so all three of its
        // pointers are cleared together before anyone claims one.
        if (n.generation != id.generation) n = Node{id.generation};
        auto claim = [&](auto*& slot, auto* self, const char* what) {
            if (slot && slot != self)
                engine_.log().Warning(std::string("UI: '") + c.object().Path() + "' has a second " + what +
                                      "; only the first is used");
            else slot = self;
        };
        // The casts are unchecked: a component that reports a role bit must really be of that
        // class.
        if (roles & UIBehaviour::kRoleRect) claim(n.rect, static_cast<UIRect*>(&c), "UIRect");
        if (roles & UIBehaviour::kRoleCanvas) claim(n.canvas, static_cast<Canvas*>(&c), "Canvas");
        if (roles & UIBehaviour::kRoleGroup) claim(n.group, static_cast<CanvasGroup*>(&c), "CanvasGroup");
    }
    if (roles & UIBehaviour::kRoleTarget) targets_.Add(c);
}

void UIEventSystem::Detach(UIBehaviour& c) {
    if (c.ui_ != this) return;
    const ObjectId id = c.node_;
    if (id.index < nodes_.size() && nodes_[id.index].generation == id.generation) {
        Node& n = nodes_[id.index];
        // Compared by address, because a second UIRect that lost its claim also comes through here
        // and must not clear the first one's slot. The same goes for the canvas and the group.
        if (n.rect && static_cast<UIBehaviour*>(n.rect) == &c) n.rect = nullptr;
        if (n.canvas && static_cast<UIBehaviour*>(n.canvas) == &c) n.canvas = nullptr;
        if (n.group && static_cast<UIBehaviour*>(n.group) == &c) n.group = nullptr;
    }
    // Called whatever the component's roles are, so also for one that Attach never put in this
    // list.
    targets_.Remove(c);
    c.ui_ = nullptr;
    c.node_ = {};
}

// ---- Hit tests -------------------------------------------------------------------------------

SceneObject* UIEventSystem::Raycast(Vec2 screenPoint) const {
    SceneObject* best = nullptr;
    const Canvas* bestCanvas = nullptr;
    for (UIBehaviour* t : targets_) {
        SceneObject& o = t->object();
        if (!t->enabled() || !o.activeInHierarchy() || !t->IsRaycastTarget()) continue;
        if (&o == best) continue;
        const Node* n = NodeOf(o);
        if (!n || !n->rect) continue;
        const UIRect::Placement pl = n->rect->placement();
        if (!pl.canvas) continue;
        if (!n->rect->ContainsScreenPoint(screenPoint)) continue;
        if (!CanvasGroup::EffectOn(this, o).blocksRaycasts) continue;
        if (best) {
            if (pl.canvas != bestCanvas && pl.canvas->sortingOrder != bestCanvas->sortingOrder) {
                if (pl.canvas->sortingOrder < bestCanvas->sortingOrder) continue;
            } else if (CompareDrawOrder(&o, best) < 0) {
                continue;
            }
        }
        best = &o;
        bestCanvas = pl.canvas;
    }
    return best;
}

std::optional<Vec2> UIEventSystem::ScreenPointOf(const std::string& path) const {
    SceneObject* o = engine_.FindByPath(path);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    const Node* n = NodeOf(*o);
    if (!n || !n->rect || !n->rect->canvas()) return std::nullopt;
    return n->rect->ScreenCenter();
}

// ---- Pointers --------------------------------------------------------------------------------

UIEventSystem::PointerState* UIEventSystem::State(int pointerId, bool make) {
    PointerState* free = nullptr;
    for (PointerState& p : pointers_) {
        if (p.used && p.data.pointerId == pointerId) return &p;
        // Remembers the first unused entry while still looking for the id, which may sit in a
        // later one.
        if (!p.used && !free) free = &p;
    }
    if (!make) return nullptr;
    if (!free) {
        // Reuse a pointer that is up.
        for (PointerState& p : pointers_)
            if (!p.down) {
                free = &p;
                break;
            }
        if (!free) {
            engine_.log().Error("UI: more than " + std::to_string(pointers_.size()) + " pointers down; pointer " +
                                std::to_string(pointerId) + " ignored");
            return nullptr;
        }
    }
    *free = PointerState{};
    free->used = true;
    free->data.pointerId = pointerId;
    return free;
}

const UIEventSystem::PointerState* UIEventSystem::State(int pointerId) const {
    for (const PointerState& p : pointers_)
        if (p.used && p.data.pointerId == pointerId) return &p;
    return nullptr;
}

const PointerEventData* UIEventSystem::pointer(int pointerId) const {
    const PointerState* p = State(pointerId);
    return p ? &p->data : nullptr;
}

bool UIEventSystem::IsPointerOverUI(int pointerId) const {
    // Input reports the mouse only while its button is down, so look where it is now.
    if (pointerId == PointerSink::kMousePointer) return Raycast(input_.mousePosition()) != nullptr;
    const PointerState* p = State(pointerId);
    if (!p) return false;
    SceneObject* hit = p->data.hit.get();
    if (!hit || !hit->activeInHierarchy()) return false;
    // A finger lifted in frame 120 still counts during frame 120 and no longer in 121. This works
    // because OnPointerUp leaves `hit` set.
    return p->down || p->upFrame == engine_.time().frameCount;
}

void UIEventSystem::UpdateHover(PointerState& p, SceneObject* hit) {
    PointerEventData& e = p.data;
    SceneObject* old = e.pointerEnter.get();
    if (old == hit) return;
    // Exit the objects being left (up to the common ancestor), then enter the new ones.
    SceneObject* common = nullptr;
    // Moving from Panel/A/Icon to Panel/B makes Panel the common ancestor: Icon and A get an exit,
    // B gets an enter, and Panel hears nothing since the pointer never left it. With no common
    // ancestor, both chains are told up to their roots.
    for (SceneObject* a = old; a && !common; a = a->parent())
        for (SceneObject* b = hit; b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    // Set before any handler runs, so handlers already see the new object in `pointerEnter`.
    e.pointerEnter = Ref<SceneObject>(hit);
    for (SceneObject* a = old; a && a != common; a = a->parent())
        if (a->alive() && a->activeInHierarchy())
            ExecuteOn<IPointerExitHandler>(*a, [&](auto& h) { h.OnPointerExit(e); });
    for (SceneObject* b = hit; b && b != common; b = b->parent())
        ExecuteOn<IPointerEnterHandler>(*b, [&](auto& h) { h.OnPointerEnter(e); });
}

void UIEventSystem::OnPointerDown(int pointerId, Vec2 position) {
    PointerState* p = State(pointerId, true);
    if (!p) return;
    PointerEventData& e = p->data;
    e.delta = {0, 0};
    e.position = e.pressPosition = position;
    e.used = false;
    p->down = true;
    e.pressed = true;
    e.dragging = false;
    SceneObject* hit = Raycast(position);
    e.hit = Ref<SceneObject>(hit);
    UpdateHover(*p, hit);

    // A press anywhere but the focused field ends its edit.
    if (InputField* f = focused()) {
        bool inside = false;
        // Walks up from the hit, so a press on a child of the field counts as inside it.
        for (SceneObject* o = hit; o && !inside; o = o->parent()) inside = o == &f->object();
        if (!inside) SetFocus(nullptr);
    }

    SceneObject* press = ExecuteUp<IPointerDownHandler>(hit, [&](auto& h) { h.OnPointerDown(e); });
    // An object that handles only clicks still has to be remembered as pressed, or OnPointerUp
    // would have nothing to match the release against.
    if (!press) press = FindHandler<IPointerClickHandler>(hit);
    e.pointerPress = Ref<SceneObject>(press);
    e.eligibleForClick = true;
    // Looked up separately from the press, so the two can differ: a button inside a draggable
    // parent takes the press while the parent takes the drag.
    e.pointerDrag = Ref<SceneObject>(FindHandler<IDragHandler>(hit));
}

void UIEventSystem::OnPointerMove(int pointerId, Vec2 position) {
    // The mouse hovers without a press; a finger only exists while down.
    PointerState* p = State(pointerId, pointerId == PointerSink::kMousePointer);
    if (!p) return;
    PointerEventData& e = p->data;
    // Must come before `position` is overwritten, as it is measured from the previous one.
    e.delta = position - e.position;
    e.position = position;
    SceneObject* hit = Raycast(position);
    e.hit = Ref<SceneObject>(hit);
    UpdateHover(*p, hit);
    if (!p->down || !e.pointerDrag) return;
    if (!e.dragging) {
        // Measured from the press point, not from the last move, so slow movement adds up. An
        // offset of (6, 8) has length 10 and starts the drag; (6, 7), about 9.2, does not.
        if (glm::length(position - e.pressPosition) < kDragThreshold) return;
        e.dragging = true;
        // Once dragging, this press can no longer click, even if the pointer returns. Without a
        // drag handler this is not reached, and moving alone does not cost the click.
        e.eligibleForClick = false;
        ExecuteAt<IBeginDragHandler>(e.pointerDrag, [&](auto& h) { h.OnBeginDrag(e); });
    }
    // The move that begins the drag also sends its first OnDrag.
    ExecuteAt<IDragHandler>(e.pointerDrag, [&](auto& h) { h.OnDrag(e); });
}

void UIEventSystem::OnPointerUp(int pointerId, Vec2 position, bool canceled) {
    PointerState* p = State(pointerId, false);
    // A lift without a matching press is ignored, so a repeated one sends nothing.
    if (!p || !p->down) return;
    PointerEventData& e = p->data;
    e.delta = position - e.position;
    e.position = position;
    SceneObject* hit = Raycast(position);
    e.hit = Ref<SceneObject>(hit);

    ExecuteAt<IPointerUpHandler>(e.pointerPress, [&](auto& h) { h.OnPointerUp(e); });
    // The release must resolve to the pressed object: pressing a button's label and releasing on
    // its icon both lead up to the button and click it. If the press went to an object other than
    // the nearest click handler, no click is sent.
    if (!canceled && e.eligibleForClick && e.pointerPress &&
        FindHandler<IPointerClickHandler>(hit) == e.pointerPress.get())
        ExecuteAt<IPointerClickHandler>(e.pointerPress, [&](auto& h) { h.OnPointerClick(e); });
    if (e.dragging) {
        if (!canceled) ExecuteUp<IDropHandler>(hit, [&](auto& h) { h.OnDrop(e); });
        // Sent for a canceled drag as well, so the dragged object can finish what OnBeginDrag
        // started; only the drop is withheld.
        ExecuteAt<IEndDragHandler>(e.pointerDrag, [&](auto& h) { h.OnEndDrag(e); });
    }
    // Cleared after the handlers above, which still see the gesture's press and drag state in the
    // event.
    p->down = false;
    p->upFrame = engine_.time().frameCount;
    e.pressed = false;
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress.Reset();
    e.pointerDrag.Reset();
    // A lifted finger is over nothing any more; the mouse still hovers.
    if (pointerId != PointerSink::kMousePointer) UpdateHover(*p, nullptr);
}

// ---- Text focus ------------------------------------------------------------------------------

InputField* UIEventSystem::focused() const {
    InputField* f = focus_.get();
    // `focus_` may still name a disabled field until ProcessFocusedField drops it; callers get
    // null in the meantime.
    return f && f->isActiveAndEnabled() ? f : nullptr;
}

void UIEventSystem::SetFocus(InputField* field) {
    InputField* old = focus_.get();
    if (old == field) return;
    // Switched before EndEdit, so code run by the ending edit already sees the new focus.
    focus_ = Ref<InputField>(field);
    if (old && old->alive()) old->EndEdit();
    if (field) field->editing_ = true;
}

void UIEventSystem::ProcessFocusedField() {
    // Reads `focus_` rather than `focused()`, which would hide a disabled field whose edit still
    // has to be ended.
    InputField* f = focus_.get();
    if (!f) return;
    if (!f->isActiveAndEnabled()) {
        focus_.Reset();
        f->EndEdit();
        return;
    }
    f->ProcessInput(input_);
}

}  // namespace kh
