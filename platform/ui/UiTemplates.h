/*
 * Binds the property names a template may use to setter calls on UI widgets. Each helper takes the
 * builder of a type T and registers lambdas that turn a TemplateValue into a setter's argument,
 * through a reader declared here, through platform::detail::convert, or by asking the value for a
 * node or component. The helpers stack: those for toggles, input fields and dropdowns add the
 * selectable properties first, and the one for texts adds the graphic properties. Enum properties
 * go through readEnum, so a misspelt name ends in a TemplateError instead of a default.
 */
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform::ui {

// Registers every canvas UI component under its type name (Canvas, Text, Button, ...; the
// properties are in docs/templates.md). Call once at start-up, before the first template is
// built; calling again changes nothing.
void registerComponents();

// Readers of the template values the UI uses, for screens' own component types.
Color readColor(const TemplateValue& v);
RectOffset readRectOffset(const TemplateValue& v);
ColorBlock readColorBlock(const TemplateValue& v);
OverlayStyle readOverlayStyle(const TemplateValue& v);
TextAnchor readTextAnchor(const TemplateValue& v);
std::shared_ptr<Sprite> readSprite(const TemplateValue& v);

// Compares the whole text, case included, with the names in list order, and the first match wins.
// A value that isn't text skips the search and fails like an unknown name, so a number can't stand
// for an enumerator. Callers write E explicitly because it can't be deduced from the nested
// braces.
template <class E>
E readEnum(const TemplateValue& v, std::initializer_list<std::pair<const char*, E>> names) {
    if (v.isText()) {
        // Being a std::string, s makes the == below compare characters; two const char pointers
        // would compare addresses.
        const std::string s = v.text();
        for (const auto& [name, value] : names)
            if (s == name) return value;
    }
    // Reached only when nothing matched. The message lists the accepted names in table order, such
    // as "expected one of None, ColorTint" for a bad Transition.
    std::string all;
    // The first name gets no separator. The std::string around name is needed because two char
    // pointers can't be added.
    for (const auto& [name, value] : names) all += (all.empty() ? "" : ", ") + std::string(name);
    throw TemplateError("expected one of " + all);
}

// The properties of the platform's widgets, for a screen's type derived from one of them:
//
//     auto type = platform::registerComponent<ListView>("ListView");
//     platform::ui::scrollViewProperties(type);
//     type.field("IsSubScroll", &ListView::isSubScroll);
template <class T>
void graphicProperties(ComponentTypeBuilder<T>& b) {
    // The setter is looked up on T, not on a base class, so a derived type that declares its own
    // setColor has that one called.
    b.property("Color", [](T& c, const TemplateValue& v) { c.setColor(readColor(v)); });
    b.property("RaycastTarget", [](T& c, const TemplateValue& v) { c.setRaycastTarget(platform::detail::convert<bool>(v)); });
}

// T needs these four setters but none of the graphic ones: the graphic is a separate component,
// referred to by TargetGraphic, and its colour properties belong to that component's own type.
template <class T>
void selectableProperties(ComponentTypeBuilder<T>& b) {
    b.property("Interactable", [](T& c, const TemplateValue& v) { c.setInteractable(platform::detail::convert<bool>(v)); });
    b.property("TargetGraphic", [](T& c, const TemplateValue& v) { c.setTargetGraphic(v.component<Graphic>()); });
    b.property("Colors", [](T& c, const TemplateValue& v) { c.setColors(readColorBlock(v)); });
    b.property("Transition", [](T& c, const TemplateValue& v) {
        // The table decides what a template can say: an enumerator without an entry here can't be
        // reached by name, so a new one has to be added to this list too.
        c.setTransition(readEnum<Selectable::Transition>(
            v, {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}}));
    });
}

template <class T>
void toggleProperties(ComponentTypeBuilder<T>& b) {
    selectableProperties(b);
    // A template value is starting state rather than a change by the user, so the setter without
    // notification is used. The Text of an input field and the Value of a dropdown follow the same
    // rule.
    b.property("IsOn", [](T& c, const TemplateValue& v) { c.setIsOnWithoutNotify(platform::detail::convert<bool>(v)); });
    b.property("Group", [](T& c, const TemplateValue& v) { c.setGroup(v.component<ToggleGroup>()); });
    b.property("Graphic", [](T& c, const TemplateValue& v) { c.setGraphic(v.component<Graphic>()); });
}

