#pragma once
// Per-map switches placed in a map scene.
#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"

class SceneSettings : public MonoBehaviour {
public:
    bool EnableTopCamera = true;

    // Raised when a map's settings start, with that map's EnableTopCamera: the gameplay scene's player
    // camera takes its top-view mode from it.
    static Event<bool>& OnMapStart();

    void Start() override;
};
