/*
 * Implements the widgets' value rules and connects their events to operations of other components.
 * A slider whose value changes and a button that is clicked both run their bindings, each of which
 * is resolved by target, component name and operation name, has its stored argument converted, and
 * is then called under a guard. Validation goes through the same resolver, so it reports a broken
 * binding with the same reason that running it would log. JSON arguments are first turned into a
 * DataScalar and then share the one conversion.
 */
#include "platform/engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/guarded.h"

namespace engine {

CARSIM_REGISTER(Text)
CARSIM_REGISTER(Image)
CARSIM_REGISTER(Slider)
CARSIM_REGISTER(Button)

void Text::declare(Class<Text>& c) {
    c.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("fontStyle", &Text::fontStyle);
}

void Text::validate(std::vector<std::string>& problems) const {
    if (fontSize < 1 || fontSize > 400) problems.push_back("fontSize: outside 1..400 pixels");
}

void Image::declare(Class<Image>& c) {
    c.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount_);
}

// NaN and both infinities become 0 instead of being clamped, so positive infinity empties the
// image and does not fill it.
void Image::setFillAmount(float f) { fillAmount_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

// The declared field is the member itself, which does not go through the clamp in setFillAmount,
// so the range is checked here too.
void Image::validate(std::vector<std::string>& problems) const {
    if (fillAmount_ < 0.0f || fillAmount_ > 1.0f) problems.emplace_back("fillAmount: outside 0..1");
}

namespace {

// Runs the operations bound to a widget's event, in order; one that cannot be
// resolved is logged and skipped, one that throws is logged.
void runBindings(Behaviour& widget, const std::vector<ButtonBinding>& bindings) {
    for (const auto& b : bindings) {
        ResolvedCall call;
        std::string why;
        // Each binding is resolved just before its own call, so it sees what the earlier ones have
        // changed.
        if (!resolveBinding(b, widget.gameObject()->scene(), call, why)) {
            widget.engine().log().error(widget.classInfo().name + " '" + widget.gameObject()->path() + "': " + why);
            continue;
        }
        guarded(*call.component, call.op->name, [&] { call.op->call(*call.component, call.arg); });
    }
}

void validateBindings(const Behaviour& widget, const char* field, const std::vector<ButtonBinding>& bindings,
                      std::vector<std::string>& problems) {
    // A widget without an object has no scene, and its bindings are then checked as far as that
    // allows.
    const Scene* scene = widget.gameObject() ? widget.gameObject()->scene() : nullptr;
    for (size_t i = 0; i < bindings.size(); ++i) {
        ResolvedCall call;
        std::string why;
        // Object arguments can only be checked inside a scene.
        if (!resolveBinding(bindings[i], scene, call, why) &&
            !(scene == nullptr && why.find("no object at path") != std::string::npos))
        {
            // Built by appending: g++ 12 warns falsely (-Wrestrict) on "[" + std::to_string(i).
            std::string problem = field;
            problem += '[';
            problem += std::to_string(i);
            problem += "]: ";
            // The first bad binding of a button could read "onClick[0]: no target object".
            problems.push_back(problem + why);
        }
    }
}

}  // namespace

void Slider::declare(Class<Slider>& c) {
    c.field("minValue", &Slider::min_)
        .field("maxValue", &Slider::max_)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("fillRect", &Slider::fillRect);
}

// A non-finite value is ignored and the old one stays. Rounding comes before clamping, so the ends
// of the range have the last word: with whole numbers and a range of 0 to 2.5, 2.7 rounds to 3 and
// ends as 2.5.
void Slider::setValue(float v) {
    if (!std::isfinite(v)) return;
    if (wholeNumbers) v = std::round(v);
    float before = value_;
    // The bounds are put in order first, because std::clamp requires the lower one not to exceed
    // the upper and the range may be reversed.
    value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    // The new value is already stored when the bindings run, so one that sets the same value again
    // causes no further run. The object is required because runBindings takes the scene from it.
    if (value_ != before && !onValueChanged.empty() && gameObject()) runBindings(*this, onValueChanged);
}

// Sets the old value again to fit it to the new range: 8 in a range cut to 0 to 5 becomes 5 and
// runs the change bindings, while a value that still fits runs none.
void Slider::setRange(float lo, float hi) {
    min_ = lo;
    max_ = hi;
    setValue(value_);
}

void Slider::validate(std::vector<std::string>& problems) const {
    // The value is checked only against an ordered range, since every value would fall outside a
    // reversed one.
    if (min_ > max_) problems.emplace_back("minValue: greater than maxValue");
    else if (value_ < min_ || value_ > max_) problems.emplace_back("value: outside minValue..maxValue");
    validateBindings(*this, "onValueChanged", onValueChanged, problems);
}

void ButtonBinding::declare(StructBuilder<ButtonBinding>& s) {
    s.field("target", &ButtonBinding::target)
        .field("component", &ButtonBinding::component)
        .field("op", &ButtonBinding::op)
        .field("arg", &ButtonBinding::arg);
}

void ColorBlock::declare(StructBuilder<ColorBlock>& s) {
    s.field("normalColor", &ColorBlock::normalColor).field("disabledColor", &ColorBlock::disabledColor);
}

// Click is declared as an operation as well, so a binding can name it and one widget can click
// another.
void Button::declare(Class<Button>& c) {
    c.field("interactable", &Button::interactable)
        .field("colors", &Button::colors)
        .field("onClick", &Button::onClick)
        .field("shortcut", &Button::shortcut)
        .op("Click", &Button::Click);
}

bool toOpArg(const OpInfo& op, const DataScalar& v, const Scene* scene, OpArg& out, std::string& why) {
    if (op.params.size() > 1) {
        why = "operation " + op.name + " takes " + std::to_string(op.params.size()) + " arguments; a button passes one";
        return false;
    }
    // Only null is accepted for an operation without parameters; a leftover argument is refused,
    // not dropped.
    if (op.params.empty()) {
        out = std::monostate{};
        if (v.isNull()) return true;
        why = "operation " + op.name + " takes no argument: no argument expected";
        return false;
    }
    return toOpParam(op, 0, v, scene, out, why);
}

// Does the conversion that the other overloads lead to. It writes the result only on success; a
// failure fills in the reason and leaves the output as it was.
bool toOpParam(const OpInfo& op, size_t index, const DataScalar& v, const Scene* scene, OpArg& out, std::string& why) {
    // An index past the last parameter gets a default OpParam instead of a read beyond the vector.
    const OpParam p = index < op.params.size() ? op.params[index] : OpParam{};
    auto fail = [&](const std::string& w) {
        // The position is named only when there are several parameters, and counts from 1, so
        // index 1 reads "as argument 2".
        std::string which = op.params.size() > 1 ? " as argument " + std::to_string(index + 1) : "";
        why = "operation " + op.name + " takes " + std::string(argKindName(p.kind)) + which + ": " + w;
        return false;
    };
    switch (p.kind) {
    case ArgKind::None:
        if (!v.isNull()) return fail("no argument expected");
        out = std::monostate{};
        return true;
    case ArgKind::Bool:
        if (!v.isBool()) return fail("expected true or false");
        out = v.b;
        return true;
    case ArgKind::Int:
        // The range is checked before the cast to int, so 3000000000 is refused and not wrapped.
        if (!v.isInt() || v.i < std::numeric_limits<int>::min() || v.i > std::numeric_limits<int>::max())
            return fail("expected an integer");
        out = static_cast<int>(v.i);
        return true;
    case ArgKind::Float:
        if (!v.isNumber()) return fail("expected a number");
        out = static_cast<float>(v.number());
        return true;
    case ArgKind::String:
        if (!v.isString()) return fail("expected a string");
        out = v.s;
        return true;
    case ArgKind::Enum: {
        // Stays -1 when the value is neither a name nor an integer, which the range check below
        // refuses. With the names Normal and Bold, the integer 1 is accepted and 2 is not.
        int64_t x = -1;
        if (v.isString() && p.enumInfo) x = p.enumInfo->valueOf(v.s);
        else if (v.isInt()) x = v.i;
        if (x < 0 || !p.enumInfo || x >= static_cast<int64_t>(p.enumInfo->names.size()))
            return fail("expected a value of " + (p.enumInfo ? p.enumInfo->name : std::string("the enum")));
        out = static_cast<int>(x);
        return true;
    }
    case ArgKind::Object: {
        if (v.isNull()) {
            // Null is a valid object argument; the cast stores it as a null GameObject pointer,
            // distinct from no argument.
            out = static_cast<GameObject*>(nullptr);
            return true;
        }
        if (!v.isString()) return fail("expected an object path");
        GameObject* go = scene ? scene->find(v.s) : nullptr;
        // validateBindings looks for the words "no object at path" to excuse this failure outside
        // a scene, so the two texts must change together.
        if (!go) return fail("no object at path '" + shownText(v.s) + "'");
        out = go;
        return true;
    }
    }
    return fail("unsupported");
}

bool toOpParam(const OpInfo& op, size_t index, const Json& v, const Scene* scene, OpArg& out, std::string& why) {
    DataScalar x;
    if (v.is_boolean()) {
        x.kind = DataView::Kind::Bool;
        x.b = v.get<bool>();
    } else if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX)) {
        x.kind = DataView::Kind::Int;
        x.i = v.get<int64_t>();
    } else if (v.is_number()) {
        // Integers too large for int64_t also arrive here and go on as doubles.
        x.kind = DataView::Kind::Number;
        x.d = v.get<double>();
    } else if (v.is_string()) {
        x.kind = DataView::Kind::String;
        x.s = v.get<std::string>();
    } else if (!v.is_null()) {
        const ArgKind kind = index < op.params.size() ? op.params[index].kind : ArgKind::None;
        why = "operation " + op.name + " takes " + std::string(argKindName(kind)) + ": expected a single value";
        return false;
    }
    return toOpParam(op, index, x, scene, out, why);
}