// Unlike the toggle helper, this adds no selectable properties. Membership is set from the other
// side, by the Group property of each toggle.
template <class T>
void toggleGroupProperties(ComponentTypeBuilder<T>& b) {
    b.property("AllowSwitchOff", [](T& c, const TemplateValue& v) { c.setAllowSwitchOff(platform::detail::convert<bool>(v)); });
}

template <class T>
void inputFieldProperties(ComponentTypeBuilder<T>& b) {
    selectableProperties(b);
    using F = InputField;
    b.property("CharacterLimit", [](T& c, const TemplateValue& v) { c.setCharacterLimit(platform::detail::convert<int>(v)); });
    // The enumerators come from InputField through F, not from T, so a derived type must keep
    // setters that accept the base's enums. This holds for LineType and KeyboardType as well.
    b.property("ContentType", [](T& c, const TemplateValue& v) {
        c.setContentType(readEnum<F::ContentType>(v, {{"Standard", F::ContentType::Standard},
                                                       {"IntegerNumber", F::ContentType::IntegerNumber},
                                                       {"DecimalNumber", F::ContentType::DecimalNumber},
                                                       {"Alphanumeric", F::ContentType::Alphanumeric},
                                                       {"Password", F::ContentType::Password},
                                                       {"Pin", F::ContentType::Pin}}));
    });
    b.property("LineType", [](T& c, const TemplateValue& v) {
        c.setLineType(readEnum<F::LineType>(v, {{"SingleLine", F::LineType::SingleLine},
                                                 {"MultiLineSubmit", F::LineType::MultiLineSubmit},
                                                 {"MultiLineNewline", F::LineType::MultiLineNewline}}));
    });
    b.property("KeyboardType", [](T& c, const TemplateValue& v) {
        c.setKeyboardType(readEnum<F::KeyboardType>(v, {{"Default", F::KeyboardType::Default},
                                                         {"NumberPad", F::KeyboardType::NumberPad},
                                                         {"DecimalPad", F::KeyboardType::DecimalPad},
                                                         {"EmailAddress", F::KeyboardType::EmailAddress},
                                                         {"PhonePad", F::KeyboardType::PhonePad}}));
    });
    b.property("ReadOnly", [](T& c, const TemplateValue& v) { c.setReadOnly(platform::detail::convert<bool>(v)); });
    b.property("SelectAllOnFocus", [](T& c, const TemplateValue& v) { c.setSelectAllOnFocus(platform::detail::convert<bool>(v)); });
    b.property("TextComponent", [](T& c, const TemplateValue& v) { c.setTextComponent(v.component<Text>()); });
    b.property("Placeholder", [](T& c, const TemplateValue& v) { c.setPlaceholder(v.component<Graphic>()); });
    // This is the content as a string, while TextComponent above refers to a Text component; the
    // two are easily confused in a template.
    b.property("Text", [](T& c, const TemplateValue& v) { c.setTextWithoutNotify(platform::detail::convert<std::string>(v)); });
}

template <class T>
void dropdownProperties(ComponentTypeBuilder<T>& b) {
    selectableProperties(b);
    // Takes a node, whereas the caption and item properties below each ask for a specific
    // component type.
    b.property("Template", [](T& c, const TemplateValue& v) { c.setTemplate(v.node()); });
    b.property("CaptionText", [](T& c, const TemplateValue& v) { c.setCaptionText(v.component<Text>()); });
    b.property("CaptionImage", [](T& c, const TemplateValue& v) { c.setCaptionImage(v.component<Image>()); });
    b.property("ItemText", [](T& c, const TemplateValue& v) { c.setItemText(v.component<Text>()); });
    b.property("ItemImage", [](T& c, const TemplateValue& v) { c.setItemImage(v.component<Image>()); });
    b.property("Options", [](T& c, const TemplateValue& v) {
        // Clearing first makes the property replace the list rather than extend it: a dropdown
        // holding A that is given B and C ends with B and C.
        c.clearOptions();
        c.addOptions(platform::detail::convert<std::vector<std::string>>(v));
    });
    b.property("Value", [](T& c, const TemplateValue& v) { c.setValueWithoutNotify(platform::detail::convert<int>(v)); });
    b.property("ListSortingOrder", [](T& c, const TemplateValue& v) { c.setListSortingOrder(platform::detail::convert<int>(v)); });
}

