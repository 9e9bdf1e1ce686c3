// A panel sliding in and out.
#include "game/world/PanelSlide.h"

#include <algorithm>
#include <cmath>

namespace kh {

void PanelSlide::OnCreate() {
    rect_ = Ref<UIRect>(object().GetComponent<UIRect>());
    group_ = Ref<CanvasGroup>(object().GetComponent<CanvasGroup>());
    if (!rect_) log().Error("PanelSlide on '" + object().Path() + "': no UIRect to slide");
    if (UIRect* r = rect_.get()) {
        home_ = r->anchoredPosition;
        r->anchoredPosition = home_ + hiddenOffset;
    }
    // Hidden until the first SlideIn.
    if (CanvasGroup* g = group_.get()) {
        g->alpha = 0;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
}

void PanelSlide::Go(bool show) {
    UIRect* r = rect_.get();
    if (!r) return;
    if (show == shown_ && t_ >= 1) return;
    shown_ = show;
    from_ = r->anchoredPosition;
    CanvasGroup* g = group_.get();
    fromAlpha_ = g ? g->alpha : 1;
    // Input follows the panel's aim at once: a closing panel never takes a late tap.
    if (g) {
        g->interactable = show;
        g->blocksRaycasts = show;
    }
    t_ = duration > 0 ? 0 : 1;
    Apply();
}

void PanelSlide::OnLateFrame() {
    if (t_ >= 1) return;
    const float dt = engine().time().unscaledDeltaTime;
    t_ = std::min(1.0f, t_ + (std::isfinite(dt) && dt > 0 ? dt : 0) / duration);
    Apply();
}

void PanelSlide::Apply() {
    UIRect* r = rect_.get();
    if (!r) return;
    const float e = 1 - (1 - t_) * (1 - t_) * (1 - t_);  // ease out
    const Vec2 to = shown_ ? home_ : home_ + hiddenOffset;
    r->anchoredPosition = from_ + (to - from_) * e;
    if (CanvasGroup* g = group_.get()) g->alpha = fromAlpha_ + ((shown_ ? 1.0f : 0.0f) - fromAlpha_) * e;
}

}  // namespace kh
