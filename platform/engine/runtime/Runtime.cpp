// The runtime wires the engine's modules into the frame: the object module makes the state, then each
// module above it installs its own stage and shutdown hooks, in the order the frame documents.
#include "engine/assets/PlayerPrefs.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioBackend.h"
#include "engine/input/Input.h"
#include "engine/object/Engine.h"
#include "engine/object/internal/EngineState.h"
#include "engine/render/RenderBackend.h"
#include "engine/tween/TweenManager.h"

void Engine::Init(const EngineConfig& config) {
    engine_detail::InitCore(config);
    Input::Install();
    TweenManager::Install();
    RenderBackend::Install();
    AudioBackend::Install();
    Resources::Install();
    PlayerPrefs::Install(config);
}
