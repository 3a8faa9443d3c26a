/*
 * Exposes the renderer and its mesh to reflection and looks up blend shape names by index.
 */
#include "platform/engine/skinned_mesh.h"

namespace engine {

CARSIM_REGISTER(SkinnedMeshRenderer)

void Mesh::declare(StructBuilder<Mesh>& s) { s.field("name", &Mesh::name).field("blendShapes", &Mesh::blendShapes); }

const std::string& Mesh::GetBlendShapeName(int index) const {
    // Static, so the reference returned for a bad index outlives the call.
    static const std::string none;
    return index >= 0 && index < blendShapeCount() ? blendShapes[static_cast<size_t>(index)] : none;
}

void SkinnedMeshRenderer::declare(Class<SkinnedMeshRenderer>& c) {
    c.field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
}

}  // namespace engine
