// Scene loading by name.
#include "engine/scene/SceneManager.h"

#include <filesystem>

#include "engine/scene/Engine.h"

namespace kh {

// A load between its build step and its activation step holds staged objects that belong to no
// scene yet. AsyncLoad keeps them as raw pointers and would not release them itself, so they are
// discarded here.
SceneManager::~SceneManager() {
    for (auto& a : async_)
        if (!a->staged_.empty()) engine_.DiscardStaged(a->staged_);
}

bool SceneManager::IsValidName(const std::string& name) { return NameProblem(name).empty(); }

// ScenePath pastes the name straight into a file path, so '.', '/' and '\' are refused along with
// other punctuation: "../x" fails at its first character.
std::string SceneManager::NameProblem(const std::string& name) {
    if (name.empty()) return "it is empty";
    if (name.size() > 128) return "it is longer than 128 characters";
    // The cast matters because std::isalnum is undefined for negative values, which plain char can
    // give for non-ASCII bytes.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-'))
            return "it may use only letters, digits, ' ', '_' and '-'";
    return "";
}

std::string SceneManager::InvalidNameMessage(const std::string& name) {
    return "scene name \"" + CutForLog(name) + "\" is invalid: " + NameProblem(name);
}

std::string SceneManager::ScenePath(const std::string& name) const {
    return engine_.contentRoot() + "/scenes/" + name + ".json";
}

// The name is checked before the disk is touched, and the error_code overload turns a file system
// error into false instead of an exception.
bool SceneManager::Exists(const std::string& name) const {
    std::error_code ec;
    return IsValidName(name) && std::filesystem::is_regular_file(ScenePath(name), ec);
}

// True means only that the request was queued. Read, parse or build errors come up later, in
// EndOfFrame, and reach the log but not this caller.
bool SceneManager::LoadScene(const std::string& name, LoadMode mode) {
    if (!IsValidName(name)) {
        engine_.log().Error(InvalidNameMessage(name));
        return false;
    }
    if (!Exists(name)) {
        engine_.log().Error("Scene '" + CutForLog(name) + "' was not found in " + engine_.contentRoot() + "/scenes");
        return false;
    }
    queued_.push_back({name, mode});
    return true;
}

// Never returns null. A refused load comes back already done and failed and is not added to
// async_, so a caller polling isDone() still finishes.
std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(const std::string& name, LoadMode mode) {
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = name;
    load->mode_ = mode;
    if (!IsValidName(name)) {
        load->failed_ = true;
        load->done_ = true;
        load->error_ = InvalidNameMessage(name);
        engine_.log().Error(load->error_);
        return load;
    }
    if (!Exists(name)) {
        load->failed_ = true;
        load->done_ = true;
        load->error_ = "Scene '" + CutForLog(name) + "' was not found in " + engine_.contentRoot() + "/scenes";
        engine_.log().Error(load->error_);
        return load;
    }
    async_.push_back(load);
    return load;
}

// Callers build the objects first, so a failed load leaves the current scenes in place. The unload
// must precede CreateScene, or it could take the new scene too.
Scene* SceneManager::Activate(const std::string& name, LoadMode mode, const std::vector<SceneObject*>& roots) {
    if (mode == LoadMode::Single) engine_.UnloadAllScenesExceptKept();
    Scene* scene = engine_.CreateScene(name);
    engine_.log().Info("Scene '" + CutForLog(name) + "' loaded" + (mode == LoadMode::Additive ? " (added)" : ""));
    engine_.ActivateStagedRoots(*scene, roots);
    return scene;
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadMode mode, std::string* errorOut) {
    std::string error;
    SceneDocument doc;
    std::vector<SceneObject*> roots;
    if (!IsValidName(name)) {
        error = InvalidNameMessage(name);
        engine_.log().Error(error);
        if (errorOut) *errorOut = error;
        return nullptr;
    }
    if (ReadSceneText(ScenePath(name), doc, error) && ParseSceneText(doc, error) &&
        BuildSceneObjects(engine_, doc, roots, error))
        return Activate(name, mode, roots);
    engine_.log().Error("Scene '" + CutForLog(name) + "' did not load: " + error);
    if (errorOut) *errorOut = error;
    return nullptr;
}

void SceneManager::Step(AsyncLoad& load) {
    // One stage per frame, so a loading screen has frames to show its progress.
    switch (load.stage_) {
        case 0:
            if (!ReadSceneText(ScenePath(load.name_), load.doc_, load.error_)) break;
            load.progress_ = 0.3f;
            load.stage_ = 1;
            return;
        case 1:
            if (!ParseSceneText(load.doc_, load.error_)) break;
            load.progress_ = 0.6f;
            load.stage_ = 2;
            return;
        case 2:
            if (!BuildSceneObjects(engine_, load.doc_, load.staged_, load.error_)) break;
            load.progress_ = 0.9f;
            load.stage_ = 3;
            return;
        // staged_ is emptied before activation so that the destructor cannot discard objects that
        // are now live. Hooks run by Activate still see this load as not done, at 0.9.
        default: {
            auto roots = std::move(load.staged_);
            load.staged_.clear();
            Activate(load.name_, load.mode_, roots);
            load.progress_ = 1.0f;
            load.done_ = true;
            return;
        }
    }
    // Reached only by a failed stage's break. Progress keeps its last value, 0.3 after a parse
    // error, so pollers must check isDone() and failed().
    load.failed_ = true;
    load.done_ = true;
    engine_.log().Error("Scene '" + CutForLog(load.name_) + "' did not load: " + load.error_);
}

void SceneManager::EndOfFrame() {
    if (!queued_.empty()) {
        // Hooks may call LoadScene during this loop, so the queue is moved out first; such
        // requests wait for the next call.
        auto queued = std::move(queued_);
        queued_.clear();
        for (auto& request : queued) LoadSceneNow(request.name, request.mode);
    }
    if (!async_.empty()) {
        auto loads = async_;  // activation runs hooks, which may start further loads
        for (auto& load : loads) Step(*load);
        // Erasing from async_ rather than the copy keeps loads that hooks have just added.
        std::erase_if(async_, [](const std::shared_ptr<AsyncLoad>& load) { return load->done_; });
    }
}

}  // namespace kh
