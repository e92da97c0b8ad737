#pragma once
// Plays an AnimatorController: parameters (int, float, bool, trigger) drive transitions between the named
// states of each layer; states advance with their clip lengths every frame.
// Transitions without an exit time are taken as soon as a parameter change satisfies them (so a state read
// right after SetTrigger already shows the new state); those with an exit time wait for it in Update.
// A transition consumes the triggers it tests.
#include <string>
#include <unordered_map>
#include <vector>

#include "character/AnimatorController.h"
#include "engine/object/Behaviour.h"

struct AnimatorStateInfo {
    std::string name;
    int shortNameHash = 0;
    int fullPathHash = 0;         // hash of "Layer.State"
    float normalizedTime = 0.0f;  // 1 at the end of the clip; keeps growing while it loops
    float length = 0.0f;
    bool loop = false;
    // The state's name, or "Layer.State".
    bool IsName(const std::string& nameOrPath) const { return nameOrPath == name || nameOrPath == fullPath; }
    std::string fullPath;
};

class Animator : public Behaviour {
public:
    // Stable id of a name (the same in every run).
    static int StringToHash(const std::string& name);

    // Copies the controller's graph; every layer starts in its default state, parameters at defaults.
    void SetController(const AnimatorController& controller);
    bool hasController() const { return !layers_.empty(); }

    void SetFloat(const std::string& name, float value);
    void SetFloat(int id, float value);
    float GetFloat(const std::string& name) const;
    float GetFloat(int id) const;
    void SetInteger(const std::string& name, int value);
    void SetInteger(int id, int value);
    int GetInteger(const std::string& name) const;
    int GetInteger(int id) const;
    void SetBool(const std::string& name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(const std::string& name) const;
    bool GetBool(int id) const;
    void SetTrigger(const std::string& name);
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int id);
    bool HasParameter(int id) const { return params_.count(id) != 0; }

    int layerCount() const { return static_cast<int>(layers_.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(const std::string& name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // Jumps to a state (layer -1: the first layer that has it).
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);
    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }

    // Advances every layer by dt seconds (Update does this with the frame time).
    void Advance(float dt);

protected:
    void Update() override;

private:
    struct Param {
        AnimatorControllerParameterType type;
        std::string name;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Layer {
        AnimatorLayerData data;
        int state = 0;
        float time = 0.0f;  // seconds in the current state
    };
    Param* Find(int id, const char* what);
    const Param* Find(int id) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Consume(const AnimatorTransition& t);
    int StateIndex(const Layer& l, const std::string& name) const;
    // Takes transitions until none applies; `exitTimeToo` also checks those with an exit time.
    void Evaluate(bool exitTimeToo);

    std::unordered_map<int, Param> params_;
    std::vector<Layer> layers_;
    float speed_ = 1.0f;
};
