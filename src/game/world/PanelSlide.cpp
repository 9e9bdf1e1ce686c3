// A panel sliding in and out.
#include "game/world/PanelSlide.h"

#include <algorithm>
#include <cmath>

namespace kh {

// Slides a panel between its home position and an offset one while fading it. OnCreate records
// home and hides the panel, Go sets the direction and starting values, and OnLateFrame advances t_
// to 1 while Apply places the panel.
void PanelSlide::OnCreate() {
    rect_ = Ref<UIRect>(object().GetComponent<UIRect>());
    group_ = Ref<CanvasGroup>(object().GetComponent<CanvasGroup>());
    if (!rect_) log().Error("PanelSlide on '" + object().Path() + "': no UIRect to slide");
    if (UIRect* rect = rect_.get()) {
        home_ = rect->anchoredPosition;
        rect->anchoredPosition = home_ + hiddenOffset;
    }
    // Hidden until the first SlideIn.
    if (CanvasGroup* group = group_.get()) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void PanelSlide::Go(bool show) {
    UIRect* rect = rect_.get();
    if (!rect) return;
    // Only a finished slide is skipped; a repeated call midway starts again from the current
    // position.
    if (show == shown_ && t_ >= 1) return;
    shown_ = show;
    from_ = rect->anchoredPosition;
    CanvasGroup* group = group_.get();
    fromAlpha_ = group ? group->alpha : 1;
    // Input follows the panel's aim at once: a closing panel never takes a late tap.
    if (group) {
        group->interactable = show;
        group->blocksRaycasts = show;
    }
    // Without a positive duration the slide finishes at once, so OnLateFrame never divides by
    // zero.
    t_ = duration > 0 ? 0 : 1;
    Apply();
}

void PanelSlide::OnLateFrame() {
    if (t_ >= 1) return;
    // Unscaled time keeps the panel moving while game time is slowed or stopped.
    const float dt = engine().time().unscaledDeltaTime;
    t_ = std::min(1.0f, t_ + (std::isfinite(dt) && dt > 0 ? dt : 0) / duration);
    Apply();
}

void PanelSlide::Apply() {
    UIRect* rect = rect_.get();
    if (!rect) return;
    // Halfway, at t_ = 0.5, this gives 1 - 0.125 = 0.875.
    const float eased = 1 - (1 - t_) * (1 - t_) * (1 - t_);  // ease out
    const Vec2 to = shown_ ? home_ : home_ + hiddenOffset;
    rect->anchoredPosition = from_ + (to - from_) * eased;
    if (CanvasGroup* group = group_.get()) group->alpha = fromAlpha_ + ((shown_ ? 1.0f : 0.0f) - fromAlpha_) * eased;
}

}  // namespace kh
