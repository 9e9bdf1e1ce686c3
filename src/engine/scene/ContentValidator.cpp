// The content folder check.
#include "engine/scene/ContentValidator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/ContentFile.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/ContentCache.h"
#include "engine/scene/Engine.h"
#include "engine/scene/LayerNames.h"
#include "engine/scene/SceneLoader.h"

namespace kh {

namespace fs = std::filesystem;

// Checks the JSON files under a content folder and counts how many passed and failed. The Add
// calls only fill two tables, the asset rules and the checks per folder, so they have to come
// before Run, which reads them. Run lists and sorts the files, then sends each to a check chosen
// by its top folder. Scenes and prefabs are built in a private engine while an observer compares
// their fields with the asset rules. Level files wait until the end, when it is known which of
// them were loaded.
void ContentValidator::AddAssetField(std::string type, std::string field, std::string folder, std::string extension) {
    rules_.push_back({std::move(type), std::move(field), std::move(folder), std::move(extension), false});
}

// Goes into the same table as the fields. The last value, true, makes Run compare the member with
// the name of a called operation instead of a field name.
void ContentValidator::AddAssetOperation(std::string type, std::string operation, std::string folder,
                                         std::string extension) {
    rules_.push_back({std::move(type), std::move(operation), std::move(folder), std::move(extension), true});
}

void ContentValidator::AddEngineAssets() {
    AddAssetField("Image", "sprite", "sprites", ".png");
    AddAssetField("PrimitiveMesh", "texture", "textures", ".png");
    AddAssetField("AudioSource", "clip", "sounds", ".wav");
    AddAssetOperation("AudioSource", "PlayOneShot", "sounds", ".wav");
    AddAssetField("Animator", "controller", "animators", ".json");
    AddAssetOperation("Animator", "SetController", "animators", ".json");
    AddAssetField("PlayableDirector", "timeline", "timelines", ".json");
}

// Run takes the first check whose folder matches, so a second one for the same folder is not
// reached. Files in scenes, prefabs and levels go to branches of their own before this table is
// asked.
void ContentValidator::AddFileCheck(std::string folder, FileCheck check) {
    fileChecks_.emplace_back(std::move(folder), std::move(check));
}

namespace {

// Walks from the type up through its bases, so a rule for a base type covers derived types too. A
// null type gives false.
bool IsA(const TypeInfo* type, const std::string& name) {
    for (const TypeInfo* t = type; t; t = t->base)
        if (t->name == name) return true;
    return false;
}

// Calls `fn(entry)` for every event list entry with a string argument anywhere in `j`; the
// loader has already checked their shape.
void ForEachStringCall(const nlohmann::json& j, const std::function<void(const nlohmann::json&)>& fn) {
    if (j.is_array()) {
        for (const auto& x : j) ForEachStringCall(x, fn);
    } else if (j.is_object()) {
        if (j.contains("target") && j.contains("call") && j.contains("arg") && j["target"].is_string() &&
            j["call"].is_string() && j["arg"].is_string())
            fn(j);
        // Goes on into an entry just reported as well, so a call nested deeper inside it is still
        // found.
        for (const auto& [_, v] : j.items()) ForEachStringCall(v, fn);
    }
}

}  // namespace

ContentValidator::Result ContentValidator::Run(const std::string& root) const {
    Result result;
    std::error_code ec;
    std::vector<fs::path> files;
    // A ".json" that is not a regular file (a device, a FIFO, a folder) is listed too, to be
    // reported rather than read.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) || it->path().extension() == ".json") files.push_back(it->path());
    }
    // A walk that cannot start or breaks off ends the run before any file is checked: with half a
    // list, a level could look unused only because its scene was not seen.
    if (ec) {
        result.unreadable = true;
        ++result.failed;
        result.errors.push_back("cannot read '" + CutForLog(root) + "': " + ec.message());
        return result;
    }
    // Directory order is up to the file system; sorting gives the errors a stable order.
    std::sort(files.begin(), files.end());

    Engine::Options eo;
    eo.contentRoot = root;
    Engine engine(eo);

