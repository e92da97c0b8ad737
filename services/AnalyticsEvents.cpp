/*
 * Builds the event names that vary at run time by appending to fixed prefixes.
 */
#include "services/AnalyticsEvents.h"

namespace AnalyticsEvents {

std::string MapButton(const std::string& mapName) { return MapButtonPrefix + mapName; }

std::string ClaimGift(int giftIndex) { return ClaimGiftPrefix + std::to_string(giftIndex + 1); }

}  // namespace AnalyticsEvents
