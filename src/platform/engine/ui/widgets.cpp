#include "platform/engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"

namespace engine {

CARSIM_REGISTER(Text)
CARSIM_REGISTER(Image)
CARSIM_REGISTER(Slider)
CARSIM_REGISTER(Button)

void Text::declare(Class<Text>& c) { c.field("text", &Text::text).field("color", &Text::color); }

void Image::declare(Class<Image>& c) {
    c.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount_);
}

void Image::setFillAmount(float f) { fillAmount_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f; }

void Image::validate(std::vector<std::string>& problems) const {
    if (fillAmount_ < 0.0f || fillAmount_ > 1.0f) problems.emplace_back("fillAmount: outside 0..1");
}

void Slider::declare(Class<Slider>& c) {
    c.field("minValue", &Slider::min_)
        .field("maxValue", &Slider::max_)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers);
}

void Slider::setValue(float v) {
    if (!std::isfinite(v)) return;
    if (wholeNumbers) v = std::round(v);
    value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
}

void Slider::setRange(float lo, float hi) {
    min_ = lo;
    max_ = hi;
    setValue(value_);
}

void Slider::validate(std::vector<std::string>& problems) const {
    if (min_ > max_) problems.emplace_back("minValue: greater than maxValue");
    else if (value_ < min_ || value_ > max_) problems.emplace_back("value: outside minValue..maxValue");
}

void ButtonBinding::declare(StructBuilder<ButtonBinding>& s) {
    s.field("target", &ButtonBinding::target)
        .field("component", &ButtonBinding::component)
        .field("op", &ButtonBinding::op)
        .field("arg", &ButtonBinding::arg);
}

void Button::declare(Class<Button>& c) {
    c.field("interactable", &Button::interactable).field("onClick", &Button::onClick).op("Click", &Button::Click);
}

bool toOpArg(const OpInfo& op, const DataScalar& v, const Scene* scene, OpArg& out, std::string& why) {
    auto fail = [&](const std::string& w) {
        why = "operation " + op.name + " takes " + std::string(argKindName(op.arg)) + ": " + w;
        return false;
    };
    switch (op.arg) {
    case ArgKind::None:
        if (!v.isNull()) return fail("no argument expected");
        out = std::monostate{};
        return true;
    case ArgKind::Bool:
        if (!v.isBool()) return fail("expected true or false");
        out = v.b;
        return true;
    case ArgKind::Int:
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
        int64_t x = -1;
        if (v.isString() && op.enumInfo) x = op.enumInfo->valueOf(v.s);
        else if (v.isInt()) x = v.i;
        if (x < 0 || !op.enumInfo || x >= static_cast<int64_t>(op.enumInfo->names.size()))
            return fail("expected a value of " + (op.enumInfo ? op.enumInfo->name : std::string("the enum")));
        out = static_cast<int>(x);
        return true;
    }
    case ArgKind::Object: {
        if (v.isNull()) {
            out = static_cast<GameObject*>(nullptr);
            return true;
        }
        if (!v.isString()) return fail("expected an object path");
        GameObject* go = scene ? scene->find(v.s) : nullptr;
        if (!go) return fail("no object at path '" + shownText(v.s) + "'");
        out = go;
        return true;
    }
    }
    return fail("unsupported");
}

bool toOpArg(const OpInfo& op, const Json& v, const Scene* scene, OpArg& out, std::string& why) {
    DataScalar x;
    if (v.is_boolean()) {
        x.kind = DataView::Kind::Bool;
        x.b = v.get<bool>();
    } else if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX)) {
        x.kind = DataView::Kind::Int;
        x.i = v.get<int64_t>();
    } else if (v.is_number()) {
        x.kind = DataView::Kind::Number;
        x.d = v.get<double>();
    } else if (v.is_string()) {
        x.kind = DataView::Kind::String;
        x.s = v.get<std::string>();
    } else if (!v.is_null()) {
        why = "operation " + op.name + " takes " + std::string(argKindName(op.arg)) + ": expected a single value";
        return false;
    }
    return toOpArg(op, x, scene, out, why);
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
    if (!isLive() || !interactable) return;
    for (const auto& b : onClick) {
        ResolvedCall call;
        std::string why;
        if (!resolveBinding(b, gameObject()->scene(), call, why)) {
            engine().log().error("Button '" + gameObject()->path() + "': " + why);
            continue;
        }
        try {
            call.op->call(*call.component, call.arg);
        } catch (const std::exception& e) {
            logUncaught(*call.component, call.op->name, e.what());
        }
    }
}

void Button::validate(std::vector<std::string>& problems) const {
    const Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    for (size_t i = 0; i < onClick.size(); ++i) {
        ResolvedCall call;
        std::string why;
        // Object arguments can only be checked inside a scene.
        if (!resolveBinding(onClick[i], scene, call, why) &&
            !(scene == nullptr && why.find("no object at path") != std::string::npos))
            problems.push_back("onClick[" + std::to_string(i) + "]: " + why);
    }
}

}  // namespace engine
