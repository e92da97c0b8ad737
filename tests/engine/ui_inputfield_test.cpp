// InputField: typing from Input, the character limit in code points, content-type validation, the end
// of an edit, silent writes and the selection events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UI.h"
#include "ui_fixture.h"

namespace {

// Each test gets a field reachable by the path Canvas/Name, with a label and a placeholder under
// it. Its listeners append one string per event to `events`, so a single list comparison proves
// which events were raised, with what payload and in what order. Tests call `events.clear()` to
// leave out whatever their own preparation raised.
class UiInputFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        // Centred 100 above the middle of the 1280 x 720 screen, the field covers x 490..790 and y
        // 440..480, so a tap at (10, 10) misses it.
        field = MakeWidget<InputField>("Name", canvas, {0, 100}, {300, 40});
        label = CreateUIObject("Text", field->transform())->AddComponent<Text>();
        placeholder = CreateUIObject("Placeholder", field->transform())->AddComponent<Text>();
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        field->onValueChanged().AddListener([this](std::string t) { events.push_back("changed:" + t); });
        field->onEndEdit().AddListener([this](std::string t) { events.push_back("end:" + t); });
        field->onSubmit().AddListener([this](std::string t) { events.push_back("submit:" + t); });
        field->onSelect().AddListener([this](std::string) { events.push_back("select"); });
        field->onDeselect().AddListener([this](std::string) { events.push_back("deselect"); });
        field->onTextSelection().AddListener([this](std::string, int s, int e) {
            events.push_back("sel:" + std::to_string(s) + "," + std::to_string(e));
        });
        field->onEndTextSelection().AddListener([this](std::string, int, int) { events.push_back("endsel"); });
    }
    // Runs three frames after queuing the tap, so focus and event checks can follow the call
    // directly.
    void Tap(Vector2 at) {
        ScriptedInput::Tap(at);
        Step(3);
    }
    GameObject* canvas = nullptr;
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> events;
};

