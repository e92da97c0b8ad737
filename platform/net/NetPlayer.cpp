/*
 * Formats a player for logs, padding the actor number to two digits.
 */
#include "net/NetPlayer.h"

#include <cstdio>

std::string NetPlayer::ToStringFull() const {
    char num[16];
    std::snprintf(num, sizeof num, "#%02d", actorNumber);
    return std::string(num) + " '" + nickName + "' (" + userId + ") " + properties.ToString();
}
