// Scene objects described for people writing scenarios: `carsim inspect`
// and the scenario step `print PATH`.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/reflection.h"

namespace engine {
class GameObject;
}

namespace carsim::app {

// A value as a scenario writes it: strings quoted, floats in their shortest
// form, arrays and structs in brackets and braces.
std::string formatValue(const engine::Json& v);

// One line for the object (its path and state), then one for its transform,
// one per component and one per declared field and the component's
// operations, indented below. `live`: the object is in a running scene, so
// an object hidden by an inactive parent says so. With `children`, the
// object's descendants follow, depth first.
void describeObject(const engine::GameObject& go, bool live, bool children, std::vector<std::string>& out);

}  // namespace carsim::app
