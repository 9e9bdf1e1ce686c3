// How finely a round primitive is drawn for the size it shows on screen.
#pragma once

namespace kh {

// Round shapes (spheres, capsules, cylinders) come in three meshes, from fine (0) to coarse (2).
// A shape whose bounding radius covers few pixels looks the same with far fewer vertices, and on a
// software renderer the vertices are most of a character's cost.
constexpr int kMeshDetailLevels = 3;

constexpr int MeshDetailFor(float radiusInPixels) {
    if (!(radiusInPixels < 32.0f)) return 0;  // large, close, or not a number: the fine mesh
    return radiusInPixels >= 10.0f ? 1 : 2;
}

}  // namespace kh
