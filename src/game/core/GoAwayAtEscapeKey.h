// The back key (Escape, the phone's back button) on release. Alone it closes the panel it sits on. A screen's
// handler lists its panels instead: the first one open is closed, and with none open OnBack runs (back to the menu,
// or the question before quitting). Nothing happens while one of BlockedBy is showing (a loading cover). One
// handler per screen, so that one press closes one thing.
#pragma once
#include <vector>

#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace kh {

class Input;

class GoAwayAtEscapeKey : public Script {
public:
    std::vector<Ref<SceneObject>> Panels;     // topmost first
    std::vector<Ref<SceneObject>> BlockedBy;  // while any is active the key does nothing
    EventList OnBack;

    void OnCreate() override;
    void OnFrame() override;
    // What a release of the key does.
    void Back();

    static void Reflect(TypeBuilder<GoAwayAtEscapeKey>& t) {
        t.field("Panels", &GoAwayAtEscapeKey::Panels)
            .field("BlockedBy", &GoAwayAtEscapeKey::BlockedBy)
            .field("OnBack", &GoAwayAtEscapeKey::OnBack)
            .op("Back", &GoAwayAtEscapeKey::Back);
    }

private:
    Input* input_ = nullptr;  // an engine service: lives as long as the engine
};

}  // namespace kh
