/*
 * Gathers SDL events in pending_ as they arrive and hands them over in one go when Poll runs.
 * Keys, text, mouse moves and mouse buttons become input events straight away, while sticks,
 * d-pad, wheel and view dragging only update member state that Poll later turns into axes, touch
 * pad movement and pinch fingers. Triggers and mapped touch buttons reach TouchControls at once,
 * through Button. Mouse positions pass through ToScreen, so SetWindowSize has to be given the
 * window's size before mouse events arrive.
 */
#include "backends/SdlInputBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/input/TouchControl.h"
#include "engine/input/TouchControls.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/ui/EventSystem.h"

namespace {

constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerPressed = 0.3f;
constexpr float kPinchStartSpread = 60.0f;
constexpr float kPinchMinSpread = 8.0f;

// The clamp is needed because -32768 / 32767 falls just below -1. A deflection of 0.575 gives
// (0.575 - 0.15) / 0.85 = 0.5, and full deflection still gives 1. Triggers go through the same
// curve.
float StickValue(Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(v) < kStickDeadZone) return 0.0f;
    // Rescaled so that the value starts at 0 just outside the dead zone.
    return (v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone);
}

// Something on screen takes a press at this point: a UI ray-cast target or an on-screen control.
bool OverUI(const Vector2& p) {
    if (!EventSystem::RaycastAll(p).empty()) return true;
    for (TouchControl* c : TouchControls::Controls()) {
        Rect r;
        if (c->GetScreenRect(r) && r.Contains(p)) return true;
    }
    return false;
}

}  // namespace

SdlInputBackend::~SdlInputBackend() { CloseControllers(); }

// The lower limit of 1 keeps ToScreen from dividing by zero, for instance when a window reports no
// size.
void SdlInputBackend::SetWindowSize(int width, int height) {
    windowW_ = std::max(1, width);
    windowH_ = std::max(1, height);
}

// SDL counts rows from the top, Screen from the bottom, hence the flip before scaling. With a
// 600-point window and a 1200-pixel screen, y = 599 becomes 0 and y = 0 becomes 599 * 1200 / 600 =
// 1198.
Vector2 SdlInputBackend::ToScreen(int x, int y) const {
    const float sx = static_cast<float>(x) * static_cast<float>(Screen::width()) / static_cast<float>(windowW_);
    const float sy =
        static_cast<float>(windowH_ - 1 - y) * static_cast<float>(Screen::height()) / static_cast<float>(windowH_);
    return Vector2(sx, sy);
}

// The layout's own key symbol is tried first and the physical position only when no symbol
// matched. The ranges rely on the letters, digits and function keys being consecutive in both
// enumerations: SDLK_c is two after SDLK_a, so it becomes KeyCode::A + 2.
KeyCode SdlInputBackend::MapKey(int key, int scancode) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        default: break;
    }
    // Keyboard layouts without Latin letters still drive the game by the key's place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (scancode - SDL_SCANCODE_A));
    return KeyCode::None;
}

// Feeds one controller button to two places: a named touch control, told directly, and a key,
// queued in pending_ until the next Poll. An empty name or KeyCode::None skips that half.
// heldKeys_ lets a key through only when its state changes, so a repeated press adds no second
// KeyDown and a release without a press adds no KeyUp.
void SdlInputBackend::Button(const std::string& touchButton, KeyCode key, bool down) {
    if (!touchButton.empty()) {
        if (down)
            TouchControls::PressButton(touchButton);
        else
            TouchControls::ReleaseButton(touchButton);
    }
    if (key == KeyCode::None) return;
    auto it = std::find(heldKeys_.begin(), heldKeys_.end(), key);
    if (down && it == heldKeys_.end()) {
        heldKeys_.push_back(key);
        pending_.KeyDown(key);
    } else if (!down && it != heldKeys_.end()) {
        heldKeys_.erase(it);
        pending_.KeyUp(key);
    }
}

// Joysticks for which SDL has no game controller mapping are skipped. An opened handle is owned by
// controllers_ until it is closed on removal or in CloseControllers.
void SdlInputBackend::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

void SdlInputBackend::CloseControllers() {
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    controllers_.clear();
}

