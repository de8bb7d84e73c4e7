// The canvas UI's component types and their template properties, and the readers of colours,
// offsets, sprites and styles.
#include "platform/ui/UiTemplates.h"

#include "platform/WebView.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Events.h"
#include "platform/ui/LabelFade.h"
#include "platform/ui/TextMetrics.h"

namespace platform::ui {
namespace {

using platform::detail::convert;

// Turns template values into settings on components. registerComponents ties each type's name to
// its properties, and a property's setter converts the value and hands it to the component. Plain
// values go through convert, names of constants through readEnum, and compound ones through the
// readers here, which build on one another: readColorBlock and readOverlayStyle call readColor,
// for instance, and list readers check the number of items before indexing. A value of the wrong
// shape makes these readers throw TemplateError before the component's setter is called.
float number(const TemplateValue& v, const char* what) {
    // Checked before converting so that the message can name the part at fault, as in "a colour
    // component must be a number".
    if (!v.isNumber()) throw TemplateError(std::string(what) + " must be a number");
    return convert<float>(v);
}

// The items of a list, or none when the value is no list (so a size check rejects both).
std::vector<TemplateValue> items(const TemplateValue& v) {
    return v.isList() ? v.list() : std::vector<TemplateValue>();
}

// The vertical and horizontal groups have the same setters, so one template gives both the same
// property names. A property added here appears on both. The grid is registered apart, since its
// Spacing is a Vec2 where this one is a single number.
template <class G>
void linear(ComponentTypeBuilder<G> b) {
    // Takes whatever readRectOffset accepts: one number for all sides or a list of four.
    b.property("Padding", [](G& c, const TemplateValue& v) { c.setPadding(readRectOffset(v)); });
    b.property("Spacing", [](G& c, const TemplateValue& v) { c.setSpacing(convert<float>(v)); });
    b.property("ChildAlignment", [](G& c, const TemplateValue& v) { c.setChildAlignment(readTextAnchor(v)); });
    b.property("ChildControlWidth", [](G& c, const TemplateValue& v) { c.setChildControlWidth(convert<bool>(v)); });
    b.property("ChildControlHeight", [](G& c, const TemplateValue& v) { c.setChildControlHeight(convert<bool>(v)); });
    b.property("ChildForceExpandWidth", [](G& c, const TemplateValue& v) { c.setChildForceExpandWidth(convert<bool>(v)); });
    b.property("ChildForceExpandHeight",
               [](G& c, const TemplateValue& v) { c.setChildForceExpandHeight(convert<bool>(v)); });
}

}  // namespace

// The value's kind picks the form: text goes to parseColor, a list is read as components. Text
// that parseColor cannot read throws at once with a message about text forms, without trying the
// list form.
Color readColor(const TemplateValue& v) {
    if (v.isText()) {
        if (auto c = parseColor(v.text())) return *c;
        throw TemplateError("expected a colour name, #rrggbb or #rrggbbaa");
    }
    // Null, a number or an object gives no items here, so it fails the size check just like a list
    // of two or five and reaches the last throw.
    if (const auto parts = items(v); parts.size() == 3 || parts.size() == 4) {
        Color c;
        c.r = number(parts[0], "a colour component");
        c.g = number(parts[1], "a colour component");
        c.b = number(parts[2], "a colour component");
        // Alpha may be left out and is then opaque: [1, 0.5, 0] gives r 1, g 0.5, b 0, a 1.
        c.a = parts.size() == 4 ? number(parts[3], "a colour component") : 1.f;
        return c;
    }
    throw TemplateError("expected a colour: a name, \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] from 0 to 1");
}

RectOffset readRectOffset(const TemplateValue& v) {
    // The single number has to be handled before items is called, which would return an empty list
    // for it and so reject it. A value of 8 gives 8 on all four sides.
    if (v.isNumber()) {
        const float n = convert<float>(v);
        return {n, n, n, n};
    }
    const auto sides = items(v);
    if (sides.size() != 4) throw TemplateError("expected [left, right, top, bottom] or one number");
    // The order is left, right, top, bottom, not clockwise from the top: [10, 10, 4, 2] gives 10
    // at both sides, 4 at the top and 2 at the bottom.
    return {number(sides[0], "padding"), number(sides[1], "padding"), number(sides[2], "padding"),
            number(sides[3], "padding")};
}

// Starts from a default ColorBlock, so states the object does not name get the default colours,
// not those some component already has. An unknown key throws, which keeps a misspelt state from
// being silently ignored. A new field needs its own branch here before templates can set it.
ColorBlock readColorBlock(const TemplateValue& v) {
    if (!v.isObject()) throw TemplateError("expected an object of state colours");
    ColorBlock b;
    for (const auto& [key, item] : v.members()) {
        if (key == "normal") b.normal = readColor(item);
        else if (key == "highlighted") b.highlighted = readColor(item);
        else if (key == "pressed") b.pressed = readColor(item);
        else if (key == "selected") b.selected = readColor(item);
        else if (key == "disabled") b.disabled = readColor(item);
        else if (key == "colorMultiplier") b.colorMultiplier = number(item, "colorMultiplier");
        else if (key == "fadeDuration") b.fadeDuration = number(item, "fadeDuration");
        else throw TemplateError("unknown state colour \"" + key + "\"");
    }
    return b;
}

// Layout groups, the grid and overlay styles all read alignment through this table, so they accept
// the same nine names. A new anchor has to be added here to be usable from templates.
TextAnchor readTextAnchor(const TemplateValue& v) {
    return readEnum<TextAnchor>(v, {{"UpperLeft", TextAnchor::UpperLeft},
                                    {"UpperCenter", TextAnchor::UpperCenter},
                                    {"UpperRight", TextAnchor::UpperRight},
                                    {"MiddleLeft", TextAnchor::MiddleLeft},
                                    {"MiddleCenter", TextAnchor::MiddleCenter},
                                    {"MiddleRight", TextAnchor::MiddleRight},
                                    {"LowerLeft", TextAnchor::LowerLeft},
                                    {"LowerCenter", TextAnchor::LowerCenter},
                                    {"LowerRight", TextAnchor::LowerRight}});
}

// Works like readColorBlock: settings left out keep the defaults of OverlayStyle and an unknown
// key throws. An object with just fontSize 20 and wordWrap true changes those two and leaves the
// rest. The style is returned by value, so an error halfway leaves no partly filled style with the
// caller.
OverlayStyle readOverlayStyle(const TemplateValue& v) {
    if (!v.isObject()) throw TemplateError("expected an object with the style's settings");
    OverlayStyle s;
    for (const auto& [key, item] : v.members()) {
        // Uses the padding reader, so a border of 6 means 6 on every side and a list sets the
        // sides one by one.
        if (key == "border") s.border = readRectOffset(item);
        else if (key == "fontSize") s.fontSize = convert<int>(item);
        else if (key == "fontStyle")
            s.fontStyle = readEnum<FontStyle>(item, {{"Normal", FontStyle::Normal},
                                                     {"Bold", FontStyle::Bold},
                                                     {"Italic", FontStyle::Italic},
                                                     {"BoldAndItalic", FontStyle::BoldAndItalic}});
        else if (key == "richText") s.richText = convert<bool>(item);
        else if (key == "alignment") s.alignment = readTextAnchor(item);
        else if (key == "textColor") s.textColor = readColor(item);
        else if (key == "wordWrap") s.wordWrap = convert<bool>(item);
        else throw TemplateError("unknown style setting \"" + key + "\"");
    }
    return s;
}

std::shared_ptr<Sprite> readSprite(const TemplateValue& v) {
    // Null is a valid value meaning no sprite, so a template can ask for an empty image. It
    // returns before the conversion to text and never reaches loadSprite.
    if (v.isNull()) return nullptr;
    return loadSprite(convert<std::string>(v));
}

// The strings are the names templates use, so renaming one breaks the templates that mention it.
// The setters keep no component of their own: the one to change is passed in on each call. Each
// block scopes its builder b and its short type aliases to one component. Sets of properties
// shared by several types, or kept with their component, come from helpers such as
// graphicProperties and selectableProperties.
void registerComponents() {
    LabelFade::Register();
    AspectRatioFitter::Register();
    WebView::Register();
    {
        auto b = registerComponent<Canvas>("Canvas");
        b.property("SortingOrder", [](Canvas& c, const TemplateValue& v) { c.setSortingOrder(convert<int>(v)); });
        b.property("OverrideSorting", [](Canvas& c, const TemplateValue& v) { c.setOverrideSorting(convert<bool>(v)); });
    }
    {
        auto b = registerComponent<CanvasScaler>("CanvasScaler");
        b.property("ScaleMode", [](CanvasScaler& c, const TemplateValue& v) {
            // The table lists the accepted names; a mode missing from it cannot be chosen from a
            // template even if the enum has it.
            c.setScaleMode(readEnum<CanvasScaler::ScaleMode>(
                v, {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                    {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}}));
        });
        b.property("ScaleFactor", [](CanvasScaler& c, const TemplateValue& v) { c.setScaleFactor(convert<float>(v)); });
        b.property("ReferenceResolution",
                   [](CanvasScaler& c, const TemplateValue& v) { c.setReferenceResolution(convert<Vec2>(v)); });
        b.property("MatchWidthOrHeight",
                   [](CanvasScaler& c, const TemplateValue& v) { c.setMatchWidthOrHeight(convert<float>(v)); });
        b.property("ReferencePixelsPerUnit",
                   [](CanvasScaler& c, const TemplateValue& v) { c.setReferencePixelsPerUnit(convert<float>(v)); });
    }
    registerComponent<Mask>("Mask").property(
        "ShowMaskGraphic", [](Mask& c, const TemplateValue& v) { c.setShowMaskGraphic(convert<bool>(v)); });
    {
        auto b = registerComponent<Image>("Image");
        // Image and RawImage both call this, so the properties common to graphics are the same on
        // either; what follows is particular to the type.
        graphicProperties(b);
        // Goes through readSprite, so null sets an empty pointer rather than being an error.
        b.property("Sprite", [](Image& c, const TemplateValue& v) { c.setSprite(readSprite(v)); });
        b.property("Type", [](Image& c, const TemplateValue& v) {
            c.setType(readEnum<Image::Type>(
                v, {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}, {"Filled", Image::Type::Filled}}));
        });
        b.property("PreserveAspect", [](Image& c, const TemplateValue& v) { c.setPreserveAspect(convert<bool>(v)); });
        b.property("FillAmount", [](Image& c, const TemplateValue& v) { c.setFillAmount(convert<float>(v)); });
        b.property("FillMethod", [](Image& c, const TemplateValue& v) {
            c.setFillMethod(readEnum<Image::FillMethod>(v, {{"Horizontal", Image::FillMethod::Horizontal},
                                                             {"Vertical", Image::FillMethod::Vertical},
                                                             {"Radial360", Image::FillMethod::Radial360}}));
        });
        b.property("FillOrigin", [](Image& c, const TemplateValue& v) { c.setFillOrigin(convert<int>(v)); });
        b.property("FillClockwise", [](Image& c, const TemplateValue& v) { c.setFillClockwise(convert<bool>(v)); });
    }
    {
        auto b = registerComponent<RawImage>("RawImage");
        graphicProperties(b);
        b.property("UvRect", [](RawImage& c, const TemplateValue& v) {
            const auto r = items(v);
            // Checked before indexing, which rejects both a wrong length and a value that is no
            // list. The last two numbers are a size, not a far corner: [0.5, 0, 0.5, 1] starts at
            // x 0.5 and is 0.5 wide, so it ends at 1.
            if (r.size() != 4) throw TemplateError("expected [x, y, width, height]");
            c.setUvRect({number(r[0], "x"), number(r[1], "y"), number(r[2], "width"), number(r[3], "height")});
        });
    }
    {
        auto b = registerComponent<Text>("Text");
        textProperties(b);
    }
    {
        auto b = registerComponent<Button>("Button");
        selectableProperties(b);
    }
    {
        auto b = registerComponent<Toggle>("Toggle");
        toggleProperties(b);
    }
    {
        auto b = registerComponent<ToggleGroup>("ToggleGroup");
        toggleGroupProperties(b);
    }
    {
        auto b = registerComponent<Slider>("Slider");
        // Button uses the same helper, so the slider takes the common selectable properties as
        // well as the ones below.
        selectableProperties(b);
        b.property("MinValue", [](Slider& c, const TemplateValue& v) { c.setMinValue(convert<float>(v)); });
        b.property("MaxValue", [](Slider& c, const TemplateValue& v) { c.setMaxValue(convert<float>(v)); });
        b.property("WholeNumbers", [](Slider& c, const TemplateValue& v) { c.setWholeNumbers(convert<bool>(v)); });
        // Uses the setter without notification, so a value that comes from a template is not
        // announced as a change of the slider.
        b.property("Value", [](Slider& c, const TemplateValue& v) { c.setValueWithoutNotify(convert<float>(v)); });
        b.property("Direction", [](Slider& c, const TemplateValue& v) {
            c.setDirection(readEnum<Slider::Direction>(v, {{"LeftToRight", Slider::Direction::LeftToRight},
                                                            {"RightToLeft", Slider::Direction::RightToLeft},
                                                            {"BottomToTop", Slider::Direction::BottomToTop},
                                                            {"TopToBottom", Slider::Direction::TopToBottom}}));
        });
        // The fill and the handle are given as nodes, taken from the value with node(), unlike the
        // numbers and names above.
        b.property("FillRect", [](Slider& c, const TemplateValue& v) { c.setFillRect(v.node()); });
        b.property("HandleRect", [](Slider& c, const TemplateValue& v) { c.setHandleRect(v.node()); });
    }
    {
        auto b = registerComponent<InputField>("InputField");
        inputFieldProperties(b);
    }
    {
        auto b = registerComponent<Dropdown>("Dropdown");
        dropdownProperties(b);
    }
    {
        auto b = registerComponent<ScrollView>("ScrollView");
        scrollViewProperties(b);
    }
    linear(registerComponent<VerticalLayoutGroup>("VerticalLayoutGroup"));
    linear(registerComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
    {
        using G = GridLayoutGroup;
        // Has no properties for controlling or expanding children, which linear adds to the other
        // two groups; Padding and ChildAlignment read the same forms as there.
        auto b = registerComponent<G>("GridLayoutGroup");
        b.property("Padding", [](G& c, const TemplateValue& v) { c.setPadding(readRectOffset(v)); });
        b.property("ChildAlignment", [](G& c, const TemplateValue& v) { c.setChildAlignment(readTextAnchor(v)); });
        b.property("CellSize", [](G& c, const TemplateValue& v) { c.setCellSize(convert<Vec2>(v)); });
        // A Vec2, so the gaps along the two axes can differ, whereas the linear groups take one
        // number under the same property name.
        b.property("Spacing", [](G& c, const TemplateValue& v) { c.setSpacing(convert<Vec2>(v)); });
        b.property("StartCorner", [](G& c, const TemplateValue& v) {
            c.setStartCorner(readEnum<G::Corner>(v, {{"UpperLeft", G::Corner::UpperLeft},
                                                      {"UpperRight", G::Corner::UpperRight},
                                                      {"LowerLeft", G::Corner::LowerLeft},
                                                      {"LowerRight", G::Corner::LowerRight}}));
        });
        b.property("StartAxis", [](G& c, const TemplateValue& v) {
            c.setStartAxis(readEnum<G::Axis>(v, {{"Horizontal", G::Axis::Horizontal}, {"Vertical", G::Axis::Vertical}}));
        });
        // The kind of constraint and its count are separate properties, each with its own setter;
        // setting one here does not touch the other.
        b.property("Constraint", [](G& c, const TemplateValue& v) {
            c.setConstraint(readEnum<G::Constraint>(v, {{"Flexible", G::Constraint::Flexible},
                                                         {"FixedColumnCount", G::Constraint::FixedColumnCount},
                                                         {"FixedRowCount", G::Constraint::FixedRowCount}}));
        });
        b.property("ConstraintCount", [](G& c, const TemplateValue& v) { c.setConstraintCount(convert<int>(v)); });
    }
    {
        using F = ContentSizeFitter;
        // One reader for both axes, so they accept the same three names. The property lambdas
        // capture it by copy because they are stored in the registration and called after this
        // block has ended; a reference would dangle.
        auto fit = [](const TemplateValue& v) {
            return readEnum<F::Fit>(v, {{"Unconstrained", F::Fit::Unconstrained},
                                        {"MinSize", F::Fit::MinSize},
                                        {"PreferredSize", F::Fit::PreferredSize}});
        };
        auto b = registerComponent<F>("ContentSizeFitter");
        b.property("HorizontalFit", [fit](F& c, const TemplateValue& v) { c.setHorizontalFit(fit(v)); });
        b.property("VerticalFit", [fit](F& c, const TemplateValue& v) { c.setVerticalFit(fit(v)); });
    }
    {
        using E = LayoutElement;
        // The six sizes are set one by one, so a template can give a minimum width, for example,
        // and leave the others as the component has them.
        auto b = registerComponent<E>("LayoutElement");
        b.property("IgnoreLayout", [](E& c, const TemplateValue& v) { c.setIgnoreLayout(convert<bool>(v)); });
        b.property("MinWidth", [](E& c, const TemplateValue& v) { c.setMinWidth(convert<float>(v)); });
        b.property("MinHeight", [](E& c, const TemplateValue& v) { c.setMinHeight(convert<float>(v)); });
        b.property("PreferredWidth", [](E& c, const TemplateValue& v) { c.setPreferredWidth(convert<float>(v)); });
        b.property("PreferredHeight", [](E& c, const TemplateValue& v) { c.setPreferredHeight(convert<float>(v)); });
        b.property("FlexibleWidth", [](E& c, const TemplateValue& v) { c.setFlexibleWidth(convert<float>(v)); });
        b.property("FlexibleHeight", [](E& c, const TemplateValue& v) { c.setFlexibleHeight(convert<float>(v)); });
    }
    // The returned builder is dropped because no properties are added: registering the name is
    // enough for templates to put the component on a node.
    registerComponent<EventTrigger>("EventTrigger");
}

}  // namespace platform::ui