    // An asset name must be a plain name of a file that is there.
    auto checkAsset = [&](const AssetRule& rule, std::string name, const std::string& where,
                          std::vector<std::string>& errors) {
        if (name.empty()) return;
        const size_t ext = rule.extension.size();
        // The extension may be written or left out: "hero.png" becomes "hero". A bare ".png" is
        // not longer than the extension, so it stays whole and fails the name test because of its
        // dot.
        if (name.size() > ext && name.compare(name.size() - ext, ext, rule.extension) == 0)
            name.resize(name.size() - ext);
        const std::string file = root + "/" + rule.folder + "/" + name + rule.extension;
        // Tested before the disk is asked, so a name like "../x" is reported without a look-up
        // outside the folder.
        if (!IsValidContentName(name))
            errors.push_back(where + ": '" + CutForLog(name) + "' is not a name of a file in " + rule.folder + "/");
        else if (!fs::is_regular_file(file, ec))
            errors.push_back(where + ": no " + rule.folder + " file '" + name + "' (" + file + ")");
    };
    std::vector<std::string> assetErrors;
    SceneLoadObserver observer;
    observer.onField = [&](const FieldUse& use) {
        const std::string where = use.file + ": object '" + CutForLog(use.objectPath) + "': " + use.type.name + "." +
                                  use.field;
        for (const AssetRule& rule : rules_) {
            if (rule.operation || rule.member != use.field || !IsA(&use.type, rule.type)) continue;
            if (use.value.is_string()) checkAsset(rule, use.value.get<std::string>(), where, assetErrors);
            // For a list the index is added to the place, so a bad second name is reported at
            // field[1].
            if (use.value.is_array())
                for (size_t i = 0; i < use.value.size(); ++i)
                    if (use.value[i].is_string())
                        checkAsset(rule, use.value[i].get<std::string>(), where + "[" + std::to_string(i) + "]",
                                   assetErrors);
        }
        ForEachStringCall(use.value, [&](const nlohmann::json& entry) {
            const std::string call = entry["call"].get<std::string>();
            for (const AssetRule& rule : rules_) {
                // The operation name alone is not enough, since an unrelated type may have one of
                // the same name. The target is resolved too, and the type that owns the operation
                // must be the rule's type or derive from it.
                if (!rule.operation || rule.member != call) continue;
                EngineObject* target = nullptr;
                try {
                    target = use.resolve(entry["target"].get<std::string>());
                } catch (const FieldError&) {
                    continue;  // the load reported it already
                }
                const TypeInfo* type = target ? target->reflectedType() : nullptr;
                const OpInfo* op = type ? type->FindOpFor(call, true) : nullptr;
                if (!op || !IsA(op->owner, rule.type)) continue;
                checkAsset(rule, entry["arg"].get<std::string>(), where + " (" + call + ")", assetErrors);
            }
        });
    };

    auto report = [&](bool ok, const std::string& error) {
        if (ok) {
            ++result.passed;
        } else {
            ++result.failed;
            result.errors.push_back(error);
        }
    };
    std::set<std::string> levelsBuilt;
    std::vector<std::string> levelFiles;
    for (const auto& f : files) {
        const fs::path rel = fs::relative(f, root, ec);
        // The first part of the relative path: "scenes" for scenes/town/a.json, and the file name
        // itself for a file directly in the root.
        const std::string folder = rel.begin() != rel.end() ? rel.begin()->string() : std::string();
        // Other regular files are in the list but count as neither passed nor failed.
        if (f.extension() != ".json") continue;
        std::string error;
        if (std::error_code typeError; !fs::is_regular_file(f, typeError)) {
            std::string text;
            std::string why = "not a regular file";
            ReadContentText(f.string(), 0, text, why);
            report(false, f.string() + ": " + why);
            continue;
        }
        if (rel == "layers.json") {
            LayerNames names;
            report(names.LoadFile(f.string(), error), error);
        } else if (folder == "scenes" || folder == "prefabs") {
            // The observer serves all scene and prefab files, so its results are emptied first;
            // otherwise a file would be blamed for the names in the one before it.
            assetErrors.clear();
            observer.levelFiles.clear();
            const bool built = ValidateSceneFile(engine, f.string(), error, &observer);
            // Noted even when the build failed, so a broken scene does not also get the levels it
            // reached reported as unused. The normal form lets two spellings of one path compare
            // equal.
            for (const auto& l : observer.levelFiles) levelsBuilt.insert(fs::path(l).lexically_normal().string());
            if (!built) {
                report(false, error);
            } else if (!assetErrors.empty()) {
                // One file is one failure however many of its asset names are wrong, so there can
                // be more errors than failed files.
                ++result.failed;
                for (const auto& e : assetErrors) result.errors.push_back(e);
            } else {
                report(true, "");
            }
        } else if (folder == "levels") {
            levelFiles.push_back(f.string());  // checked by the places that load them, below
        } else {
            auto check = std::find_if(fileChecks_.begin(), fileChecks_.end(),
                                      [&](const auto& c) { return c.first == folder; });
            if (check != fileChecks_.end()) {
                report(check->second(f.string(), error), error);
            } else {
                std::ifstream in(f);
                try {
                    const nlohmann::json parsed = nlohmann::json::parse(in);
                    (void)parsed;
                    report(true, "");
                } catch (const nlohmann::json::exception& e) {
                    report(false, f.string() + ": " + e.what());
                }
            }
        }
    }
    // Needs a loop of its own because "levels" sorts before "prefabs" and "scenes": when the level
    // files came up above, the files that load them had not been built.
    for (const auto& l : levelFiles) {
        const fs::path rel = fs::relative(l, root, ec);
        // levels/cave/1.json has three parts and goes on to the next test; levels/1.json has two
        // and is refused.
        if (std::distance(rel.begin(), rel.end()) != 3)
            report(false, l + ": a level file belongs in levels/<place folder>/");
        else if (!levelsBuilt.count(fs::path(l).lexically_normal().string()))
            report(false, l + ": no scene loads this level (no place's \"levels\" names the folder '" +
                              std::next(rel.begin())->string() + "')");
        else report(true, "");
    }
    return result;
}

}  // namespace kh
