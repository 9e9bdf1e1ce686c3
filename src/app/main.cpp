// kinhold: the game, and its content and save tools.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/Commands.h"
#ifdef KINHOLD_WINDOW
#include "engine/scene/Engine.h"
#include "platform/sdl/Window.h"
#endif

// Reads the command line and hands over to one command, whose result becomes the exit code.
// Options are bound straight to the fields of `run` or to locals, so nothing is valid until the
// parse is done; after it the content and data folders are settled, and subcommands are tested
// before any form of play. Plain play prefers a window where the build has one, and falls back to
// the headless demo when none opens. Requests that make sense only with a window, a screenshot or
// a benchmark, end in an error instead of that fallback.
int main(int argc, char** argv) {
    CLI::App app{"Kinhold: a family-life game. Without a command it plays the game."};
    app.set_version_flag("--version", "kinhold 0.1.0");

    // Its member defaults are the defaults of the options; capture_default_str copies some of them
    // into the help text.
    kh::RunOptions run;
    std::string contentRoot;
    app.add_flag("--headless", run.headless, "Run without a window; the engine log goes to standard output");
    app.add_option("--data-dir", run.dataDir, "Folder for the save file and preferences (default: XDG data folder)");
    app.add_option("--scene", run.scene, "Scene to start in")->capture_default_str();
    // Negative numbers are refused, so the -1 that means "until the game quits" can come only from
    // the default.
    app.add_option("--frames", run.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", run.seed, "Seed of the random source")->capture_default_str();
    app.add_option("--input", run.inputScripts,
                   "Play the timed input actions of JSON scripts, one after another (docs/input-scripts.md)")
        ->check(CLI::ExistingFile);
    app.add_flag("--mobile", run.mobile,
                 "Play as on a phone: touches and mouse drags act as fingers, and a drag on the right of the screen "
                 "turns the camera");
    app.add_flag("--nav-debug", run.navDebug, "Draw the navigation mesh and every agent's route as lines");
    app.add_option("--content", contentRoot, "Content folder (default: the shipped content)");
    app.add_option("--screenshot", run.screenshot,
                   "Window: draw frame N (--frames, default 5) into this PNG file, then quit");

    // Kept as text because one option fills two fields. The check parses into throwaway variables
    // only to accept or refuse it; an empty string tells CLI11 that the value is fine.
    std::string windowSize;
    app.add_option("--window-size", windowSize,
                   "The window's size as WxH (default 1280x720); a headless run lays its UI out for it. A portrait "
                   "window shows the game in a landscape band")
        ->check([](const std::string& text) {
            int w = 0, h = 0;
            return kh::ParseWindowSize(text, w, h) ? std::string() : "expected WxH, such as 1920x1080, each 1 to 16384";
        });

    // 0 stands for "not given"; the check below refuses 0 and negative values, so the two cases
    // cannot be confused.
    int benchmarkFrames = 0;
    app.add_option("--benchmark-frames", benchmarkFrames,
                   "Window: play N frames unpaced in fixed 1/60 s steps, print frames a second, then quit")
        ->check(CLI::PositiveNumber);

    auto* validate = app.add_subcommand("validate", "Load every content file through the registry");
    std::string validateDir;
    validate->add_option("DIR", validateDir, "Content folder laid out like content/");

    auto* nav = app.add_subcommand("nav", "Navigation meshes");
    auto* bake = nav->add_subcommand("bake", "Bake the mesh of a place into content/navmesh/");
    std::vector<std::string> bakeScenes;
    bake->add_option("SCENES", bakeScenes, "The place's scenes: the one loaded first, then the ones it adds")
        ->required();
    // A bare "nav" is refused by the parser, so the code after parsing needs to test only `bake`.
    // The same holds for "save" with its show and reset.
    nav->require_subcommand(1);

    auto* types = app.add_subcommand("types", "Print the script and record types scenes can use");
    bool typesJson = false, typesSchema = false;
    types->add_flag("--json", typesJson, "As JSON");
    types->add_flag("--schema", typesSchema,
                    "A JSON Schema of the content files (layer and prefab names from --content)");

    auto* save = app.add_subcommand("save", "Show or reset the saved record");
    save->require_subcommand(1);
    // Shared by show and reset, which is harmless because one run carries out just one of them.
    std::string saveDir;
    auto* show = save->add_subcommand("show", "Print the saved record as JSON");
    show->add_option("--data-dir", saveDir, "Data folder");
    auto* reset = save->add_subcommand("reset", "Delete the save file and clear the preferences");
    reset->add_option("--data-dir", saveDir, "Data folder");

    // The macro returns from main itself on a parse error, and also after --help and --version.
    CLI11_PARSE(app, argc, argv);

    // The result can be ignored: the option's check has already accepted this text with the same
    // function.
    if (!windowSize.empty()) kh::ParseWindowSize(windowSize, run.windowWidth, run.windowHeight);
    run.contentRoot = contentRoot.empty() ? kh::DefaultContentRoot() : contentRoot;
    // Lets --data-dir be given before the subcommand as well; the one given after "show" or
    // "reset" wins.
    if (saveDir.empty()) saveDir = run.dataDir;
    // A parsed subcommand converts to true. DIR takes precedence over --content, and both fall
    // back to the default content root.
    if (*validate) return kh::ValidateContent(validateDir.empty() ? run.contentRoot : validateDir);
    if (*bake) return kh::BakeNavMesh(run.contentRoot, bakeScenes);
    if (*types) return kh::PrintTypes(typesJson, typesSchema, run.contentRoot);
    if (*show) return kh::SaveShow(saveDir);
    if (*reset) return kh::SaveReset(saveDir);
    // Refused before anything starts, since both combinations would otherwise drop or distort the
    // measurement.
    if (benchmarkFrames > 0 && (run.headless || !run.screenshot.empty())) {
        std::cerr << "kinhold: --benchmark-frames measures the window; it goes with neither --headless nor "
                     "--screenshot\n";
        return 2;
    }
    // Tested before the window block, so --headless opens no window even in a build that has one.
    if (run.headless) return kh::RunGame(run);
#ifdef KINHOLD_WINDOW
    std::string whyNot;
    const kh::WindowOptions window{run.screenshot, run.frames, benchmarkFrames, run.windowWidth, run.windowHeight};
    // Passes engine creation on as a function, so the window code can supply its own `prepare`
    // step, which StartEngine runs before the scene loads. Capturing `run` by reference works
    // because it lives until main ends.
    const auto start = [&run](const std::function<void(kh::Engine&)>& prepare, int& rc) {
        return kh::StartEngine(run, rc, prepare);
    };
    // kNoWindow is the one answer that lets the program go on to the fallback; any other value,
    // success or failure, is the final exit code.
    if (const int rc = kh::RunWindow(window, start, whyNot); rc != kh::kNoWindow) return rc;
    // The headless demo draws no picture, so falling back would exit without the file that was
    // asked for.
    if (!run.screenshot.empty()) {
        std::cerr << "kinhold: no window for the screenshot: " << whyNot << "\n";
        return 1;
    }
    if (benchmarkFrames > 0) {
        std::cerr << "kinhold: no window to measure: " << whyNot << "\n";
        return 1;
    }
    // Flushed with std::endl so the reason is visible before the demo begins.
    std::cout << "kinhold: cannot open a window (" << whyNot << "); playing the headless demo of the first level"
              << std::endl;
#else
    if (!run.screenshot.empty()) {
        std::cerr << "kinhold: this build has no window for the screenshot\n";
        return 1;
    }
    if (benchmarkFrames > 0) {
        std::cerr << "kinhold: this build has no window to measure\n";
        return 1;
    }
    std::cout << "kinhold: this build has no window; playing the headless demo of the first level" << std::endl;
#endif
    return kh::RunHeadlessDemo(run);
}
