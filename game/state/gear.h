// The gear rules shared by the gear shop of the hideout computer and the coin store of the
// menu: a catalogue entry, the catalogue positions whose gear changes play, and what owning a
// piece means (Wallet::GrantGear).
#pragma once

#include <string>

namespace Gear {
inline constexpr int kFlashlight = 0;  // owned: the mission shows the flashlight button
inline constexpr int kQuietShoes = 4;  // owned: footsteps are silent, alarm mats stay quiet
}  // namespace Gear

// One entry of the gear shop's catalogue (designer data of the gear screen).
struct GearValues {
  std::string Name;  // matched against the saved gear entry's Name
  int id = 0;
  std::string Gear_Img;    // the gear's picture (asset name)
  bool hasAmount = false;  // a counted item that can be bought again and again
  int amount = 0;          // count shown
  bool Locked = false;     // not owned
  int CoinsPrice = 0;

  template <class V>
  void Fields(V& v) {
    v("Name", Name);
    v("id", id);
    v("Gear_Img", Gear_Img);
    v("hasAmount", hasAmount);
    v("amount", amount);
    v("Locked", Locked);
    v("CoinsPrice", CoinsPrice);
  }
};
