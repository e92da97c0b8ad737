/*
 * Turns typed characters, editing keys and pointer presses into changes of a code-point buffer and
 * of a selection held as two indices. Characters go through Append, which checks the limit and the
 * validation before it touches the buffer; user edits finish in ChangedByUser, which rebuilds the
 * UTF-8 copy, then the label, then raises the events. SetText filters a whole string through
 * SetTextInternal instead. ActivateInputField opens an edit and DeactivateInputField closes it;
 * key, typing and drag handling do nothing outside that span. Event handlers can call back into
 * the field, so state is updated before an event is raised.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "text/Utf8.h"

namespace {

bool IsAsciiUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool IsAsciiLower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// 0xC0 to 0xDE are the Latin-1 capitals, except 0xD7, the multiplication sign; the lower-case
// range leaves out 0xF7, the division sign, in the same way.
bool IsUpper(char32_t c) { return IsAsciiUpper(c) || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool IsLower(char32_t c) { return IsAsciiLower(c) || (c >= 0xDF && c <= 0xFF && c != 0xF7); }
char32_t ToUpper(char32_t c) {
    if (IsAsciiLower(c)) return c - 32;
    // The two cases lie 32 apart here as in ASCII: 0xE9 becomes 0xC9. 0xDF and 0xFF count as
    // lower-case but have no capital at that distance, so they come back unchanged.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}
char32_t ToLower(char32_t c) {
    if (IsAsciiUpper(c)) return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// Letters of any script, roughly: ASCII and Latin-1 letters, and everything from U+0100 on that is not
// a known digit, punctuation or symbol block (Arabic letters count, Arabic digits and commas do not).
bool IsLetter(char32_t c) {
    if (IsUpper(c) || IsLower(c)) return true;
    // Whatever the case test leaves below U+0100 is refused here, so the block list that follows
    // only has to deal with U+0100 and up.
    if (c < 0x100) return false;
    if (c >= 0x0660 && c <= 0x066D) return false;  // Arabic-Indic digits and separators
    if (c >= 0x06F0 && c <= 0x06F9) return false;  // extended Arabic-Indic digits
    if (c == 0x060C || c == 0x061B || c == 0x061F || c == 0x06D4) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xFE10 && c <= 0xFE6F) return false;  // vertical, half and small forms
    if (c >= 0xFF00 && c <= 0xFF20) return false;
    if (c >= 0x1F000) return false;  // emoji and pictographs
    return true;
}

// '@' and '.' are left out because Validate has separate rules for them. The lookup runs before
// the test for '.', so adding '.' here would let it in at any position.
constexpr std::u32string_view kEmailSpecial = U"!#$%&'*+-/=?^_`{|}~";

}  // namespace

// Judges one character as if it were about to be inserted at pos, so text must not contain it yet.
// The result can differ from ch, since Name changes case: callers have to insert the returned
// value and treat 0 as a refusal.
char32_t InputField::Validate(CharacterValidation validation, const std::u32string& text, int pos, char32_t ch) {
    const int len = static_cast<int>(text.size());
    pos = std::clamp(pos, 0, len);
    switch (validation) {
        case CharacterValidation::None: return ch;
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal: {
            // Nothing goes in front of a leading minus.
            if (pos == 0 && len > 0 && text[0] == U'-') return 0;
            if (IsDigit(ch)) return ch;
            // A minus is taken at the start even when digits follow: typed in front of "5" it
            // gives "-5".
            if (ch == U'-' && pos == 0) return ch;
            // One separator is allowed in the whole number, whichever of the two it is: once text
            // holds "1,5", both '.' and ',' are refused.
            if ((ch == U'.' || ch == U',') && validation == CharacterValidation::Decimal &&
                text.find_first_of(U".,") == std::u32string::npos)
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric: return (IsAsciiUpper(ch) || IsAsciiLower(ch) || IsDigit(ch)) ? ch : 0;
        case CharacterValidation::Name: {
            const char32_t prev = pos > 0 ? text[static_cast<size_t>(pos - 1)] : 0;
            const char32_t next = pos < len ? text[static_cast<size_t>(pos)] : 0;
            if (IsLetter(ch)) {
                // Words start upper-case and go on lower-case.
                if (IsLower(ch) && (pos == 0 || prev == U' ')) return ToUpper(ch);
                // Typing "mcDONALD" gives "Mcdonald". After an apostrophe the case is left as
                // typed, so both "O'Brien" and "O'brien" can be entered.
                if (IsUpper(ch) && pos > 0 && prev != U' ' && prev != U'\'') return ToLower(ch);
                return ch;
            }
            // Both sides count because the insertion may be in the middle: in "Ann Lee" a second
            // space is refused at 3, where the space is next, and at 4, where it is prev.
            const bool nextToBreak = prev == U' ' || prev == U'\'' || next == U' ' || next == U'\'';
            if (ch == U'\'' && text.find(U'\'') == std::u32string::npos && !nextToBreak && pos > 0) return ch;
            if (ch == U' ' && !nextToBreak && pos > 0) return ch;
            return 0;
        }
        case CharacterValidation::EmailAddress: {
            if (IsAsciiUpper(ch) || IsAsciiLower(ch) || IsDigit(ch)) return ch;
            if (ch == U'@') return text.find(U'@') == std::u32string::npos ? ch : 0;
            if (kEmailSpecial.find(ch) != std::u32string_view::npos) return ch;
            if (ch == U'.') {
                const char32_t prev = pos > 0 ? text[static_cast<size_t>(pos - 1)] : 0;
                const char32_t next = pos < len ? text[static_cast<size_t>(pos)] : 0;
                // Looking at both neighbours keeps dots apart: in "a.b" another dot is refused at
                // 1 and at 2.
                return (pos > 0 && prev != U'.' && next != U'.') ? ch : 0;
            }
            return 0;
        }
    }
    return 0;
}

// --- properties ------------------------------------------------------------------------------------

void InputField::SetText(const std::string& text) { SetTextInternal(DecodeUtf8(text), true); }
void InputField::SetTextWithoutNotify(const std::string& text) { SetTextInternal(DecodeUtf8(text), false); }

// Builds the new text one character at a time, so validation sees just the part accepted so far
// and each character as an append at its end.
void InputField::SetTextInternal(const std::u32string& value, bool sendCallback) {
    std::u32string v;
    v.reserve(value.size());
    const bool validate = validator_ || validation_ != CharacterValidation::None;
    for (char32_t ch : value) {
        // 0 is the validators' mark for a refusal, so it cannot be stored as a character.
        if (ch == 0) continue;
        if (lineType_ == LineType::SingleLine && (ch == U'\n' || ch == U'\r' || ch == U'\t')) continue;
        if (validate) {
            // A custom validator replaces the built-in one. It gets the accepted text as UTF-8 but
            // the index in code points. With Integer, "12a-3" comes out as "123": the letter is
            // refused, and so is a minus that is not at 0.
            ch = validator_ ? validator_(EncodeUtf8(v), static_cast<int>(v.size()), ch)
                            : Validate(validation_, v, static_cast<int>(v.size()), ch);
            if (ch == 0) continue;
        }
        v.push_back(ch);
    }
    // The cut comes after validation, so refused characters use up none of the limit: with Integer
    // and a limit of 3, "1a23" still gives "123".
    if (characterLimit_ > 0 && static_cast<int>(v.size()) > characterLimit_)
        v.resize(static_cast<size_t>(characterLimit_));
    // Setting text that filters down to the current one raises nothing and leaves the caret alone.
    if (v == chars_) return;
    chars_ = std::move(v);
    text_ = EncodeUtf8(chars_);
    // The new text may be shorter, and the editing methods index chars_ with these two directly,
    // so they must be back in range before any handler runs.
    anchor_ = ClampPos(anchor_);
    focus_ = ClampPos(focus_);
    UpdateLabel();
    if (sendCallback) {
        onValueChanged_.Invoke(text_);
        NotifySelection();
    }
}

void InputField::SetCharacterLimit(int limit) { characterLimit_ = limit < 0 ? 0 : limit; }

void InputField::SetContentType(ContentType type) {
    // The type has to be stored first, since EnforceContentType reads it. The current text is not
    // validated again; the new rules meet characters added later.
    contentType_ = type;
    EnforceContentType();
    UpdateLabel();
}

void InputField::EnforceContentType() {
    auto set = [this](LineType line, InputType input, KeyboardType keyboard, CharacterValidation validation) {
        lineType_ = line;
        inputType_ = input;
        keyboardType_ = keyboard;
        validation_ = validation;
    };
    const LineType single = LineType::SingleLine;
    switch (contentType_) {
        // Passing lineType_ back in keeps the caller's choice of single or multi-line; the number,
        // name, email and password types force a single line.
        case ContentType::Standard:
            set(lineType_, InputType::Standard, KeyboardType::Default, CharacterValidation::None);
            break;
        case ContentType::Autocorrected:
            set(lineType_, InputType::AutoCorrect, KeyboardType::Default, CharacterValidation::None);
            break;
        case ContentType::IntegerNumber:
            set(single, InputType::Standard, KeyboardType::NumberPad, CharacterValidation::Integer);
            break;
        case ContentType::DecimalNumber:
            set(single, InputType::Standard, KeyboardType::NumbersAndPunctuation, CharacterValidation::Decimal);
            break;
        case ContentType::Alphanumeric:
            set(single, InputType::Standard, KeyboardType::ASCIICapable, CharacterValidation::Alphanumeric);
            break;
        case ContentType::Name:
            set(single, InputType::Standard, KeyboardType::Default, CharacterValidation::Name);
            break;
        case ContentType::EmailAddress:
            set(single, InputType::Standard, KeyboardType::EmailAddress, CharacterValidation::EmailAddress);
            break;
        case ContentType::Password:
            set(single, InputType::Password, KeyboardType::Default, CharacterValidation::None);
            break;
        case ContentType::Pin:
            set(single, InputType::Password, KeyboardType::NumberPad, CharacterValidation::Integer);
            break;
        case ContentType::Custom: break;
    }
}

void InputField::SetLineType(LineType type) {
    lineType_ = type;
    // Standard and Autocorrected leave the line type open, so they stay true after this change.
    // The other types fix it, and the field becomes Custom.
    if (contentType_ != ContentType::Standard && contentType_ != ContentType::Autocorrected)
        contentType_ = ContentType::Custom;
}
void InputField::SetInputType(InputType type) {
    inputType_ = type;
    contentType_ = ContentType::Custom;
    UpdateLabel();
}
void InputField::SetCharacterValidation(CharacterValidation v) {
    validation_ = v;
    contentType_ = ContentType::Custom;
}
void InputField::SetKeyboardType(KeyboardType t) {
    keyboardType_ = t;
    contentType_ = ContentType::Custom;
}
void InputField::SetAsteriskChar(char32_t c) {
    asterisk_ = c;
    UpdateLabel();
}

void InputField::SetTextComponent(Text* t) {
    textComponent_ = t;
    UpdateLabel();
}
void InputField::SetPlaceholder(Graphic* g) {
    placeholder_ = g;
    UpdateLabel();
}

std::string InputField::displayedText() const {
    // One asterisk per code point, not per byte, so an index into the shown string is also an
    // index into chars_. PositionAt depends on that.
    if (inputType_ == InputType::Password) return EncodeUtf8(std::u32string(chars_.size(), asterisk_));
    return text_;
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent()) t->SetText(displayedText());
    if (Graphic* p = placeholder()) p->SetEnabled(chars_.empty());
}

// --- selection -------------------------------------------------------------------------------------

int InputField::ClampPos(int p) const { return std::clamp(p, 0, static_cast<int>(chars_.size())); }

// Caret moves, shift-selection and drags come through here, so out-of-range positions are clamped
// in one place: with three characters, 10 becomes 3.
void InputField::SetSelection(int anchor, int focus) {
    anchor_ = ClampPos(anchor);
    focus_ = ClampPos(focus);
    NotifySelection();
}

void InputField::NotifySelection() {
    // The anchor may lie after the focus when selecting backwards; events get the ordered range.
    const int s = std::min(anchor_, focus_), e = std::max(anchor_, focus_);
    if (s != e) {
        if (s != reportedStart_ || e != reportedEnd_) {
            // Stored before the event is raised, so a handler that sets the same selection again
            // does not cause a second report.
            reportedStart_ = s;
            reportedEnd_ = e;
            onTextSelection_.Invoke(text_, s, e);
        }
    } else if (reportedStart_ != reportedEnd_) {
        // The end event carries the range that was lost, so it is copied before being reset. After
        // a report of 2 to 5, collapsing to 5 raises the event with 2 and 5.
        const int rs = reportedStart_, re = reportedEnd_;
        reportedStart_ = reportedEnd_ = s;
        onEndTextSelection_.Invoke(text_, rs, re);
    }
}

void InputField::SetCaretPosition(int p) { SetSelection(p, p); }
void InputField::SetSelectionAnchorPosition(int p) { SetSelection(p, focus_); }
void InputField::SetSelectionFocusPosition(int p) { SetSelection(anchor_, p); }
void InputField::MoveTextStart(bool shift) { SetSelection(shift ? anchor_ : 0, 0); }
void InputField::MoveTextEnd(bool shift) {
    const int end = static_cast<int>(chars_.size());
    SetSelection(shift ? anchor_ : end, end);
}

void InputField::MoveLeft(bool shift) {
    // Without shift, an arrow first collapses the selection to the edge on its side, without a
    // further step.
    if (!shift && HasSelection()) {
        const int s = std::min(anchor_, focus_);
        SetSelection(s, s);
        return;
    }
    const int p = std::max(0, focus_ - 1);
    SetSelection(shift ? anchor_ : p, p);
}

void InputField::MoveRight(bool shift) {
    if (!shift && HasSelection()) {
        const int e = std::max(anchor_, focus_);
        SetSelection(e, e);
        return;
    }
    const int p = std::min(static_cast<int>(chars_.size()), focus_ + 1);
    SetSelection(shift ? anchor_ : p, p);
}

// Up and down keep the column on the neighbouring line (lines end at "\n"); on the first or last line
// they go to the start or the end.
void InputField::MoveUp(bool shift) {
    // The search starts before the caret, so a break right after it is not taken for the start of
    // this line. At 0 the index would wrap round to the end of the text, hence the test.
    const size_t lineStart = focus_ > 0 ? chars_.rfind(U'\n', static_cast<size_t>(focus_ - 1)) : std::u32string::npos;
    if (lineStart == std::u32string::npos) {
        SetSelection(shift ? anchor_ : 0, 0);
        return;
    }
    // In "abc\nde" with the caret at 5, lineStart is 3 and the column 1; the line above begins at
    // 0, so the caret goes to 1.
    const int column = focus_ - static_cast<int>(lineStart) - 1;
    const size_t prevStart = lineStart > 0 ? chars_.rfind(U'\n', lineStart - 1) : std::u32string::npos;
    const int begin = prevStart == std::u32string::npos ? 0 : static_cast<int>(prevStart) + 1;
    // A shorter line above stops the caret at its end, just before the break.
    const int p = std::min(begin + column, static_cast<int>(lineStart));
    SetSelection(shift ? anchor_ : p, p);
}

void InputField::MoveDown(bool shift) {
    const int len = static_cast<int>(chars_.size());
    const size_t lineEnd = chars_.find(U'\n', static_cast<size_t>(focus_));
    if (lineEnd == std::u32string::npos) {
        SetSelection(shift ? anchor_ : len, len);
        return;
    }
    const size_t start = focus_ > 0 ? chars_.rfind(U'\n', static_cast<size_t>(focus_ - 1)) : std::u32string::npos;
    const int column = focus_ - (start == std::u32string::npos ? 0 : static_cast<int>(start) + 1);
    const size_t nextEnd = chars_.find(U'\n', lineEnd + 1);
    const int end = nextEnd == std::u32string::npos ? len : static_cast<int>(nextEnd);
    // In "abc\nde" from 3 the column is 3, and 4 + 3 = 7 is cut to the end of the text, 6.
    const int p = std::min(static_cast<int>(lineEnd) + 1 + column, end);
    SetSelection(shift ? anchor_ : p, p);
}

// --- editing ---------------------------------------------------------------------------------------

void InputField::ChangedByUser() {
    // Callers must have updated chars_, anchor_ and focus_ already. text_ is rebuilt first because
    // the label and the handlers read it.
    text_ = EncodeUtf8(chars_);
    UpdateLabel();
    onValueChanged_.Invoke(text_);
    NotifySelection();
}

void InputField::DeleteSelection() {
    // Changes the buffer and caret without telling anyone; the caller must follow with
    // ChangedByUser.
    const int s = std::min(anchor_, focus_), e = std::max(anchor_, focus_);
    chars_.erase(static_cast<size_t>(s), static_cast<size_t>(e - s));
    anchor_ = focus_ = s;
}

void InputField::Append(char32_t ch) {
    if (readOnly_) return;
    if (ch < 0x20 && ch != U'\t') return;
    if (ch == U'\t' && lineType_ == LineType::SingleLine) return;
    const int selection = std::abs(anchor_ - focus_);
    // Selected characters are about to be replaced, so they do not count: with a limit of 5, a
    // full field with 2 selected counts as 3 and accepts a character.
    if (characterLimit_ > 0 && static_cast<int>(chars_.size()) - selection >= characterLimit_) return;
    const int pos = std::min(anchor_, focus_);
    // Validation has to see the text as it will be without the selection, or replacing a selected
    // "-5" with "-" would be refused. Working on a copy leaves text and selection intact if the
    // character is refused.
    std::u32string without = chars_;
    without.erase(static_cast<size_t>(pos), static_cast<size_t>(selection));
    if (validator_)
        ch = validator_(EncodeUtf8(without), pos, ch);
    else if (validation_ != CharacterValidation::None)
        ch = Validate(validation_, without, pos, ch);
    if (ch == 0) return;
    without.insert(without.begin() + pos, ch);
    chars_ = std::move(without);
    anchor_ = focus_ = pos + 1;
    ChangedByUser();
}

void InputField::Insert(char32_t ch) {
    // A line break in a multi-line field: limited, not validated.
    if (readOnly_) return;
    const int selection = std::abs(anchor_ - focus_);
    if (characterLimit_ > 0 && static_cast<int>(chars_.size()) - selection >= characterLimit_) return;
    // Comes after the limit check, so a refused break does not cost the user the selection. It
    // also leaves focus_ at the insertion point.
    DeleteSelection();
    chars_.insert(chars_.begin() + focus_, ch);
    anchor_ = focus_ = focus_ + 1;
    ChangedByUser();
}

void InputField::Backspace() {
    if (readOnly_) return;
    if (HasSelection()) {
        DeleteSelection();
    } else if (focus_ > 0) {
        chars_.erase(static_cast<size_t>(focus_ - 1), 1);
        anchor_ = focus_ = focus_ - 1;
    } else {
        // At the start there is nothing to remove, so no change event is raised.
        return;
    }
    ChangedByUser();
}

void InputField::ForwardDelete() {
    if (readOnly_) return;
    if (HasSelection()) {
        DeleteSelection();
    } else if (focus_ < static_cast<int>(chars_.size())) {
        // The caret stays where it is, as the following text moves up to it.
        chars_.erase(static_cast<size_t>(focus_), 1);
    } else {
        return;
    }
    ChangedByUser();
}

void InputField::Submit() {
    // Here Return is just another character and the edit goes on; the other two line types submit.
    if (lineType_ == LineType::MultiLineNewline) {
        Insert(U'\n');
        return;
    }
    // Raised while the field is still focused, so onSubmit comes before the onEndEdit from
    // DeactivateInputField.
    onSubmit_.Invoke(text_);
    DeactivateInputField();
}

bool InputField::ProcessTyping(const std::string& utf8) {
    if (!focused_ || readOnly_) return false;
    for (char32_t cp : DecodeUtf8(utf8)) {
        if (!focused_) break;  // Return ended the edit: the rest goes nowhere
        if (cp == U'\n' || cp == U'\r')
            Submit();
        else if (cp == U'\b')
            Backspace();
        else
            Append(cp);
    }
    // True means the field was able to take input, even if validation or the limit refused every
    // character.
    return true;
}

// --- focus -----------------------------------------------------------------------------------------

void InputField::ActivateInputField() {
    if (focused_ || !gameObject() || !isActiveAndEnabled()) return;
    // Set before SetSelection raises events, so a handler that activates the field again returns
    // at the test above.
    focused_ = true;
    wasCanceled_ = false;
    const int end = static_cast<int>(chars_.size());
    SetSelection(focusSelectAll_ ? 0 : end, end);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first, so a handler that deactivates the field again cannot raise onEndEdit twice.
    // Collapsing the selection raises onEndTextSelection ahead of onEndEdit.
    focused_ = false;
    SetSelection(focus_, focus_);
    onEndEdit_.Invoke(text_);
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
    onSelect_.Invoke(text_);
}

void InputField::OnDeselect(BaseEventData& eventData) {
    // Ending the edit first puts onEndEdit before onDeselect.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
    onDeselect_.Invoke(text_);
}

void InputField::Start() { UpdateLabel(); }

void InputField::OnDisable() {
    // An object about to be destroyed just drops its focus, without onEndEdit or selection events;
    // a plain disable ends the edit in full.
    if (gameObject()->IsDestroyPending())
        focused_ = false;
    else
        DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!focused_ || !isActiveAndEnabled()) return;
    const std::string& typed = Input::inputString();
    if (!typed.empty() && !readOnly_)
        for (char32_t cp : DecodeUtf8(typed))
            if (cp >= 0x20 || cp == U'\t') Append(cp);  // control characters come as keys below
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    // focused_ is tested again for each key because a handler or an earlier key may have ended the
    // edit. If Return submits, Escape in the same frame is ignored and wasCanceled_ stays false.
    if (focused_ && Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (focused_ && Input::GetKeyDown(KeyCode::Delete)) ForwardDelete();
    if (focused_ && Input::GetKeyDown(KeyCode::LeftArrow)) MoveLeft(shift);
    if (focused_ && Input::GetKeyDown(KeyCode::RightArrow)) MoveRight(shift);
    if (focused_ && Input::GetKeyDown(KeyCode::UpArrow)) MoveUp(shift);
    if (focused_ && Input::GetKeyDown(KeyCode::DownArrow)) MoveDown(shift);
    if (focused_ && Input::GetKeyDown(KeyCode::Home)) MoveTextStart(shift);
    if (focused_ && Input::GetKeyDown(KeyCode::End)) MoveTextEnd(shift);
    if (focused_ && Input::GetKeyDown(KeyCode::Return)) Submit();
    if (focused_ && Input::GetKeyDown(KeyCode::Escape)) {
        // Set before the edit ends, so an onEndEdit handler can tell Escape from Return. The typed
        // text is kept.
        wasCanceled_ = true;
        DeactivateInputField();
    }
}

// --- pointer ---------------------------------------------------------------------------------------

int InputField::PositionAt(const Vector2& screenPoint) const {
    Text* label = textComponent();
    if (!label || !label->rectTransform() || chars_.empty()) return static_cast<int>(chars_.size());
    Vector2 local;
    // If the point cannot be mapped, the caret position is returned, which leaves the focus end
    // where it was.
    if (!label->rectTransform()->ScreenPointToLocalPoint(screenPoint, local)) return focus_;
    const std::u32string shown = DecodeUtf8(displayedText());
    const FontMetrics& m = Text::fontMetrics();
    const float lineHeight = m.lineHeight(label->font(), label->fontSize(), label->fontStyle()) * label->lineSpacing();
    const Rect r = label->rectTransform()->rect();
    const int line = lineHeight > 0.0f ? std::max(0, static_cast<int>((r.yMax() - local.y) / lineHeight)) : 0;
    // The start and end of that line.
    size_t begin = 0;
    for (int l = 0; l < line; ++l) {
        const size_t nl = shown.find(U'\n', begin);
        // A point below the last line maps to the end of the text.
        if (nl == std::u32string::npos) return static_cast<int>(shown.size());
        begin = nl + 1;
    }
    size_t end = shown.find(U'\n', begin);
    if (end == std::u32string::npos) end = shown.size();
    float width = 0.0f;
    for (size_t i = begin; i < end; ++i)
        width += m.advance(label->font(), label->fontSize(), label->fontStyle(), shown[i]);
    // Relies on the alignment values running in rows of three, in the order left, centre, right.
    const int col = static_cast<int>(label->alignment()) % 3;
    float x = r.xMin();
    if (col == 1) x = r.x + (r.width - width) * 0.5f;
    if (col == 2) x = r.xMax() - width;
    for (size_t i = begin; i < end; ++i) {
        const float adv = m.advance(label->font(), label->fontSize(), label->fontStyle(), shown[i]);
        // The nearer side of a character wins: for one starting at 10 and 8 wide, 13 puts the
        // caret before it and 15 after it.
        if (local.x < x + adv * 0.5f) return static_cast<int>(i);
        x += adv;
    }
    return static_cast<int>(end);
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    if (!MayPress(eventData)) return;
    // Read before the selection can focus the field. A press that starts the edit keeps the
    // selection made by ActivateInputField; moving the caret takes a press during an edit.
    const bool hadFocus = focused_;
    Selectable::OnPointerDown(eventData);
    // A field takes the selection (and so the focus) whatever its navigation says.
    if (IsInteractable()) {
        EventSystem* es = EventSystem::current();
        // Skipped while the EventSystem is already changing its selection, so this press does not
        // start a nested change.
        if (es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
        // Still selected after Return ended the edit: selecting again changes nothing, so focus here.
        ActivateInputField();
    }
    // A press in a field already being edited moves the caret there.
    if (hadFocus && focused_) {
        const int p = PositionAt(eventData.position);
        const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        SetSelection(shift ? anchor_ : p, p);
    }
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    // Covers a click that arrives while the field is not being edited; after a press that focused
    // it, this does nothing.
    if (!focused_ && IsInteractable() && isActiveAndEnabled()) ActivateInputField();
}

void InputField::OnBeginDrag(PointerEventData& eventData) {
    if (!MayPress(eventData) || !focused_) return;
    // The anchor stays where the press put it and the focus end follows the pointer, so dragging
    // back past the anchor selects backwards.
    SetSelection(anchor_, PositionAt(eventData.position));
}

void InputField::OnDrag(PointerEventData& eventData) {
    if (!MayPress(eventData) || !focused_) return;
    SetSelection(anchor_, PositionAt(eventData.position));
}

// Nothing is left to do, as OnDrag has already stored and reported the selection.
void InputField::OnEndDrag(PointerEventData&) {}
