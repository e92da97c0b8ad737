#pragma once
// Helpers for tests and bots: reach widgets by their path of object names from a root
// ("Canvas/MainMenu/PlayBtn"), press them, type into them, and dump what is on screen.
//
// Press and TypeText refuse (returning false and logging one line "[UI] Press refused: <path> <reason>"
// or "[UI] TypeText refused: <path> <reason>") when the object is missing, not active in the hierarchy,
// its Selectable is not interactable, or a canvas group above it is not interactable.
#include <string>

class GameObject;

class UI {
public:
    // The object at `path` among the loaded scenes: the first segment names a root object, the rest
    // children by name. Inactive objects are found too; an active match is preferred.
    static GameObject* Find(const std::string& path);
    // The path of names from the object's root.
    static std::string PathOf(const GameObject* go);

    // Taps the object as a finger would: enter, down, up, click and exit, so Button.onClick fires, a
    // Toggle flips, a Dropdown opens, an InputField is selected.
    static bool Press(const std::string& path);
    static bool Press(GameObject* go);

    // Focuses the input field at `path` (caret at the end) and types `text` into it as the keyboard
    // would ("\n" is Return).
    static bool TypeText(const std::string& path, const std::string& text);
    static bool TypeText(GameObject* go, const std::string& text);

    // The visible tree under `root` (every active root canvas when null), one object per line indented
    // by depth: name, then the widgets on it in brackets, then its screen rect.
    static std::string Describe(const GameObject* root = nullptr);
    static std::string Describe(const std::string& path);
};
