#pragma once
// An animator's state machine as data: parameters, and layers of named states with clip lengths and the
// transitions between them. Loaded as a data asset, or built in code (ThirdPersonCharacter's default).
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

// How a condition compares its parameter with the threshold (If / IfNot read bools and triggers).
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorParameter {
    std::string Name;
    AnimatorControllerParameterType Type = AnimatorControllerParameterType::Float;
    float DefaultFloat = 0.0f;
    int DefaultInt = 0;
    bool DefaultBool = false;
    BRIMOR_FIELDS(AnimatorParameter, Name, Type, DefaultFloat, DefaultInt, DefaultBool)
};

struct AnimatorCondition {
    std::string Parameter;
    AnimatorConditionMode Mode = AnimatorConditionMode::If;
    float Threshold = 0.0f;
    BRIMOR_FIELDS(AnimatorCondition, Parameter, Mode, Threshold)
};

struct AnimatorTransition {
    std::string From;  // a state of the layer, or "Any"
    std::string To;
    // With an exit time the transition waits until the state has played that share of its clip.
    bool HasExitTime = false;
    float ExitTime = 1.0f;
    std::vector<AnimatorCondition> Conditions;
    BRIMOR_FIELDS(AnimatorTransition, From, To, HasExitTime, ExitTime, Conditions)
};

struct AnimatorStateData {
    std::string Name;
    float Length = 1.0f;  // clip length, seconds
    bool Loop = true;
    float Speed = 1.0f;
    BRIMOR_FIELDS(AnimatorStateData, Name, Length, Loop, Speed)
};

struct AnimatorLayerData {
    std::string Name;
    std::string DefaultState;
    float Weight = 1.0f;
    std::vector<AnimatorStateData> States;
    std::vector<AnimatorTransition> Transitions;
    BRIMOR_FIELDS(AnimatorLayerData, Name, DefaultState, Weight, States, Transitions)
};

class AnimatorController : public ScriptableObject {
public:
    std::vector<AnimatorParameter> Parameters;
    std::vector<AnimatorLayerData> Layers;
    BRIMOR_FIELDS(AnimatorController, Parameters, Layers)
};
