// Implementation of the program's commands.
#include "app/Commands.h"

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Timeline.h"
#include "engine/base/FileIO.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/ScreenViewport.h"
#include "engine/nav/BakedNavMesh.h"
#include "engine/nav/NavDebugView.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/FontFile.h"
#include "engine/scene/ContentSchema.h"
#include "engine/scene/ContentValidator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Analytics.h"
#include "engine/services/UrlOpener.h"
#include "game/core/GameTypes.h"
#include "game/core/SaveLoadData.h"

namespace kh {

namespace fs = std::filesystem;

namespace {

// Carries out the program's commands and turns their outcome into a process exit code. Playing
// goes through StartEngine, which readies the data folder, the input scripts and the first scene
// in that order; RunGame then steps the engine with a constant frame time, and RunHeadlessDemo is
// a RunGame with a scripted setup and a throwaway data folder. Validating, baking and printing
// types call UseGameTypes before their work, while the two save commands build a bare engine on
// the data folder and load no scene. The signal flag below is shared between the handler and
// RunGame's loop.
volatile std::sig_atomic_t g_interrupted = 0;
// The handler does nothing but set a flag of the one type the standard lets a signal handler
// write. RunGame tests it between frames, so a frame in progress finishes and the engine is
// destroyed in the normal way.
void OnInterrupt(int) { g_interrupted = 1; }

// The data folder, created if needed; empty (with a message) when it cannot be made.
std::string PrepareDataFolder(const std::string& flag) {
    // An empty result from ResolveDataFolder counts as a failure too, and in that case `error` is
    // still empty in the message. CutForLog is applied because the path comes from the command
    // line.
    std::string folder = ResolveDataFolder(flag);
    std::string error;
    if (folder.empty() || !EnsureFolder(folder, error)) {
        std::cerr << "kinhold: cannot use the data folder '" << CutForLog(folder) << "': " << error << "\n";
        return {};
    }
    return folder;
}

}  // namespace

// Tries three places in turn. A variable that is set but empty counts as not set. A program at
// /x/build/kinhold looks for /x/content, two levels up from the executable, and takes it when it
// holds a scenes folder. Otherwise the relative path is returned unchecked, so a wrong folder
// shows up when something is loaded from it.
std::string DefaultContentRoot() {
    if (const char* env = std::getenv("KINHOLD_CONTENT"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path().parent_path() / "content";
        if (fs::is_directory(beside / "scenes", ec)) return beside.string();
    }
    return "content";
}

// Ownership of the engine passes to the caller. `rc` starts at 1, the general failure, becomes 2
// for a bad input script and is 0 only once the scene has loaded, so the early returns need not
// set it.
std::unique_ptr<Engine> StartEngine(const RunOptions& o, int& rc, const std::function<void(Engine&)>& prepare) {
    // The types are registered before the engine and the scene exist, because scene data names
    // them.
    UseGameTypes();
    rc = 1;
    const std::string dataFolder = PrepareDataFolder(o.dataDir);
    if (dataFolder.empty()) return nullptr;

    Engine::Options eo;
    eo.dataFolder = dataFolder;
    eo.contentRoot = o.contentRoot;
    eo.seed = o.seed;
    eo.mobile = o.mobile;
    eo.echoLog = true;
    auto engine = std::make_unique<Engine>(eo);
    engine->log().SetCapture(false);  // a long run keeps nothing in memory
    engine->SetAnalytics(std::make_unique<FileAnalyticsSink>(*engine));

    std::string error;
    // A broken input script stops the run before it starts: a test must not pass on half its input.
    if (!LoadInputScripts(*engine, o.inputScripts, error)) {
        std::cerr << "kinhold: " << error << "\n";
        rc = 2;
        return nullptr;
    }
    // A headless run lays its UI out for the window it stands in for; a window's prepare sets the real one.
    const ScreenViewport screen = ScreenViewport::ForWindow(o.windowWidth, o.windowHeight);
    // Both sizes are set before `prepare` runs, so a window can override them, and before the
    // scene loads, so its UI starts from the final size.
    engine->Service<Input>().SetScreenSize(screen.width, screen.height);
    engine->Service<Input>().SetWindowSize(o.windowWidth, o.windowHeight);
    if (prepare) prepare(*engine);
    // Asking for the service is enough here; the returned reference is not needed.
    if (o.navDebug) engine->Service<NavDebugView>();
    if (!engine->sceneManager().LoadSceneNow(o.scene, LoadMode::Single, &error)) {
        std::cerr << "kinhold: " << error << "\n";
        return nullptr;
    }
    rc = 0;
    return engine;
}

// Splits at the first x or X: "1280x720" gives "1280" and "720". A second x ends up in the height
// part and fails the digit check. The outputs are written only after both halves pass, so on false
// the caller keeps its defaults.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    constexpr int kLargest = 16384;
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    int parsed[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        // Five digits are enough for 16384 and keep std::stoi within int range, so it cannot
        // throw; signs and spaces fail the digit check. Empty halves were turned away above.
        if (parts[i].size() > 5 || parts[i].find_first_not_of("0123456789") != std::string::npos) return false;
        parsed[i] = std::stoi(parts[i]);
        if (parsed[i] < 1 || parsed[i] > kLargest) return false;
    }
    width = parsed[0];
    height = parsed[1];
    return true;
}

// The exit code tells whether the game could start: StartEngine's code on failure, and 0 however
// the loop ended, be it the frame count, the game quitting or a signal.
int RunGame(const RunOptions& o) {
    int rc = 0;
    auto engine = StartEngine(o, rc);
    if (!engine) return rc;
    engine->Service<UrlOpener>().SetLogOnly(true);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    constexpr float kFrame = 1.0f / 60.0f;  // headless game time runs at exactly 60 frames a second
    // A negative count means no limit, and 0 runs no frame at all, which still checks that the
    // scene loads.
    for (int n = 0; (o.frames < 0 || n < o.frames) && !engine->quitRequested() && !g_interrupted; ++n)
        engine->Frame(kFrame);
    return 0;
}

int RunHeadlessDemo(const RunOptions& o) {
    // The script is looked for beside the content folder, not in it. "content/" normalises to a
    // path with an empty file name, so one parent step first gives "content"; without it the next
    // parent_path would strip only the slash and the search would start inside the content folder.
    fs::path content = fs::path(o.contentRoot).lexically_normal();
    if (!content.has_filename()) content = content.parent_path();  // "content/"
    const fs::path script = content.parent_path() / "tests/scenarios/flow/splash_to_level1.json";
    std::error_code ec;
    if (!fs::is_regular_file(script, ec)) {
        std::cerr << "kinhold: the demo script " << script.string() << " is not there; nothing to play\n";
        return 1;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and `scratch`
    // points into it.
    char pattern[] = "/tmp/kinhold-demo.XXXXXX";
    const char* scratch = mkdtemp(pattern);
    if (!scratch) {
        std::cerr << "kinhold: cannot make a scratch data folder for the demo\n";
        return 1;
    }
    // Works on a copy: the scene, data folder and script are replaced, while the remaining
    // options, such as the seed and the frame limit, stay as given.
    RunOptions demo = o;
    demo.headless = true;
    demo.scene = "Splash";
    demo.dataDir = scratch;
    demo.inputScripts = {script.string()};
    const int rc = RunGame(demo);
    // By now RunGame has returned and its engine is gone, so nothing still has the folder in use.
    // A failed removal lands in `ec` and does not change the exit code.
    fs::remove_all(scratch, ec);
    return rc;
}

int BakeNavMesh(const std::string& contentRoot, const std::vector<std::string>& scenes) {
    UseGameTypes();
    std::string written, error;
    if (!BakePlace(contentRoot, scenes, written, error)) {
        std::cerr << "kinhold nav bake: " << error << "\n";
        return 1;
    }
    std::cout << "nav bake: wrote " << written << "\n";
    return 0;
}

// Exit codes: 0 when everything passed, 1 when some content failed, 2 when the folder is missing
// or the validator reports it unreadable.
int ValidateContent(const std::string& root) {
    UseGameTypes();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::cerr << "kinhold validate: '" << CutForLog(root) << "' is not a folder\n";
        return 2;
    }
    ContentValidator validator;
    validator.AddEngineAssets();
    // The game's own fields and operations that name content files.
    for (const char* clip : {"win", "buttonclick", "lose", "PickAbleClip", "PurchasedSFX"})
        validator.AddAssetField("AudioMNGR", clip, "sounds", ".wav");
    validator.AddAssetField("UIManager", "ActionButtonSprite", "sprites", ".png");
    validator.AddAssetField("SceneHandler", "SceneName", "scenes", ".json");
    validator.AddAssetOperation("SceneHandler", "LoadScene", "scenes", ".json");
    validator.AddAssetOperation("UIManager", "LoadScene", "scenes", ".json");
    validator.AddAssetOperation("UIManager", "LoadingScene", "scenes", ".json");
    validator.AddAssetOperation("MainMenu", "SceneLoad", "scenes", ".json");
    validator.AddFileCheck("animators", [](const std::string& path, std::string& error) {
        AnimatorController controller;
        return LoadAnimatorControllerFile(fs::path(path).stem().string(), path, controller, error);
    });
    validator.AddFileCheck("timelines", [](const std::string& path, std::string& error) {
        Timeline timeline;
        return LoadTimelineFile(fs::path(path).stem().string(), path, timeline, error);
    });
    // Captures `root` by reference, which is enough because the validator runs and dies inside
    // this function.
    validator.AddFileCheck(BakedNavMesh::kFolder, [&root](const std::string& path, std::string& error) {
        return CheckBakedNavMesh(root, path, error);
    });
    ContentValidator::Result result = validator.Run(root);
    // The UI font is no scene's asset, but the window cannot draw text without it.
    FontFile font;
    std::string fontError;
    // Counted into the same totals as the validator's own checks, so a missing font alone makes
    // the command return 1.
    if (font.Load(root + "/" + FontFile::kContentPath, fontError)) {
        ++result.passed;
    } else {
        ++result.failed;
        result.errors.push_back(fontError);
    }
    for (const auto& e : result.errors) std::cerr << e << "\n";
    if (result.unreadable) return 2;
    std::cout << "validate: " << result.passed << " passed, " << result.failed << " failed\n";
    return result.failed == 0 ? 0 : 1;
}

// The schema takes precedence when both flags are given. The plain text lists a type with its
// base, then its fields and operations, from the same description the JSON form prints.
int PrintTypes(bool asJson, bool asSchema, const std::string& contentRoot) {
    UseGameTypes();
    if (asSchema) {
        std::cout << ContentSchema(Registry(), contentRoot).dump(1) << "\n";
        return 0;
    }
    const json d = Registry().Describe();
    if (asJson) {
        std::cout << d.dump() << "\n";
        return 0;
    }
    for (const auto& t : d["types"]) {
        std::cout << t["name"].get<std::string>();
        if (!t["base"].is_null()) std::cout << " : " << t["base"].get<std::string>();
        std::cout << "\n";
        for (const auto& f : t["fields"])
            std::cout << "  " << f["name"].get<std::string>() << " " << f["type"].get<std::string>() << "\n";
        for (const auto& op : t["operations"])
            std::cout << "  " << op["name"].get<std::string>() << "("
                      << (op["arg"].is_null() ? "" : op["arg"].get<std::string>()) << ")\n";
    }
    return 0;
}

// Prints to standard output only when the record could be read; a missing file and an unreadable
// one both return 1, with different messages.
int SaveShow(const std::string& dataDir) {
    Engine::Options eo;
    eo.dataFolder = ResolveDataFolder(dataDir);
    Engine engine(eo);
    // What the next start would load: a save a kill interrupted counts.
    SaveLoadData::RecoverInterruptedSave(engine);
    if (!SaveLoadData::FileCheck(engine)) {
        std::cerr << "No File Found: " << SaveLoadData::FilePath(engine) << "\n";
        return 1;
    }
    std::string reason;
    auto data = SaveLoadData::LoadData(engine, &reason);
    if (!data) {
        std::cerr << "The save file " << SaveLoadData::FilePath(engine) << " could not be read: " << reason << "\n";
        return 1;
    }
    std::cout << GameDataToJson(*data).dump(2) << "\n";
    return 0;
}

int SaveReset(const std::string& dataDir) {
    Engine::Options eo;
    eo.dataFolder = ResolveDataFolder(dataDir);
    eo.echoLog = true;
    Engine engine(eo);
    // A save a kill interrupted would otherwise come back at the next start.
    SaveLoadData::RecoverInterruptedSave(engine);
    // Read before the removal, since afterwards the file would be gone. Without a save the command
    // still runs RemoveData and returns 0, just without the message.
    const bool had = SaveLoadData::FileCheck(engine);
    SaveLoadData::RemoveData(engine);
    if (had) std::cout << "Removed " << SaveLoadData::FilePath(engine) << " and cleared the preferences\n";
    return 0;
}

}  // namespace kh
