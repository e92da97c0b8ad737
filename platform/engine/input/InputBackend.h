#pragma once
// A source of input events (the window's keyboard, mouse and touch; ScriptedInput for tests and bots).
// Input polls every added backend at the start of each frame's input stage; the backend pushes what
// happened since the last poll into `state`. See Input::AddBackend.
class InputState;

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void Poll(InputState& state) = 0;
};
