#pragma once
// Start-up component: starts the push SDK with the build's push application id, shows foreground
// notifications as system notifications, logs this device's push user id and asks the user for
// permission on every start (the system decides whether it shows the question again).
#include "engine/object/Behaviour.h"

class PushInit : public MonoBehaviour {
public:
    void Start() override;
};
