// Text entry: editing in UTF-16 units with a caret, the content types' validation, the limit,
// and which changes notify.
#include "platform/ui/InputField.h"

#include "platform/MainThread.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf.h"

namespace platform::ui {
namespace {

// Gives one unit below 0x10000 and a surrogate pair from there up. U+1F600 becomes 0xF600 after
// the subtraction, then 0xD83D and 0xDE00. The result holds at least one unit, which assign()
// relies on when it reads units.front().
std::u16string unitsOf(char32_t c) {
    std::u16string out;
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// The number types and Pin pick their keyboard; the others leave the one set before. The text
// already held is not put through the new rule.
void InputField::setContentType(ContentType t) {
    VI_ASSERT_MAIN_THREAD();
    contentType_ = t;
    switch (t) {
        case ContentType::IntegerNumber:
        case ContentType::Pin: keyboard_ = KeyboardType::NumberPad; break;
        case ContentType::DecimalNumber: keyboard_ = KeyboardType::DecimalPad; break;
        default: break;
    }
}

void InputField::setTextComponent(Text* t) {
    textComponent_ = Weak<Text>(t);
    showText();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = Weak<Graphic>(g);
    showText();
}

// `utf8`, when given, is `text` in UTF-8 already.
char32_t InputField::validate(std::u16string_view text, int position, char32_t c, const std::string* utf8) const {
    // A validator replaces the content type's rule altogether: whatever it returns is the answer,
    // for the number types too.
    if (validator_ && utf8) return validator_(*utf8, position, c);  // handed over as it is, not copied
    if (validator_) return validator_(utf16ToUtf8(text), position, c);
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password: return c;
        case ContentType::Pin: return isDigit(c) ? c : 0;
        case ContentType::Alphanumeric:
            return (isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? c : 0;
        case ContentType::IntegerNumber:
        case ContentType::DecimalNumber: {
            // With "-5" held, position 0 takes nothing, so no digit can get in front of the sign.
            // A '-' is taken at position 0 alone, so there is at most one and it comes first.
            const bool signFirst = !text.empty() && text[0] == u'-';
            if (position == 0 && signFirst) return 0;  // nothing goes before the sign
            if (isDigit(c)) return c;
            if (c == '-' && position == 0) return c;
            if (c == '.' && contentType_ == ContentType::DecimalNumber && text.find(u'.') == std::u16string_view::npos)
                return c;
            return 0;
        }
    }
    return 0;
}

// Rebuilds the text from nothing, offering each character to validate() as if it were typed at the
// end of what was accepted so far. A refused character is left out and the rest go on.
void InputField::assign(std::string_view value, bool notify) {
    VI_ASSERT_MAIN_THREAD();
    std::u32string in = decodeUtf8(value);
    // validate() answers 0 for a refusal, so a NUL could not be told from one.
    std::erase(in, U'\0');
    if (!multiLine()) std::erase_if(in, [](char32_t c) { return c == '\n' || c == '\r'; });
    std::u16string next;
    std::string nextUtf8;  // the validator's view of `next`, grown with it
    const bool filtered = validator_ || contentType_ != ContentType::Standard;
    for (char32_t c : in) {
        const std::u16string added = unitsOf(c);
        // The first character that does not fit ends the text; later, shorter ones are not tried.
        // With a limit of 3, "ab" followed by a pair and "c" stays "ab", since 2 + 2 is over 3. A
        // limit of 0 means no limit.
        if (limit_ > 0 && next.size() + added.size() > static_cast<std::size_t>(limit_)) break;
        if (filtered) {
            const char32_t v = validate(next, static_cast<int>(next.size()), c, validator_ ? &nextUtf8 : nullptr);
            if (!v) continue;
            const std::u16string units = unitsOf(v);
            // A validator can return the two halves of a pair one after the other. Together they
            // are a single UTF-8 sequence, not two conversions side by side, so the whole text is
            // converted again.
            const bool joinsAPair = !next.empty() && isHigh(next.back()) && isLow(units.front());
            next += units;
            if (validator_ && joinsAPair) nextUtf8 = utf16ToUtf8(next);
            else if (validator_) nextUtf8 += utf16ToUtf8(units);
        } else {
            next += added;
        }
    }
    // Compared after filtering, so a value that filters down to the current text leaves the caret
    // and label alone and notifies nobody.
    if (next == text_) return;
    // Moved before setUnits(), whose listeners may read caretPosition().
    caret_ = anchor_ = static_cast<int>(next.size());
    setUnits(std::move(next), notify);
}

// Replaces the whole text in both forms. It leaves caret_ and anchor_ to its callers: assign()
// sets them beforehand, and Escape leaves it to deactivate() afterwards.
void InputField::setUnits(std::u16string units, bool notify) {
    text_ = std::move(units);
    utf8_ = utf16ToUtf8(text_);
    changed(notify);
}

// The label and placeholder are written first, so a listener finds them showing the new text.
void InputField::changed(bool notify) {
    showText();
    if (notify) onValueChanged_.emit(utf8_);
}

// Serves insertion (nothing selected), deletion (`with` empty) and typing over a selection. With
// "abcd", the anchor at 1 and the caret at 3, "x" gives "axd" and leaves the caret at 2.
void InputField::replaceSelection(const std::u16string& with, bool notify) {
    const std::size_t lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    caret_ = anchor_ = static_cast<int>(lo + with.size());
    // Covers deleting nothing, such as Backspace at the start, and typing the selected text over
    // itself: the caret moves but no change is reported.
    if (std::u16string_view(text_).substr(lo, hi - lo) == with) return;
    // An edit that reaches the end of the text, with no pair of units split or joined where it
    // begins, changes only the end of the UTF-8 form, which takes it in place. Anything else
    // converts afresh.
    if (hi == text_.size() && (lo == 0 || !isHigh(text_[lo - 1]))) {
        // Has to be measured before text_ changes. With "aé" and the last letter selected, the
        // tail is one unit but two bytes, so the last two of the three bytes in utf8_ are
        // replaced.
        const std::size_t removed = utf16ToUtf8(std::u16string_view(text_).substr(lo)).size();
        utf8_.replace(utf8_.size() - removed, removed, utf16ToUtf8(with));
        text_.replace(lo, hi - lo, with);
    } else {
        text_.replace(lo, hi - lo, with);
        utf8_ = utf16ToUtf8(text_);
    }
    // The label, a copy of the whole text, is written once for all the keys of the frame.
    labelBehind_ = true;
    // The placeholder does not wait for the label: it follows each edit at once.
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty());
    if (notify) onValueChanged_.emit(utf8_);
}

void InputField::showText() {
    if (Text* t = textComponent_.get()) {
        if (contentType_ == ContentType::Password || contentType_ == ContentType::Pin) {
            // One star per code point, not per UTF-16 unit, so a character stored as a pair shows
            // a single star although length() counts two.
            const std::size_t count = decodeUtf8(utf8_).size();
            t->setText(std::string(count, '*'));
        } else {
            t->setText(utf8_);
        }
    }
    labelBehind_ = false;
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty());
}

void InputField::activate() {
    VI_ASSERT_MAIN_THREAD();
    if (focused_ || !isInteractable()) return;
    // Set before setSelected(): a Selected event comes back to activate(), and that inner call has
    // to stop at the check above.
    focused_ = true;
    // The text Escape goes back to.
    original_ = text_;
    caret_ = static_cast<int>(text_.size());
    anchor_ = selectAllOnFocus_ ? 0 : caret_;
    EventSystem& es = UiSystem::of(node().engine()).events();
    if (es.selected() != &node()) es.setSelected(&node());
}

// Clearing focused_ first makes the end of an edit count once: a Deselect after Return, or a
// listener that calls deactivate() again, finds it false and raises nothing. The event system's
// selection is not touched here; a later Click starts a new edit.
void InputField::deactivate() {
    VI_ASSERT_MAIN_THREAD();
    if (!focused_) return;
    focused_ = false;
    caret_ = anchor_ = static_cast<int>(text_.size());
    if (labelBehind_) showText();
    onEndEdit_.emit(text());
}

void InputField::processCharacter(char32_t c) {
    if (!focused_) return;
    // Handled before the read-only check, so a read-only field still submits on a typed line
    // break.
    if (c == '\n' || c == '\r') {
        processKey(Key::Return);
        return;
    }
    if (readOnly_) return;
    if (c == '\t' && !multiLine()) return;
    if (c < 0x20 && c != '\t') return;
    std::size_t kept = 0;
    const char32_t v = validateTyped(c, kept);
    if (!v) return;
    const std::u16string added = unitsOf(v);
    // kept leaves out the selection, since that text goes away. With a limit of 5, "abcde" and two
    // units selected, one more unit makes 4 and fits. If the character is too long even then, the
    // selection is still deleted and the character dropped.
    if (limit_ > 0 && kept + added.size() > static_cast<std::size_t>(limit_)) {
        if (caret_ != anchor_) replaceSelection({}, true);
        return;
    }
    replaceSelection(added, true);
}

// The validator sees the text as it will be once the selection is typed over: with nothing
// selected, the text itself, handed over as it is.
char32_t InputField::validateTyped(char32_t c, std::size_t& keptSize) const {
    const int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    keptSize = text_.size() - static_cast<std::size_t>(hi - lo);
    if (lo == hi) return validate(text_, lo, c, &utf8_);
    // utf8_ does not match this shortened text, so none is passed and validate() converts it when
    // there is a validator.
    return validate(text_.substr(0, lo) + text_.substr(hi), lo, c);
}

void InputField::processKey(Key key) {
    if (!focused_) return;
    const int size = static_cast<int>(text_.size());
    const int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
    switch (key) {
        case Key::Return:
            // The line break passes the validator and limit like any character, but one that does
            // not fit leaves the selection in place.
            if (lineType_ == LineType::MultiLineNewline) {
                if (readOnly_) return;
                std::size_t kept = 0;
                const char32_t v = validateTyped('\n', kept);
                if (!v || (limit_ > 0 && kept + 1 > static_cast<std::size_t>(limit_))) return;
                replaceSelection(unitsOf(v), true);
                return;
            }
            // Listeners run while the field is still focused, and onEndEdit follows from
            // deactivate().
            onSubmit_.emit(text());
            deactivate();
            return;
        case Key::Escape:
            // Restoring counts as a change: onValueChanged runs with the old text before onEndEdit
            // does.
            if (text_ != original_) setUnits(original_, true);
            deactivate();
            return;
        case Key::Backspace:
            if (readOnly_) return;
            // With nothing selected, the anchor steps back to select the previous character, and a
            // whole pair counts as one. At position 0 the selection stays empty and nothing
            // changes.
            if (lo == hi && caret_ > 0)
                anchor_ = caret_ - ((caret_ >= 2 && isLow(text_[caret_ - 1]) && isHigh(text_[caret_ - 2])) ? 2 : 1);
            replaceSelection({}, true);
            return;
        case Key::Delete:
            if (readOnly_) return;
            // The mirror of Backspace: the anchor steps forward over one character or pair, so the
            // caret ends where it was.
            if (lo == hi && caret_ < size)
                anchor_ = caret_ + ((caret_ + 1 < size && isHigh(text_[caret_]) && isLow(text_[caret_ + 1])) ? 2 : 1);
            replaceSelection({}, true);
            return;
        case Key::Left:
            // A selection collapses to its left edge without a further step. Otherwise the caret
            // steps over a pair whole: after "a" and a pair it goes from 3 to 1.
            caret_ = lo != hi ? lo : std::max(0, caret_ - ((caret_ >= 2 && isLow(text_[caret_ - 1])) ? 2 : 1));
            anchor_ = caret_;
            return;
        case Key::Right:
            caret_ = lo != hi ? hi : std::min(size, caret_ + ((caret_ + 1 < size && isHigh(text_[caret_])) ? 2 : 1));
            anchor_ = caret_;
            return;
        case Key::Home: caret_ = anchor_ = 0; return;
        case Key::End: caret_ = anchor_ = size; return;
        default: return;
    }
}

bool InputField::handlesEvent(EventKind kind) const {
    switch (kind) {
        case EventKind::Click:
        case EventKind::DragBegin:
        case EventKind::Drag:
        case EventKind::DragEnd:
        case EventKind::UpdateSelected: return true;
        default: return Selectable::handlesEvent(kind);
    }
}

void InputField::handleEvent(EventKind kind, EventData& data) {
    switch (kind) {
        // The base class handles the event first, so its own state is up to date before the edit
        // begins or ends and listeners run.
        case EventKind::Selected:
            Selectable::handleEvent(kind, data);
            activate();
            return;
        case EventKind::Deselect:
            Selectable::handleEvent(kind, data);
            deactivate();
            return;
        case EventKind::Click: activate(); return;
        // The end of the frame's input: the label shows what was typed in it.
        case EventKind::UpdateSelected:
            if (labelBehind_) showText();
            return;
        // A drag on a field is the field's (it would select text), not its list's.
        case EventKind::DragBegin:
        case EventKind::Drag:
        case EventKind::DragEnd: return;
        default: Selectable::handleEvent(kind, data);
    }
}

void InputField::onDisable() {
    // Comes before the base class's part, so an open edit still writes its label and raises
    // onEndEdit.
    deactivate();
    Selectable::onDisable();
}

// Copies the text without notifying. Focus, caret, selection and this class's listeners stay
// behind, so the clone starts with no edit open. The label and placeholder still refer to the
// source's until remapClone() runs.
Component& InputField::cloneOnto(Node& target) const {
    auto& c = target.addComponent<InputField>();
    c.copySelectable(*this);
    c.text_ = text_;
    c.utf8_ = utf8_;
    c.limit_ = limit_;
    c.contentType_ = contentType_;
    c.lineType_ = lineType_;
    c.keyboard_ = keyboard_;
    c.readOnly_ = readOnly_;
    c.selectAllOnFocus_ = selectAllOnFocus_;
    c.validator_ = validator_;
    c.textComponent_ = textComponent_;
    c.placeholder_ = placeholder_;
    return c;
}

// Turns the references copied by cloneOnto() into the ones the map gives for the clone.
void InputField::remapClone(const CloneMap& map) {
    Selectable::remapClone(map);
    textComponent_ = Weak<Text>(map.map(textComponent_.get()));
    placeholder_ = Weak<Graphic>(map.map(placeholder_.get()));
}

}  // namespace platform::ui
