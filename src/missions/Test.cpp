/*
 * Visits the skinned meshes on and below its object once at start and gathers their names and
 * blend shapes in a single string, so the whole list reaches the log as one entry.
 */
#include "missions/Test.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/skinned_mesh.h"

namespace carsim {

CARSIM_REGISTER(Test)

void Test::declare(engine::Class<Test>&) {}

void Test::Start() {
    engine().log().warning("hello");
    std::string text;
    for (const engine::SkinnedMeshRenderer* r : gameObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
        text += r->name() + "\n";
        for (int i = 0; i < r->sharedMesh.blendShapeCount(); ++i)
            text += "    " + r->sharedMesh.GetBlendShapeName(i) + "\n";
    }
    engine().log().warning(std::move(text));
}

}  // namespace carsim
