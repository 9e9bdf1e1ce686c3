// Touch controls sized for thumbs.
#include "engine/ui/ThumbSize.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace kh {

void ThumbSize::OnEnable() {
    UIBehaviour::OnEnable();
    input_ = &engine().Service<Input>();
    rect_ = object().GetComponent<UIRect>();
    if (!rect_) {
        log().Error("ThumbSize on '" + object().Path() + "': no UIRect to size");
        return;
    }
    // The design values are read once. A control that is disabled and enabled again may already be
    // grown, and reading it then would grow it a second time.
    if (!captured_) {
        if (rect_->anchorMin != rect_->anchorMax)
            log().Warning("ThumbSize on '" + object().Path() + "': stretched anchors; its sizeDelta is not its size");
        designSize_ = rect_->sizeDelta;
        designPosition_ = rect_->anchoredPosition;
        captured_ = true;
    }
    // No window has this short side, so the next Apply gets past its unchanged check and lays the
    // control out.
    lastShortSide_ = -1;
    Apply();
}

void ThumbSize::Apply() {
    if (!rect_ || !input_) return;
    const Canvas* canvas = rect_->canvas();
    const float scale = canvas ? canvas->scaleFactor() : 0.0f;
    const int shortSide = input_->windowShortSide();
    if (scale <= 0 || shortSide <= 0) return;
    if (shortSide == lastShortSide_ && scale == lastScale_) return;
    lastShortSide_ = shortSide;
    lastScale_ = scale;

    const float shortSideUnits = static_cast<float>(shortSide) / scale;
    const float smaller = std::min(designSize_.x, designSize_.y);
    float grow = 1;
    // With a window 720 units across its shorter side and a share of 0.15, the smaller side must
    // reach 108: a 60 by 90 control grows by 1.8 to 108 by 162. The floor of 1 keeps larger
    // controls as designed.
    if (minShortSide > 0 && smaller > 0) grow = std::max(1.0f, minShortSide * shortSideUnits / smaller);
    rect_->sizeDelta = designSize_ * grow;
    const bool compact = shortSideUnits > kCompactShortSide;
    const bool movable = !std::isnan(compactPosition.x) && !std::isnan(compactPosition.y);
    rect_->anchoredPosition = compact && movable ? compactPosition : designPosition_;
}

}  // namespace kh
