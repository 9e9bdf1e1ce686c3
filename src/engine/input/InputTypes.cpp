// Registration of KeyCode (every key by the name scripts give it) and TouchPhase.
#include "engine/input/InputTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistrar.h"

namespace kh {

void InputTypes::Register(TypeRegistrar& r) {
    std::vector<std::pair<std::string, int>> keys;
    keys.emplace_back("None", static_cast<int>(KeyCode::None));  // KeyName gives no name for it
    for (int key = static_cast<int>(KeyCode::None) + 1; key < static_cast<int>(KeyCode::Count); ++key)
        keys.emplace_back(std::string(KeyName(static_cast<KeyCode>(key))), key);
    r.Enum<KeyCode>(std::move(keys));
    r.Enum<TouchPhase>({{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
}

}  // namespace kh
