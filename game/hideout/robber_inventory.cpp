/*
 * Claims the static reference once, then loads the game before the inventory.
 */
#include "game/hideout/robber_inventory.h"

engine::Ref<RobberInventory> RobberInventory::Instance;

void RobberInventory::OnCreate() {
  if (!Instance) Instance = this;
}

void RobberInventory::Start() {
  LoadGame();
  LoadInventory();
}
