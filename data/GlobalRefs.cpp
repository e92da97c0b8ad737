#include "data/GlobalRefs.h"

// Kept as the hook the ads layer calls; the game's sounds follow the listener volume instead.
void GlobalRefs::MuteGameSounds(bool /*isMuted*/) {}