TEST_F(UiInputFieldTest, CharacterLimitCountsCodePoints) {
    field->SetCharacterLimit(5);
    // Eight code points are typed and the call still returns true: input past the limit is
    // dropped, not refused.
    ASSERT_TRUE(UI::TypeText("Canvas/Name", "مرحبا بك"));
    EXPECT_EQ(field->text(), "مرحبا");  // five letters, ten bytes
    // The caret counts code points as well; a byte offset would be 10 here.
    EXPECT_EQ(field->caretPosition(), 5);

    // Each emoji takes four bytes, so the five that are kept make 20 bytes.
    field->SetText("😀😀😀😀😀😀");
    EXPECT_EQ(field->text(), "😀😀😀😀😀");
    // Broken UTF-8 becomes replacement characters, one per maximal bad subpart, never a cut character.
    field->SetText("ab\xC3");
    // 0xC3 opens a two-byte sequence that never continues; it becomes one U+FFFD, written here as
    // its bytes EF BF BD.
    EXPECT_EQ(field->text(), "ab\xEF\xBF\xBD");
    // The literal is split because b is a hex digit: "\x82b" would be read as one escape.
    field->SetText(
        "a\xE2\x82"
        "b\x80");  // a cut three-byte sequence, then a stray continuation byte
    // E2 82 counts as one bad subpart and gives one U+FFFD, not two; the lone 80 gives its own.
    // The result has four code points, below the limit of five.
    EXPECT_EQ(field->text(),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    field->SetText("abcdefgh");
    EXPECT_EQ(field->text(), "abcde");
}

TEST_F(UiInputFieldTest, ContentTypesFilterWhatIsTyped) {
    using CT = InputField::ContentType;
    // `text` is the stored value and `shown` what the label draws; they differ for the masked
    // types, Password and Pin.
    struct Case {
        CT type;
        const char* typed;
        const char* text;
        const char* shown;
    };
    // Position decides as much as the character does. A minus counts at the start alone, so
    // "-12a3-" gives -123 and "5-5" gives 55. A second decimal point is dropped. Name drops a
    // leading or doubled space and capitalises after a space but not after an apostrophe. The
    // e-mail row loses its leading dot, its second @ and the second of two dots in a row.
    const Case cases[] = {
        {CT::Standard, "Hi 5!", "Hi 5!", "Hi 5!"},
        {CT::IntegerNumber, "-12a3-", "-123", "-123"},
        {CT::IntegerNumber, "5-5", "55", "55"},
        {CT::IntegerNumber, "١٢", "", ""},  // Arabic-Indic digits are not ASCII digits
        {CT::DecimalNumber, "3.1.4,5", "3.145", "3.145"},
        {CT::Alphanumeric, "ab_C 9!", "abC9", "abC9"},
        {CT::Name, "john o'neil", "John O'neil", "John O'neil"},
        {CT::Name, "JOHN", "John", "John"},
        {CT::Name, " a  b", "A B", "A B"},
        {CT::Name, "محمد علي", "محمد علي", "محمد علي"},
        {CT::EmailAddress, ".me@x@y..z", "me@xy.z", "me@xy.z"},
        {CT::Password, "secret", "secret", "******"},
        {CT::Pin, "12ab34", "1234", "****"},
    };
    field->SetOnFocusSelectAll(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetContentType(c.type);
        // Each row starts from an empty field, so the text left by the row before cannot mix with
        // the new input.
        field->SetTextWithoutNotify("");
        field->ActivateInputField();
        // Hands the string straight to the field without going through Input, so no frame has to
        // run before the checks.
        field->ProcessTyping(c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(label->text(), c.shown);
        // Ends the edit so that the next row changes the content type of a field that is not being
        // edited.
        field->DeactivateInputField();
    }
    // A content type sets the line type; programmatic text is validated too.
    field->SetContentType(CT::IntegerNumber);
    EXPECT_EQ(field->lineType(), InputField::LineType::SingleLine);
    // The x and the line break are both filtered out, which joins the digits to 421.
    field->SetText("4x2\n1");
    EXPECT_EQ(field->text(), "421");
}

TEST_F(UiInputFieldTest, TypingComesFromInputWhileFocused) {
    ScriptedInput::TypeText("ignored");
    Step(2);
    EXPECT_EQ(field->text(), "");

    Tap(CentreOf(field->gameObject()));
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), field->gameObject());
    ScriptedInput::TypeText("héllo");
    Step();
    // Exactly "héllo": the text typed before the tap was not kept back for the moment the field
    // got focus.
    EXPECT_EQ(field->text(), "héllo");
    // The placeholder is hidden by disabling its Text component once the field holds text.
    EXPECT_FALSE(placeholder->enabled());
    ScriptedInput::TapKey(KeyCode::Backspace);
    Step(2);
    EXPECT_EQ(field->text(), "héll");
    // Home moves the caret in front of the first letter, so the next character is inserted there
    // instead of appended.
    ScriptedInput::TapKey(KeyCode::Home);
    Step(2);
    ScriptedInput::TypeText("¡");
    Step();
    EXPECT_EQ(field->text(), "¡héll");

    // Tapping elsewhere ends the edit and drops the selection.
    events.clear();
    Tap(Vector2(10, 10));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events, (std::vector<std::string>{"end:¡héll", "deselect"}));
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
}

TEST_F(UiInputFieldTest, ReturnEndsASingleLineEdit) {
    // Focusing would otherwise select the whole text, and the "\nd" typed further down would
    // replace "abc" instead of extending it.
    field->SetOnFocusSelectAll(false);
    ASSERT_TRUE(UI::TypeText("Canvas/Name", "abc"));
    events.clear();
    ScriptedInput::TapKey(KeyCode::Return);
    Step(2);
    // The submit event comes before the end of the edit, and there is no "deselect" because Return
    // does not clear the selected object.
    EXPECT_EQ(events, (std::vector<std::string>{"submit:abc", "end:abc"}));
    EXPECT_FALSE(field->isFocused());
    // Still the selected object, and a tap focuses it again.
    Tap(CentreOf(field->gameObject()));
    EXPECT_TRUE(field->isFocused());

    // A multi-line field takes Return as a new line; a submit field ends on it.
    field->SetLineType(InputField::LineType::MultiLineNewline);
    ASSERT_TRUE(UI::TypeText("Canvas/Name", "\nd"));
    EXPECT_EQ(field->text(), "abc\nd");
    EXPECT_TRUE(field->isFocused());
    field->SetLineType(InputField::LineType::MultiLineSubmit);
    events.clear();
    // The e is inserted, the line break submits and ends the edit, and the f is lost: no change
    // event follows the end, yet the call returns true.
    ASSERT_TRUE(UI::TypeText("Canvas/Name", "e\nf"));
    EXPECT_EQ(events, (std::vector<std::string>{"changed:abc\nde", "submit:abc\nde", "end:abc\nde"}));
}

