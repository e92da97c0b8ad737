#pragma once
// A networked object: what it was made from and its views. NetClient hands one to the game's
// instantiate handler (the game builds the object) and to its destroy handler.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "net/NetValue.h"
#include "net/NetworkView.h"

struct NetInstantiation {
    std::string PrefabName;
    NetVector3 Position;
    NetQuaternion Rotation;
    int Group = 0;
    NetValue Data;  // the instantiation data, usually an Array
    int OwnerActor = 0;
    std::vector<int> ViewIds;
    std::vector<std::shared_ptr<NetworkView>> Views;  // one per view id, in the same order
    std::any UserData;                                // the game's handle on the object it built
};
