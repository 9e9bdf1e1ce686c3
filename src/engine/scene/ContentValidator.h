// Checking a whole content folder the way `kinhold validate` does: the layer names, every scene,
// prefab and level file built through the registry, the asset names they use, and other JSON files.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kh {

class ContentValidator {
public:
    // Checks one file; false with `error` (starting with the path) when it is broken.
    using FileCheck = std::function<bool(const std::string& path, std::string& error)>;

    // A string field of `type` (or of a type derived from it) that names the file
    // <content>/<folder>/<name><extension>; "" names nothing. A list of strings names one file each.
    void AddAssetField(std::string type, std::string field, std::string folder, std::string extension);
    // The same for the string argument of an operation, wherever an event list calls it.
    void AddAssetOperation(std::string type, std::string operation, std::string folder, std::string extension);
    // The asset fields of the engine's own component types: sprites, sounds, animator
    // controllers, timelines.
    void AddEngineAssets();
    // Files under <content>/<folder>/ are checked by `check`; JSON files in folders without one
    // only have to parse.
    void AddFileCheck(std::string folder, FileCheck check);

    struct Result {
        int passed = 0;  // files
        int failed = 0;
        std::vector<std::string> errors;  // each naming the file, the object and the field
        bool unreadable = false;          // the folder itself could not be read
    };
    // Every check on the folder `root`, with an engine of its own.
    Result Run(const std::string& root) const;

private:
    struct AssetRule {
        std::string type, member, folder, extension;
        bool operation = false;
    };
    std::vector<AssetRule> rules_;
    std::vector<std::pair<std::string, FileCheck>> fileChecks_;
};

}  // namespace kh