TEST_F(UiInputFieldTest, SetTextWithoutNotifyRaisesNothing) {
    field->SetTextWithoutNotify("quiet");
    EXPECT_EQ(field->text(), "quiet");
    EXPECT_EQ(label->text(), "quiet");
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_TRUE(events.empty());

    field->SetText("loud");
    // Setting the same text again raises no second event.
    field->SetText("loud");
    EXPECT_EQ(events, std::vector<std::string>{"changed:loud"});
    field->SetTextWithoutNotify("");
    // A silent write still refreshes the visuals: the placeholder returns when the text becomes
    // empty.
    EXPECT_TRUE(placeholder->enabled());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(UiInputFieldTest, SelectionEventsReportStartAndEnd) {
    field->SetTextWithoutNotify("plate");
    Tap(CentreOf(field->gameObject()));  // focusing selects everything
    // The selection event arrives before the select event.
    EXPECT_EQ(events, (std::vector<std::string>{"sel:0,5", "select"}));
    events.clear();
    // End without Shift collapses the selection, which is reported as its end, and leaves the
    // caret behind the last letter.
    ScriptedInput::TapKey(KeyCode::End);
    Step(2);
    EXPECT_EQ(events, std::vector<std::string>{"endsel"});
    EXPECT_EQ(field->caretPosition(), 5);

    events.clear();
    // Shift stays down over both arrow taps, so each one moves the focus end of the selection by
    // one while the anchor stays at 5.
    ScriptedInput::PressKey(KeyCode::LeftShift);
    ScriptedInput::TapKey(KeyCode::LeftArrow);
    Step(3);
    ScriptedInput::TapKey(KeyCode::LeftArrow);
    Step(2);
    ScriptedInput::ReleaseKey(KeyCode::LeftShift);
    Step();
    // The event gives the bounds in ascending order; the direction shows only in anchor 5 and
    // focus 3 below.
    EXPECT_EQ(events, (std::vector<std::string>{"sel:4,5", "sel:3,5"}));
    EXPECT_EQ(field->selectionAnchorPosition(), 5);
    EXPECT_EQ(field->selectionFocusPosition(), 3);

    // Typing replaces the selection.
    events.clear();
    // The selection 3..5 covers "te", so X turns "plate" into "plaX". The change is reported
    // before the end of the selection.
    ScriptedInput::TypeText("X");
    Step();
    EXPECT_EQ(field->text(), "plaX");
    EXPECT_EQ(events, (std::vector<std::string>{"changed:plaX", "endsel"}));
}

TEST_F(UiInputFieldTest, ReadOnlyAndNonInteractableFieldsRefuseTyping) {
    field->SetReadOnly(true);
    EXPECT_FALSE(UI::TypeText("Canvas/Name", "x"));
    EXPECT_TRUE(Logged("[UI] TypeText refused: Canvas/Name is read-only")) << LogText();
    // Lifted before the next check so that the second refusal can have only the interactable flag
    // as its reason.
    field->SetReadOnly(false);
    field->SetInteractable(false);
    EXPECT_FALSE(UI::TypeText("Canvas/Name", "x"));
    EXPECT_TRUE(Logged("[UI] TypeText refused: Canvas/Name is not interactable")) << LogText();
    EXPECT_EQ(field->text(), "");
}

}  // namespace
