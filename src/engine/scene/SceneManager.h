// Loading scenes by name: single or additive, at once or spread over frames with progress.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"

namespace kh {

class Engine;
struct Scene;

enum class LoadMode { Single, Additive };

// An asynchronous load, polled once per frame: progress runs from 0 to 0.9 while the scene is
// read and built, then the load reports done (progress 1).
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;
    std::string name_;
    LoadMode mode_ = LoadMode::Single;
    int stage_ = 0;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    SceneDocument doc_;
    std::vector<SceneObject*> staged_;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}
    ~SceneManager();

    // Replaces (or joins) the loaded scenes at the end of the current (or next) frame, so the
    // calling script finishes its step first. False when the scene cannot be found.
    bool LoadScene(const std::string& name, LoadMode mode = LoadMode::Single);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
    // Loads now, whatever the frame is doing; the game's start-up and tests use it.
    Scene* LoadSceneNow(const std::string& name, LoadMode mode, std::string* error = nullptr);

    std::string ScenePath(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Scene names are plain names: letters, digits, space, '_' and '-'.
    static bool IsValidName(const std::string& name);
    // Why `name` is not a scene name, or "" when it is one.
    static std::string NameProblem(const std::string& name);
    // `scene name "<name>" is invalid: <why>`, for the log.
    static std::string InvalidNameMessage(const std::string& name);

    void EndOfFrame();
    bool busy() const { return !queued_.empty() || !async_.empty(); }

private:
    void Step(AsyncLoad& load);
    Scene* Activate(const std::string& name, LoadMode mode, const std::vector<SceneObject*>& roots);

    Engine& engine_;
    struct Queued {
        std::string name;
        LoadMode mode;
    };
    std::vector<Queued> queued_;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
};

}  // namespace kh
