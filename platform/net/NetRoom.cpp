/*
 * Finds a player by actor number, or null when none matches.
 */
#include "net/NetRoom.h"

std::shared_ptr<NetPlayer> NetRoom::GetPlayer(int actorNumber) const {
    for (const auto& p : players)
        if (p->ActorNumber() == actorNumber) return p;
    return nullptr;
}
