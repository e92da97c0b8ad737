/*
 * Keeps the shared GameResources asset in one static handle, loaded on demand and replaceable
 * through SetInstance.
 */
#include "data/GameResources.h"

#include "data/NamedDataAsset.h"

namespace {
Ref<GameResources> held;
}

GameResources* GameResources::Instance() { return LoadNamedDataAsset(held, DataAssets::GameResources); }
void GameResources::SetInstance(GameResources* resources) { held = resources; }
