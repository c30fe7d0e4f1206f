// One entry of the gear shop's catalogue (designer data of the gear screen).
#pragma once

#include <string>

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
