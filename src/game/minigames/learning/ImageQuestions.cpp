// The spelling quiz with UI pictures.
#include "game/minigames/learning/ImageQuestions.h"

namespace kh {

void ImageQuestions::ShowPicture(int index, bool on) {
    // An index outside the list, such as -1 or the list's size, does nothing, and so does an unset
    // entry.
    if (index < 0 || index >= static_cast<int>(ArrayForImages.size())) return;
    if (Image* picture = ArrayForImages[static_cast<size_t>(index)].get()) picture->object().SetActive(on);
}

void ImageQuestions::ShowWrongMarker(bool on) {
    if (warningText) warningText->object().SetActive(on);
}

}  // namespace kh
