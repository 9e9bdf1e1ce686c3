// The line renderer's named floats and the registry the window draws lines from.
#include "engine/render/LineRenderer.h"

#include "engine/scene/Engine.h"

namespace kh {

namespace {
// Stores a line's named floats and keeps its registry membership in step with enabling, disabling
// and destruction. Add sets the line's back pointer and Remove clears it, so a line sits in one
// registry at most and its destructor skips Remove after a disable.
constexpr const char* kAlpha = "_Alpha";
}

LineRenderer::~LineRenderer() {
    // Engine teardown deletes objects without their hooks; the registry outlives them.
    if (registry_) registry_->Remove(*this);
}

void LineRenderer::OnEnable() { engine().Service<LineRendererRegistry>().Add(*this); }

void LineRenderer::OnDisable() {
    if (registry_) registry_->Remove(*this);
}

void LineRenderer::SetFloat(const std::string& name, float value) {
    // Returning here keeps this name out of floats_, so the field and the named value cannot
    // disagree.
    if (name == kAlpha) {
        alpha = value;
        return;
    }
    for (auto& [key, stored] : floats_)
        if (key == name) {
            stored = value;
            return;
        }
    floats_.emplace_back(name, value);
}

float LineRenderer::GetFloat(const std::string& name) const {
    if (name == kAlpha) return alpha;
    for (const auto& [key, stored] : floats_)
        if (key == name) return stored;
    return 0;
}

LineRendererRegistry::~LineRendererRegistry() {
    // A line that outlives the registry must not call Remove on it later.
    for (LineRenderer* l : lines_) l->registry_ = nullptr;
    lines_.Clear();
}

void LineRendererRegistry::Add(LineRenderer& line) {
    if (line.registry_) return;
    line.registry_ = this;
    lines_.Add(line);
}

void LineRendererRegistry::Remove(LineRenderer& line) {
    if (line.registry_ == this) lines_.Remove(line);
    line.registry_ = nullptr;
    line.slot_ = -1;
}

}  // namespace kh
