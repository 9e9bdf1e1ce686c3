// Vector, quaternion and matrix types for the engine and the scripts.
#pragma once
#define GLM_FORCE_XYZW_ONLY
#include <algorithm>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace kh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// The engine's float tolerance for "approximately equal".
inline bool Approximately(float a, float b) {
    float scale = std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.1920929e-7f * 8.0f);
    return std::abs(b - a) < scale;
}

inline Quat QuatFromEulerDegrees(const Vec3& euler) { return Quat(glm::radians(euler)); }
inline Vec3 EulerDegreesFromQuat(const Quat& q) { return glm::degrees(glm::eulerAngles(q)); }

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

}  // namespace kh
