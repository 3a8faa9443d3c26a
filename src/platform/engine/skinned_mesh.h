// Skinned meshes: characters and the driver, whose faces and bodies are
// shaped by blend shapes. The headless runtime does not deform anything; it
// keeps what the game reads back: the renderer and its mesh's shape names.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"

namespace engine {

// The mesh a skinned renderer shares with its copies.
struct Mesh {
    static constexpr const char* kStructName = "Mesh";
    static void declare(StructBuilder<Mesh>& s);

    std::string name;
    std::vector<std::string> blendShapes;  // index = blend shape index

    int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
    // An index outside the mesh reads as an empty name.
    const std::string& GetBlendShapeName(int index) const;
};

class SkinnedMeshRenderer final : public Behaviour {
    CARSIM_COMPONENT(SkinnedMeshRenderer, Behaviour)

public:
    static void declare(Class<SkinnedMeshRenderer>& c);
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;

    Mesh sharedMesh;
};

}  // namespace engine
