#pragma once
// Keys and mouse buttons as the engine names them. Escape doubles as the phone's back key.
#include <string_view>

enum class KeyCode {
    None,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    Delete,
    Home,
    End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0,
    Mouse1,
    Mouse2,
};

// Number of key codes (for tables indexed by key).
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Mouse2) + 1;

// "A", "Space", "Mouse0", ...; "None" for values outside the enum.
std::string_view KeyCodeName(KeyCode key);
// The inverse of KeyCodeName; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
