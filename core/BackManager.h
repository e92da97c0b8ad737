#pragma once
// The stack of "back" actions driven by the device's back key (Escape on the desktop).
#include <vector>

#include "core/Singleton.h"
#include "core/VoidCallback.h"

namespace Orvan {

class BackManager : public Common::Singleton<BackManager> {
public:
    std::vector<VoidCallback> backCalls;  // top is the last element
    VoidCallback lastBackCall;            // taken when the stack is empty
    bool canBack = true;
    VoidCallback canNotBackCall;  // called on a refused press; may be empty

    static inline bool LastBackCallEnabled = true;
    static inline bool RemoveAllOnSceneLoad = true;

    static void RegisterBack(VoidCallback backCall);
    static void RemoveBack();
    static void RemoveAll();
    static bool PerformBack();
    static bool CanBack();
    static void SetCanBack(bool canBack, VoidCallback backCall);
    static void SetLastBackCall(VoidCallback call);
    static void Init(VoidCallback lastBackCall, bool lastBackCallEnabled, bool removeAllOnSceneLoad);

    void Update() override;

private:
    int sceneLoadedListener = 0;
};

}  // namespace Orvan
