#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Input.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Text;

// A text the user edits. Lengths, positions and the character limit count UTF-16 code units.
//
// Editing: a press selects the field, which focuses it with the whole text selected, so what
// is typed replaces it. Each typed character goes to the validator (when set: it gets the
// current text, the position where the character would go and the character, and returns the
// character to insert or 0 to refuse it), otherwise to the content type's rule; then the
// character limit refuses what would not fit. Return submits (onSubmit) and ends the edit on a
// single-line field and on a multi-line one that submits; a multi-line newline field inserts
// a line break. Escape puts back the text the edit began with and ends the edit without
// submitting. Ending the edit (Return, Escape, deselecting, disabling, deactivate()) raises
// onEndEdit with the text. A read-only field focuses and submits but takes no edits.
//
// Notifications: onValueChanged runs on every change of the text, typed or set with
// setText(); setTextWithoutNotify() changes it silently. Text set by code goes through the same
// validator and limit (character by character, appended at the end) and loses line breaks on a
// single-line field; setting the text it already holds changes nothing.
//
// Typing at the end of the text (and deleting back from it) costs the same at any length: the
// text is kept in both forms, and the label shows the keys of a frame once, at the end of the
// input phase (or when the edit ends). Other edits cost the length.
class InputField : public Selectable {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    enum class KeyboardType { Default, NumberPad, DecimalPad, EmailAddress, PhonePad };
    using Validator = std::function<char32_t(const std::string& text, int position, char32_t c)>;

    const std::string& text() const { return utf8_; }
    void setText(std::string_view text) { assign(text, true); }
    void setTextWithoutNotify(std::string_view text) { assign(text, false); }
    std::size_t length() const { return text_.size(); }

    int characterLimit() const { return limit_; }
    void setCharacterLimit(int limit) { limit_ = std::max(0, limit); }
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t);
    LineType lineType() const { return lineType_; }
    void setLineType(LineType t) { lineType_ = t; }
    bool multiLine() const { return lineType_ != LineType::SingleLine; }
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType k) { keyboard_ = k; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    const Validator& validator() const { return validator_; }
    void setValidator(Validator v) { validator_ = std::move(v); }
    bool selectAllOnFocus() const { return selectAllOnFocus_; }
    void setSelectAllOnFocus(bool on) { selectAllOnFocus_ = on; }

    // The label that shows the text (masked for passwords) and what shows while it is empty.
    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g);

    Signal<const std::string&>& onValueChanged() { return onValueChanged_; }
    Signal<const std::string&>& onEndEdit() { return onEndEdit_; }
    Signal<const std::string&>& onSubmit() { return onSubmit_; }

    bool isFocused() const { return focused_; }
    // Begins an edit (selecting the field); nothing when it is not interactable.
    void activate();
    // Ends the edit, raising onEndEdit.
    void deactivate();
    int caretPosition() const { return caret_; }

    // Keyboard input while focused (the event system sends it here).
    void processKey(Key key);
    void processCharacter(char32_t c);

    bool handlesEvent(EventKind kind) const override;
    void handleEvent(EventKind kind, EventData& data) override;
    Component& cloneOnto(Node& target) const override;
    void remapClone(const CloneMap& map) override;

protected:
    void awake() override { showText(); }
    void onDisable() override;

private:
    void assign(std::string_view text, bool notify);
    char32_t validate(std::u16string_view text, int position, char32_t c, const std::string* utf8 = nullptr) const;
    char32_t validateTyped(char32_t c, std::size_t& keptSize) const;
    void replaceSelection(const std::u16string& with, bool notify);
    void setUnits(std::u16string units, bool notify);
    void changed(bool notify);
    void showText();

    std::u16string text_;
    std::string utf8_;          // text_ in UTF-8, kept in step with it
    bool labelBehind_ = false;  // keys went in since the label was last written
    std::u16string original_;
    int limit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    KeyboardType keyboard_ = KeyboardType::Default;
    bool readOnly_ = false;
    bool selectAllOnFocus_ = true;
    Validator validator_;
    Weak<Text> textComponent_;
    Weak<Graphic> placeholder_;
    Signal<const std::string&> onValueChanged_, onEndEdit_, onSubmit_;
    bool focused_ = false;
    int caret_ = 0;   // UTF-16 index
    int anchor_ = 0;  // the other end of the selection
};

}  // namespace platform::ui
