// User-interface widgets: labels, images, sliders and buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/behaviour.h"

namespace engine {

class Scene;

// Where a text sits in its rect.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

class Text final : public Behaviour {
    CARSIM_COMPONENT(Text, Behaviour)

public:
    static void declare(Class<Text>& c);
    Text() = default;
    Text(const Text&) = default;
    // May carry the rich-text tags <b>, <size=N> and <color=#RRGGBB>.
    std::string text;
    Color color = Color::white();
    int fontSize = 24;  // reference pixels; the canvas scales it with the screen
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Normal;
    void validate(std::vector<std::string>& problems) const override;
};

class Image final : public Behaviour {
    CARSIM_COMPONENT(Image, Behaviour)

public:
    static void declare(Class<Image>& c);
    Image() = default;
    Image(const Image&) = default;
    Sprite* sprite = nullptr;
    Color color = Color::white();

    float fillAmount() const { return fillAmount_; }
    // The widget keeps its fill within 0..1.
    void setFillAmount(float f);
    void validate(std::vector<std::string>& problems) const override;

private:
    float fillAmount_ = 1.0f;
};

// One bound operation of a button or a slider: `op` of the component
// `component` on `target`, with an optional argument.
struct ButtonBinding {
    static constexpr const char* kStructName = "ButtonBinding";
    static void declare(StructBuilder<ButtonBinding>& s);
    Ref<GameObject> target;
    std::string component;
    std::string op;
    DataScalar arg;
};

class Slider final : public Behaviour {
    CARSIM_COMPONENT(Slider, Behaviour)

public:
    static void declare(Class<Slider>& c);
    Slider() = default;
    Slider(const Slider&) = default;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    // Clamped to the range (and rounded when the slider takes whole numbers).
    // A change runs the onValueChanged operations, whoever makes it, as the
    // player dragging the handle does.
    void setValue(float v);
    void setRange(float lo, float hi);
    bool wholeNumbers = false;
    std::vector<ButtonBinding> onValueChanged;
    // The child that shows the filled part: the layout stretches it from the
    // slider's left edge to the value. Without one the slider draws its own bar.
    Ref<GameObject> fillRect;

    void validate(std::vector<std::string>& problems) const override;

private:
    float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
};

// The tints a button gives its parts by state: what is drawn on it shows
// the normal colour while it can be pressed, the disabled one while not.
struct ColorBlock {
    static constexpr const char* kStructName = "ColorBlock";
    static void declare(StructBuilder<ColorBlock>& s);
    Color normalColor = Color::white();
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
};

class Button final : public Behaviour {
    CARSIM_COMPONENT(Button, Behaviour)

public:
    static void declare(Class<Button>& c);
    Button() = default;
    Button(const Button&) = default;

    bool interactable = true;
    ColorBlock colors;
    std::vector<ButtonBinding> onClick;
    // A key that clicks the button while it is on screen ("Escape" on the
    // pause button); empty for none.
    std::string shortcut;

    // Runs the bound operations, in order, as a tap would. Ignored while the
    // button is not live or not interactable.
    void Click();
    void validate(std::vector<std::string>& problems) const override;
};

// Resolves a binding to its component and operation, and converts the
// argument. False with a reason when it cannot be called.
struct ResolvedCall {
    Component* component = nullptr;
    const OpInfo* op = nullptr;
    OpArg arg;
};
bool resolveBinding(const ButtonBinding& b, const Scene* scene, ResolvedCall& out, std::string& why);
// Converts a value to the argument of an operation of at most one parameter
// (a button's or a slider's); object paths resolve in `scene`.
bool toOpArg(const OpInfo& op, const DataScalar& value, const Scene* scene, OpArg& out, std::string& why);
// The same for parameter `index` of an operation of any number of parameters.
bool toOpParam(const OpInfo& op, size_t index, const DataScalar& value, const Scene* scene, OpArg& out, std::string& why);
// The same for a JSON value (a scenario's argument); an array or object is refused.
bool toOpParam(const OpInfo& op, size_t index, const Json& value, const Scene* scene, OpArg& out, std::string& why);

}  // namespace engine

CARSIM_ENUM(engine::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
            "LowerLeft", "LowerCenter", "LowerRight")
CARSIM_ENUM(engine::FontStyle, "Normal", "Bold")