bool SdlInputBackend::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is swallowed so that a held key gives one KeyDown; repeated characters
            // still arrive through SDL_TEXTINPUT.
            if (e.key.repeat) return true;
            const KeyCode k = MapKey(e.key.keysym.sym, e.key.keysym.scancode);
            if (k == KeyCode::None) return true;
            if (e.type == SDL_KEYDOWN)
                pending_.KeyDown(k);
            else
                pending_.KeyUp(k);
            return true;
        }
        case SDL_TEXTINPUT: pending_.Text(e.text.text); return true;
        case SDL_MOUSEMOTION: {
            // SDL also makes mouse events out of real touches and marks them with this id. They
            // are reported as handled but otherwise ignored.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            const Vector2 p = ToScreen(e.motion.x, e.motion.y);
            pending_.MouseMove(p);
            if (leftDown_) pending_.TouchMove(kMouseFinger, p);
            // Uses the previous position, so it must run before mouse_ is overwritten. Several
            // motions between two polls add up in viewDragDelta_.
            if (viewDrag_) viewDragDelta_ += p - mouse_;
            mouse_ = p;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const Vector2 p = ToScreen(e.button.x, e.button.y);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            if (button < 0) return true;
            pending_.MouseMove(p);
            mouse_ = p;
            if (button == 0) {
                if (down && !leftDown_) {
                    // A running wheel pinch is lifted before the mouse finger goes down, so that
                    // the press is the only touch. The fingers end where they last were, and
                    // leftover wheel movement is dropped.
                    if (pinch_) {
                        pending_.TouchEnd(kPinchFingerA, pinchCenter_ - Vector2(pinchSpread_, 0));
                        pending_.TouchEnd(kPinchFingerB, pinchCenter_ + Vector2(pinchSpread_, 0));
                        pinch_ = false;
                        pinchWheel_ = 0.0f;
                    }
                    leftDown_ = true;
                    pending_.MouseButtonDown(0);
                    pending_.TouchBegin(kMouseFinger, p);
                    // Decided once, at the press: a drag begun on the view stays a view drag when
                    // it later passes over a control, and one begun on a control never becomes
                    // one.
                    viewDrag_ = !OverUI(p);
                    viewDragDelta_ = Vector2::zero;
                } else if (!down && leftDown_) {
                    leftDown_ = false;
                    pending_.MouseButtonUp(0);
                    pending_.TouchEnd(kMouseFinger, p);
                    // Only noted here. Poll lets go of the touch pad after it has applied the
                    // movement still waiting in viewDragDelta_.
                    if (viewDrag_) viewDragReleased_ = true;
                    viewDrag_ = false;
                }
                return true;
            }
            if (down)
                pending_.MouseButtonDown(button);
            else
                pending_.MouseButtonUp(button);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const float dy = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            const float dx = static_cast<float>(e.wheel.x);
            pending_.MouseScroll(Vector2(dx, dy));
            // With the left button held the wheel still scrolls but starts no pinch, since the
            // mouse finger is already down.
            if (!leftDown_) pinchWheel_ += dy;
            return true;
        }
        // For this event SDL passes a device index, while the removal event below passes an
        // instance id. That is why removal has to search the open controllers.
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
                auto* c = static_cast<SDL_GameController*>(*it);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
                    SDL_GameControllerClose(c);
                    // Erasing invalidates the iterator, so the loop must stop here.
                    controllers_.erase(it);
                    break;
                }
            }
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const float v = StickValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: stickX_ = v; break;
                // SDL reports stick down as positive; the axes here take up as positive.
                case SDL_CONTROLLER_AXIS_LEFTY: stickY_ = -v; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: lookX_ = v; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: lookY_ = -v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    // Acts only when the threshold is crossed, not on each motion event. The
                    // comparison is made after the dead zone, so 0.3 is reached at 0.3 * 0.85 +
                    // 0.15 = 0.405 of the trigger's travel.
                    if ((v > kTriggerPressed) != gas_) Button("Gas", KeyCode::None, gas_ = v > kTriggerPressed);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    if ((v > kTriggerPressed) != brake_) Button("Brake", KeyCode::None, brake_ = v > kTriggerPressed);
                    break;
                default: break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: Button("Handbrake", KeyCode::Space, down); break;
                case SDL_CONTROLLER_BUTTON_B: Button("Nitrous", KeyCode::F, down); break;
                case SDL_CONTROLLER_BUTTON_X: Button("", KeyCode::C, down); break;
                // One button presses both touch controls together, and no key goes with it.
                case SDL_CONTROLLER_BUTTON_Y:
                    Button("Get-In", KeyCode::None, down);
                    Button("Exit-Car", KeyCode::None, down);
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Button("Sprint", KeyCode::LeftShift, down); break;
                case SDL_CONTROLLER_BUTTON_START: Button("", KeyCode::Return, down); break;
                case SDL_CONTROLLER_BUTTON_BACK: Button("", KeyCode::Escape, down); break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dpadX_ = down ? -1.0f : 0.0f; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dpadX_ = down ? 1.0f : 0.0f; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: dpadY_ = down ? 1.0f : 0.0f; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dpadY_ = down ? -1.0f : 0.0f; break;
                default: break;
            }
            return true;
        }
        default: return false;
    }
}

