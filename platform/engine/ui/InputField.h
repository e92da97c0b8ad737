#pragma once
// An editable text field. While focused (selected, or ActivateInputField) it takes the text typed this
// frame from Input::inputString() and the editing keys from Input key downs: Backspace, Delete, the
// arrows (Shift extends the selection), Home, End, Return (ends the edit of a single-line or submit
// field, a new line in a multi-line one) and Escape (ends the edit). Every typed character goes
// through the content type's validation and the character limit, which count code points, not bytes.
// Positions (caret, selection) are code-point indices.
//
// Events: onValueChanged(text) after every change made by typing or SetText; onSubmit(text) when Return
// ends the edit; onEndEdit(text) whenever the edit ends; onSelect / onDeselect(text) with the
// EventSystem selection; onTextSelection(text, start, end) when a non-empty selection is made or changes,
// onEndTextSelection(text, start, end) when it is cleared. SetTextWithoutNotify raises none of them.
#include <functional>
#include <string>
#include <utility>

#include "engine/math/Vector2.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"

class Graphic;
class Text;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom,
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
    enum class InputType { Standard, AutoCorrect, Password };
    enum class CharacterValidation { None, Integer, Decimal, Alphanumeric, Name, EmailAddress };
    enum class KeyboardType {
        Default,
        ASCIICapable,
        NumbersAndPunctuation,
        URL,
        NumberPad,
        PhonePad,
        NamePhonePad,
        EmailAddress,
        Social,
        Search,
        DecimalPad,
    };
    // Returns the character to insert (possibly changed), or 0 to refuse it.
    using Validator = std::function<char32_t(const std::string& text, int charIndex, char32_t addedChar)>;

    InputField() = default;
    ~InputField() override = default;

    const std::string& text() const { return text_; }
    // Validated (for the content type), single-line fields lose their line breaks and tabs, cut to the
    // character limit; raises onValueChanged when the text changes.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    // 0 = no limit. Applies to typing and to later SetText calls; the current text is left as it is.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    // Setting a content type other than Custom sets lineType, inputType, keyboardType and
    // characterValidation to match it.
    ContentType contentType() const { return contentType_; }
    void SetContentType(ContentType type);
    LineType lineType() const { return lineType_; }
    void SetLineType(LineType type);
    bool multiLine() const { return lineType_ != LineType::SingleLine; }
    InputType inputType() const { return inputType_; }
    void SetInputType(InputType type);
    CharacterValidation characterValidation() const { return validation_; }
    void SetCharacterValidation(CharacterValidation v);
    KeyboardType keyboardType() const { return keyboardType_; }
    void SetKeyboardType(KeyboardType t);
    // Replaces the content type's validation when set.
    const Validator& onValidateInput() const { return validator_; }
    void SetOnValidateInput(Validator v) { validator_ = std::move(v); }
    bool readOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    char32_t asteriskChar() const { return asterisk_; }
    void SetAsteriskChar(char32_t c);
    bool shouldHideMobileInput() const { return hideMobileInput_; }
    void SetShouldHideMobileInput(bool v) { hideMobileInput_ = v; }
    // Focusing selects the whole text.
    bool onFocusSelectAll() const { return focusSelectAll_; }
    void SetOnFocusSelectAll(bool v) { focusSelectAll_ = v; }
    float caretBlinkRate() const { return caretBlinkRate_; }
    void SetCaretBlinkRate(float r) { caretBlinkRate_ = r; }

    // The label showing the text (asterisks for passwords); the field writes it.
    Text* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Text* t);
    // Shown while the text is empty.
    Graphic* placeholder() const { return placeholder_.get(); }
    void SetPlaceholder(Graphic* g);

    // The caret is the selection's focus end; setting it collapses the selection there.
    int caretPosition() const { return focus_; }
    void SetCaretPosition(int p);
    int selectionAnchorPosition() const { return anchor_; }
    void SetSelectionAnchorPosition(int p);
    int selectionFocusPosition() const { return focus_; }
    void SetSelectionFocusPosition(int p);
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);

    bool isFocused() const { return focused_; }
    bool wasCanceled() const { return wasCanceled_; }
    void ActivateInputField();
    void DeactivateInputField();
    // The text the label shows now.
    std::string displayedText() const;

    Event<std::string>& onValueChanged() { return onValueChanged_; }
    Event<std::string>& onEndEdit() { return onEndEdit_; }
    Event<std::string>& onSubmit() { return onSubmit_; }
    Event<std::string>& onSelect() { return onSelect_; }
    Event<std::string>& onDeselect() { return onDeselect_; }
    Event<std::string, int, int>& onTextSelection() { return onTextSelection_; }
    Event<std::string, int, int>& onEndTextSelection() { return onEndTextSelection_; }

    // Types as the keyboard would (while focused and not read-only): inserts each code point through
    // validation and the limit; "\n" acts as Return, "\b" as Backspace. Returns false when nothing
    // could be typed because the field is not focused or is read-only.
    bool ProcessTyping(const std::string& utf8);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void Start() override;
    void OnDisable() override;
    void Update() override;

    // The validation of a content type: the character to insert at `pos` of `text`, or 0.
    static char32_t Validate(CharacterValidation validation, const std::u32string& text, int pos, char32_t ch);

private:
    void SetTextInternal(const std::u32string& value, bool sendCallback);
    void SetSelection(int anchor, int focus);
    void NotifySelection();
    void UpdateLabel();
    void Append(char32_t ch);
    void Insert(char32_t ch);
    void DeleteSelection();
    void Backspace();
    void ForwardDelete();
    void Submit();
    void MoveLeft(bool shift);
    void MoveRight(bool shift);
    void MoveUp(bool shift);
    void MoveDown(bool shift);
    bool HasSelection() const { return anchor_ != focus_; }
    int ClampPos(int p) const;
    int PositionAt(const Vector2& screenPoint) const;
    void ChangedByUser();
    void EnforceContentType();
    void EnforceLimit();

    std::string text_;      // UTF-8, what text() hands out
    std::u32string chars_;  // the same, as code points
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    LineType lineType_ = LineType::SingleLine;
    InputType inputType_ = InputType::Standard;
    CharacterValidation validation_ = CharacterValidation::None;
    KeyboardType keyboardType_ = KeyboardType::Default;
    Validator validator_;
    bool readOnly_ = false;
    char32_t asterisk_ = U'*';
    bool hideMobileInput_ = false;
    bool focusSelectAll_ = true;
    float caretBlinkRate_ = 0.85f;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    int anchor_ = 0;
    int focus_ = 0;
    int reportedStart_ = 0;  // the selection last reported through onTextSelection
    int reportedEnd_ = 0;
    bool focused_ = false;
    bool wasCanceled_ = false;
    bool activating_ = false;
    Event<std::string> onValueChanged_;
    Event<std::string> onEndEdit_;
    Event<std::string> onSubmit_;
    Event<std::string> onSelect_;
    Event<std::string> onDeselect_;
    Event<std::string, int, int> onTextSelection_;
    Event<std::string, int, int> onEndTextSelection_;
};
