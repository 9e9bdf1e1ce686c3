// The name a registered type goes by: its C++ name without the kh:: namespace, or the content name it declares.
#pragma once
#include <concepts>
#include <string_view>

namespace kh {

// T's C++ name as the compiler spells it, with a leading "kh::" removed ("kh::Fading" gives "Fading").
template <class T>
constexpr std::string_view CppTypeName() {
    // GCC: "... CppTypeName() [with T = kh::Fading; std::string_view = ...]"; Clang: "... [T = kh::Fading]".
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::string_view marker = "T = ";
    constexpr size_t start = signature.find(marker) + marker.size();
    constexpr size_t end = signature.find_first_of(";]", start);
    constexpr std::string_view name = signature.substr(start, end - start);
    constexpr std::string_view ours = "kh::";
    if constexpr (name.starts_with(ours)) return name.substr(ours.size());
    else return name;
}

// A type whose scene-data name is not its C++ name says so: `static constexpr std::string_view kContentName = "load";`.
template <class T>
concept HasContentName = requires {
    { T::kContentName } -> std::convertible_to<std::string_view>;
};

// The name scene data uses for T.
template <class T>
constexpr std::string_view ContentNameOf() {
    if constexpr (HasContentName<T>) return T::kContentName;
    else return CppTypeName<T>();
}

// A name scene data can write: letters, digits and underscores, not starting with a digit. Rules out
// names from other namespaces ("test::Probe"), unnamed namespaces and templates.
constexpr bool IsPlainTypeName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace kh