// Moves the gathered events into state first, then adds what has to be worked out per poll: axes,
// touch pad, pinch. The pinch part comes last because it returns early.
void SdlInputBackend::Poll(InputState& state) {
    state.TakeFrom(pending_);

    // Controller axes: held values, sent when they change and cleared at rest so that the keyboard's
    // axes (and scripted ones) show through.
    const float h = std::fabs(dpadX_) > std::fabs(stickX_) ? dpadX_ : stickX_;
    const float v = std::fabs(dpadY_) > std::fabs(stickY_) ? dpadY_ : stickY_;
    // sentH_ remembers the last value passed on. Without it a resting stick would clear the axis
    // on each poll and wipe out a value set by something else.
    if (h != sentH_) {
        if (h != 0.0f)
            state.SetAxis("Horizontal", h);
        else
            state.ClearAxis("Horizontal");
        sentH_ = h;
    }
    if (v != sentV_) {
        if (v != 0.0f)
            state.SetAxis("Vertical", v);
        else
            state.ClearAxis("Vertical");
        sentV_ = v;
    }

    // The touch pad: a mouse drag over the view, or the right stick.
    Vector2 pad = viewDragDelta_;
    viewDragDelta_ = Vector2::zero;
    // A held stick sends no new events, so its movement is added on each poll: a lookX_ of 0.5
    // drags 6 pixels per poll.
    if (lookX_ != 0.0f || lookY_ != 0.0f) {
        pad += Vector2(lookX_, lookY_) * kStickTouchPadSpeed;
        lookActive_ = true;
    } else if (lookActive_) {
        lookActive_ = false;
        // The pad is let go when the stick returns to rest, unless a mouse drag is still holding
        // it.
        if (!viewDrag_) viewDragReleased_ = true;
    }
    if (pad != Vector2::zero) TouchControls::DragTouchPad(kTouchPadName, pad);
    if (viewDragReleased_) {
        TouchControls::ReleaseTouchPad(kTouchPadName);
        viewDragReleased_ = false;
    }

    // The wheel as two fingers: down one frame, spread the next ones, up after the wheel rests.
    if (!pinch_) {
        // pinchWheel_ is kept on this poll, so the fingers first touch down at the starting spread
        // and move on the next one. The centre stays where the pointer was at this moment, even if
        // the mouse moves on.
        if (pinchWheel_ != 0.0f && !leftDown_) {
            pinch_ = true;
            pinchIdle_ = 0;
            pinchCenter_ = mouse_;
            pinchSpread_ = kPinchStartSpread;
            state.TouchBegin(kPinchFingerA, pinchCenter_ - Vector2(pinchSpread_, 0));
            state.TouchBegin(kPinchFingerB, pinchCenter_ + Vector2(pinchSpread_, 0));
        } else {
            pinchWheel_ = 0.0f;
        }
        return;
    }
    if (pinchWheel_ != 0.0f) {
        // The spread is the distance from the centre to one finger. One notch up takes 60 to 72,
        // so the fingers go from 120 to 144 pixels apart; five notches down would give 0 and is
        // held at 8, which keeps the fingers from meeting or crossing.
        pinchSpread_ = std::max(kPinchMinSpread, pinchSpread_ + pinchWheel_ * kPinchPixelsPerNotch);
        pinchWheel_ = 0.0f;
        pinchIdle_ = 0;
        state.TouchMove(kPinchFingerA, pinchCenter_ - Vector2(pinchSpread_, 0));
        state.TouchMove(kPinchFingerB, pinchCenter_ + Vector2(pinchSpread_, 0));
    } else if (++pinchIdle_ >= kPinchIdleFrames) {
        pinch_ = false;
        state.TouchEnd(kPinchFingerA, pinchCenter_ - Vector2(pinchSpread_, 0));
        state.TouchEnd(kPinchFingerB, pinchCenter_ + Vector2(pinchSpread_, 0));
    }
}
