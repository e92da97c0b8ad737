/*
 * Turns a back request, from Escape or a direct PerformBack call, into at most one action: the
 * refusal callback while back is blocked, otherwise the newest registered callback, otherwise the
 * fallback. The callbacks live on the singleton instance, while the two switches set by Init are
 * static.
 */
#include "core/BackManager.h"

#include "engine/input/Input.h"
#include "engine/object/SceneManager.h"

namespace Orvan {

void BackManager::RegisterBack(VoidCallback backCall) { Instance()->backCalls.push_back(std::move(backCall)); }

// Drops the newest entry without running it; an empty stack is left alone.
void BackManager::RemoveBack() {
    auto* self = Instance();
    if (!self->backCalls.empty()) self->backCalls.pop_back();
}

void BackManager::RemoveAll() { Instance()->backCalls.clear(); }

bool BackManager::PerformBack() {
    auto* self = Instance();
    if (!self->canBack) {
        if (self->canNotBackCall) self->canNotBackCall();
        return false;
    }
    if (!self->backCalls.empty()) {
        // Taken off the stack before it runs, so the callback can register or remove entries
        // itself. Popping afterwards would remove an entry it had just pushed.
        VoidCallback top = std::move(self->backCalls.back());
        self->backCalls.pop_back();
        if (top) top();
        // An empty callback on top still uses up the request.
        return true;
    }
    if (LastBackCallEnabled) {
        if (self->lastBackCall) self->lastBackCall();
        return true;
    }
    return false;
}

bool BackManager::CanBack() { return Instance()->canBack; }

void BackManager::SetCanBack(bool canBack, VoidCallback backCall) {
    auto* self = Instance();
    self->canBack = canBack;
    self->canNotBackCall = std::move(backCall);
}

void BackManager::SetLastBackCall(VoidCallback call) { Instance()->lastBackCall = std::move(call); }

void BackManager::Init(VoidCallback lastBackCall, bool lastBackCallEnabled, bool removeAllOnSceneLoad) {
    LastBackCallEnabled = lastBackCallEnabled;
    RemoveAllOnSceneLoad = removeAllOnSceneLoad;
    auto* self = Instance();
    self->lastBackCall = std::move(lastBackCall);
    // Without this, a second Init would leave two listeners. 0 means none has been added yet.
    if (self->sceneLoadedListener) SceneManager::sceneLoaded().RemoveListener(self->sceneLoadedListener);
    self->sceneLoadedListener = SceneManager::sceneLoaded().AddListener(
        [](Scene, LoadSceneMode mode) {
            // Additive loads keep the stack, since the scenes already open stay.
            if (mode == LoadSceneMode::Single && RemoveAllOnSceneLoad) RemoveAll();
        },
        self);
}

void BackManager::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) PerformBack();
}

}  // namespace Orvan