// Adds neither graphic nor selectable properties, so a derived type that needs those must register
// them itself. Content and Viewport are given as nodes.
template <class T>
void scrollViewProperties(ComponentTypeBuilder<T>& b) {
    b.property("Content", [](T& c, const TemplateValue& v) { c.setContent(v.node()); });
    b.property("Viewport", [](T& c, const TemplateValue& v) { c.setViewport(v.node()); });
    b.property("Horizontal", [](T& c, const TemplateValue& v) { c.setHorizontal(platform::detail::convert<bool>(v)); });
    b.property("Vertical", [](T& c, const TemplateValue& v) { c.setVertical(platform::detail::convert<bool>(v)); });
    // Two modes are accepted; "Elastic", for example, throws with "expected one of Unrestricted,
    // Clamped".
    b.property("Movement", [](T& c, const TemplateValue& v) {
        c.setMovement(readEnum<ScrollView::Movement>(
            v, {{"Unrestricted", ScrollView::Movement::Unrestricted}, {"Clamped", ScrollView::Movement::Clamped}}));
    });
    b.property("Inertia", [](T& c, const TemplateValue& v) { c.setInertia(platform::detail::convert<bool>(v)); });
    b.property("DecelerationRate", [](T& c, const TemplateValue& v) { c.setDecelerationRate(platform::detail::convert<float>(v)); });
    b.property("ScrollSensitivity", [](T& c, const TemplateValue& v) { c.setScrollSensitivity(platform::detail::convert<float>(v)); });
}

// Color and RaycastTarget come from the graphic helper, so they mustn't be listed again here.
template <class T>
void textProperties(ComponentTypeBuilder<T>& b) {
    graphicProperties(b);
    b.property("Text", [](T& c, const TemplateValue& v) { c.setText(platform::detail::convert<std::string>(v)); });
    b.property("FontSize", [](T& c, const TemplateValue& v) { c.setFontSize(platform::detail::convert<int>(v)); });
    b.property("Font", [](T& c, const TemplateValue& v) { c.setFont(platform::detail::convert<std::string>(v)); });
    // Bold and italic together have a single name of their own. Styles can't be combined in the
    // text: "Bold, Italic" equals no entry and throws.
    b.property("FontStyle", [](T& c, const TemplateValue& v) {
        c.setFontStyle(readEnum<FontStyle>(v, {{"Normal", FontStyle::Normal},
                                               {"Bold", FontStyle::Bold},
                                               {"Italic", FontStyle::Italic},
                                               {"BoldAndItalic", FontStyle::BoldAndItalic}}));
    });
    b.property("RichText", [](T& c, const TemplateValue& v) { c.setRichText(platform::detail::convert<bool>(v)); });
    b.property("Alignment", [](T& c, const TemplateValue& v) { c.setAlignment(readTextAnchor(v)); });
    // Both overflow properties accept "Overflow", but each maps it to its own enum, and the other
    // name differs: "Truncate" is valid for the vertical one and throws here.
    b.property("HorizontalOverflow", [](T& c, const TemplateValue& v) {
        c.setHorizontalOverflow(readEnum<HorizontalOverflow>(
            v, {{"Wrap", HorizontalOverflow::Wrap}, {"Overflow", HorizontalOverflow::Overflow}}));
    });
    b.property("VerticalOverflow", [](T& c, const TemplateValue& v) {
        c.setVerticalOverflow(readEnum<VerticalOverflow>(
            v, {{"Truncate", VerticalOverflow::Truncate}, {"Overflow", VerticalOverflow::Overflow}}));
    });
    b.property("LineSpacing", [](T& c, const TemplateValue& v) { c.setLineSpacing(platform::detail::convert<float>(v)); });
}

}  // namespace platform::ui
