/*
 * Connects the Button on the same game object to the back stack; without one, Awake logs an error
 * and adds no listener.
 */
#include "core/BackButton.h"

#include "core/BackManager.h"
#include "engine/object/Debug.h"
#include "engine/ui/Button.h"

namespace Orvan {

void BackButton::Awake() {
    auto* button = GetComponent<Button>();
    if (!button) {
        Debug::LogError("[BackButton]: No button attached to this game object.", this);
        return;
    }
    button->onClick().AddListener([] { BackManager::PerformBack(); }, this);
}

}  // namespace Orvan