bool resolveBinding(const ButtonBinding& b, const Scene* scene, ResolvedCall& out, std::string& why) {
    GameObject* target = b.target.get();
    if (!target) {
        why = "no target object";
        return false;
    }
    const ClassInfo* cls = ClassRegistry::get().find(b.component);
    if (!cls) {
        why = "unknown component '" + b.component + "'";
        return false;
    }
    Component* c = target->getComponent(*cls);
    if (!c) {
        why = "object '" + target->path() + "' has no " + b.component;
        return false;
    }
    // Looked up in the class of the component that was found, which is also the one the call is
    // made on.
    const OpInfo* op = c->classInfo().op(b.op);
    if (!op) {
        why = "unknown operation '" + b.op + "' of " + b.component;
        return false;
    }
    if (!toOpArg(*op, b.arg, scene, out.arg, why)) return false;
    out.component = c;
    out.op = op;
    return true;
}

void Button::Click() {
    // Checked here as well as in UiInput, because a binding can reach Click without any pointer or
    // key.
    if (!isLive() || !interactable) return;
    runBindings(*this, onClick);
}

void Button::validate(std::vector<std::string>& problems) const {
    validateBindings(*this, "onClick", onClick, problems);
    if (!shortcut.empty() && !keyFromName(shortcut)) problems.push_back("shortcut: unknown key '" + shortcut + "'");
}

}  // namespace engine
