// Content names.
#include "engine/scene/ContentCache.h"

namespace kh {

// Compares bytes with ASCII ranges, so the locale plays no part; '.', '/' and the bytes of
// non-ASCII UTF-8 text are refused.
bool IsValidContentName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

}  // namespace kh
