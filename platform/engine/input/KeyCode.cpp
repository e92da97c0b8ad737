/*
 * Maps key codes to names and back through one table indexed by enum value, so both directions
 * agree. The table is built on the first lookup and kept until exit, which keeps the returned
 * string views valid. An enumerator without a set call in BuildNames would have an empty name.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace {

std::array<std::string, kKeyCodeCount> BuildNames() {
    std::array<std::string, kKeyCodeCount> n;
    auto set = [&](KeyCode k, std::string s) { n[static_cast<size_t>(k)] = std::move(s); };
    set(KeyCode::None, "None");
    set(KeyCode::Backspace, "Backspace");
    set(KeyCode::Tab, "Tab");
    set(KeyCode::Return, "Return");
    set(KeyCode::Escape, "Escape");
    set(KeyCode::Space, "Space");
    // Relies on Alpha0 to Alpha9 being consecutive in the enum: i = 7 gives Alpha7.
    for (int i = 0; i <= 9; ++i)
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i), "Alpha" + std::to_string(i));
    for (int i = 0; i < 26; ++i)
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i), std::string(1, static_cast<char>('A' + i)));
    set(KeyCode::UpArrow, "UpArrow");
    set(KeyCode::DownArrow, "DownArrow");
    set(KeyCode::LeftArrow, "LeftArrow");
    set(KeyCode::RightArrow, "RightArrow");
    set(KeyCode::LeftShift, "LeftShift");
    set(KeyCode::RightShift, "RightShift");
    set(KeyCode::LeftControl, "LeftControl");
    set(KeyCode::RightControl, "RightControl");
    set(KeyCode::LeftAlt, "LeftAlt");
    set(KeyCode::Delete, "Delete");
    set(KeyCode::Home, "Home");
    set(KeyCode::End, "End");
    // Counts from 1 to match the key labels, hence the - 1: i = 12 gives F1 + 11, which is F12.
    for (int i = 1; i <= 12; ++i)
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i - 1), "F" + std::to_string(i));
    set(KeyCode::Mouse0, "Mouse0");
    set(KeyCode::Mouse1, "Mouse1");
    set(KeyCode::Mouse2, "Mouse2");
    return n;
}

const std::array<std::string, kKeyCodeCount>& Names() {
    static const auto names = BuildNames();
    return names;
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    const int i = static_cast<int>(key);
    // A cast can produce any int, so the range is checked before indexing.
    if (i < 0 || i >= kKeyCodeCount) return Names()[0];
    return Names()[static_cast<size_t>(i)];
}

KeyCode KeyCodeFromName(std::string_view name) {
    // Linear scan for an exact, case-sensitive match: "a" does not find A.
    const auto& n = Names();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<KeyCode>(i);
    return KeyCode::None;
}
