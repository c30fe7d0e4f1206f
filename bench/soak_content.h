// What the soak player knows of the game, read from the shipped scene data the way a player
// reads the screens: the prices on the mission board, in the gear shop, at the black market,
// at the plate kiosk and in the store, the daily rewards, the bail and advertisement amounts
// printed on the failure panel, the first-start coins printed on the welcome panel, and each
// level's loot, alarms, residents and clock. Nothing here comes from the game's code.
#pragma once

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace soak {

struct StoreItem {
  std::string name, key;
  int price = 0, give = 0;
};

struct LevelFacts {
  std::vector<std::pair<std::string, int>> loot;  // item path and its ItemID, both groups
  std::vector<std::string> alarms, residents;
  int timed_seconds = 0;  // the level's clock from its start (0: none)
};

struct Content {
  int plate_price = 0;
  std::array<int, 11> mission_price{};
  std::array<int, 11> mission_gear{};                // gear index a mission needs, -1 for none
  std::array<std::vector<int>, 11> mission_needs{};  // every piece its board entry lists
  int playable_levels = 6;
  std::vector<std::string> gear_name;
  std::vector<int> gear_price;
  std::vector<bool> gear_counted;
  std::vector<int> loot_price;
  std::vector<StoreItem> store;
  std::vector<int> daily_amount;
  int bail = 0, ad_reward = 0, first_coins = 0;
  std::vector<LevelFacts> levels;  // level n at n - 1
  std::string error;               // empty when everything was found
};

namespace content_detail {

inline nlohmann::json Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() && error->empty()) *error = "cannot read " + path;
  return j;
}

// Every object with its path, templates named by their instance name.
inline void Walk(const nlohmann::json& o, const std::string& parent,
                 const std::function<void(const std::string&, const nlohmann::json&)>& f) {
  if (!o.is_object()) return;
  std::string name = o.value("name", o.value("template", std::string("?")));
  const std::string path = parent + "/" + name;
  f(path, o);
  if (o.contains("children") && o["children"].is_array())
    for (const auto& c : o["children"]) Walk(c, path, f);
}

inline void WalkFile(const nlohmann::json& file,
                     const std::function<void(const std::string&, const nlohmann::json&)>& f) {
  if (file.is_object() && file.contains("objects") && file["objects"].is_array()) {
    for (const auto& o : file["objects"]) Walk(o, "", f);
  } else {
    Walk(file, "", f);
  }
}

inline const nlohmann::json* Component(const nlohmann::json& o, const std::string& type) {
  if (!o.contains("components") || !o["components"].is_array()) return nullptr;
  for (const auto& c : o["components"])
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

inline std::string Text(const nlohmann::json& o) {
  const nlohmann::json* t = Component(o, "TextLabel");
  return t ? t->value("text", std::string()) : std::string();
}

// The first whole number in `text` that is followed by "$".
inline int AmountIn(const std::string& text) {
  std::smatch m;
  if (std::regex_search(text, m, std::regex("([0-9]+)\\$"))) return std::stoi(m[1]);
  return 0;
}

}  // namespace content_detail

inline Content ReadContent(const std::string& dir) {
  using namespace content_detail;
  Content c;
  c.mission_gear.fill(-1);
  const nlohmann::json game = Load(dir + "/scenes/Sablewick.json", &c.error);
  const nlohmann::json computer = Load(dir + "/templates/Computer.json", &c.error);
  const nlohmann::json home = Load(dir + "/scenes/Home.json", &c.error);
  if (!c.error.empty()) return c;

  WalkFile(computer, [&](const std::string& path, const nlohmann::json& o) {
    if (const nlohmann::json* t = Component(o, "TaskScript")) {
      const std::string mission = path.substr(path.rfind('/') + 1);
      if (mission.rfind("Mission", 0) == 0) {
        const int n = std::atoi(mission.c_str() + 7);
        if (n >= 1 && n <= 11) {
          c.mission_price[n - 1] = t->value("price", 0);
          c.mission_gear[n - 1] = t->value("requireGear", false) ? t->value("gearIndex", -1) : -1;
          std::vector<int>& needs = c.mission_needs[n - 1];
          if (c.mission_gear[n - 1] >= 0) needs.push_back(c.mission_gear[n - 1]);
          for (const auto& g : t->value("moreGear", nlohmann::json::array()))
            if (g.is_number_integer() && std::find(needs.begin(), needs.end(), g.get<int>()) == needs.end())
              needs.push_back(g.get<int>());
        }
      }
    }
    if (const nlohmann::json* g = Component(o, "GearSelection"))
      for (const auto& d : g->value("GearDetails", nlohmann::json::array())) {
        c.gear_name.push_back(d.value("Name", ""));
        c.gear_price.push_back(d.value("CoinsPrice", 0));
        c.gear_counted.push_back(d.value("hasAmount", false));
      }
    if (const nlohmann::json* l = Component(o, "LootSelection"))
      for (const auto& d : l->value("lootDetails", nlohmann::json::array()))
        c.loot_price.push_back(d.value("CoinsPrice", 0));
    if (const nlohmann::json* b = Component(o, "LevelSelection"))
      c.playable_levels = b->value("PlayableLevels", 6);
  });

  c.levels.resize(11);
  WalkFile(game, [&](const std::string& path, const nlohmann::json& o) {
    if (const nlohmann::json* p = Component(o, "ChangeNoPlate")) c.plate_price = p->value("namePrice", 0);
    if (path == "/UI/LevelFailed/Box/BailButton/Label") c.bail = AmountIn(Text(o));
    if (path == "/UI/LevelFailed/Box/AdCoinsButton/Label") c.ad_reward = AmountIn(Text(o));
    if (path == "/UI/Welcome/Box/Body") c.first_coins = AmountIn(Text(o));
    if (const nlohmann::json* g = Component(o, "GameController")) {
      int n = 0;
      for (const auto& l : g->value("Levels", nlohmann::json::array())) {
        if (n >= 11) break;
        LevelFacts& f = c.levels[n++];
        for (const auto& a : l.value("alarmTrigers", nlohmann::json::array()))
          if (a.is_string()) f.alarms.push_back(a);
        for (const auto& r : l.value("PersonObject", nlohmann::json::array()))
          if (r.is_string()) f.residents.push_back(r);
        if (l.value("isTimeBased", false))
          f.timed_seconds = l.value("Minutes", 0) * 60 + l.value("Seconds", 0);
      }
    }
    // Loot items are LootItem templates under /Levels/Ln/Loot (and LootOther, a level's second
    // group) with their ItemID overridden.
    if (path.rfind("/Levels/L", 0) == 0 && o.value("template", "") == "LootItem") {
      const int n = std::atoi(path.c_str() + 9);
      const std::string parent = path.substr(0, path.rfind('/'));
      const std::string group = parent.substr(parent.rfind('/') + 1);
      if (n >= 1 && n <= 11 && (group == "Loot" || group == "LootOther")) {
        const nlohmann::json ov = o.value("overrides", nlohmann::json::object());
        const nlohmann::json id = ov.value(".", nlohmann::json::object())
                                      .value("components", nlohmann::json::object())
                                      .value("ItemID", nlohmann::json::object());
        c.levels[n - 1].loot.push_back({path, id.value("ID", 0)});
      }
    }
  });

  WalkFile(home, [&](const std::string&, const nlohmann::json& o) {
    if (const nlohmann::json* s = Component(o, "StoreManager"))
      for (const auto& v : s->value("VirtualItems", nlohmann::json::array()))
        c.store.push_back(
            {v.value("Name", ""), v.value("ItemKey", ""), v.value("Price", 0), v.value("AmountToGive", 0)});
    if (const nlohmann::json* d = Component(o, "DailyRewards"))
      for (const auto& r : d->value("rewards", nlohmann::json::array()))
        c.daily_amount.push_back(
            r.value("rewardType", "") == "COINS" ? static_cast<int>(r.value("rewardAmount", 0.0)) : 0);
  });

  // The store sells gear at the gear shop's price per unit.
  for (const StoreItem& item : c.store)
    for (size_t g = 0; g < c.gear_name.size(); ++g)
      if (c.gear_name[g] == item.key && item.price != c.gear_price[g] * item.give && c.error.empty())
        c.error = "the store asks " + std::to_string(item.price) + " for " + item.name + ", not " +
                  std::to_string(item.give) + " x the gear shop's " + std::to_string(c.gear_price[g]);
  if (c.plate_price <= 0 || c.mission_price[0] <= 0 || c.gear_price.size() < 5 || c.loot_price.size() < 21 ||
      c.bail <= 0 || c.first_coins <= 0 || c.levels[0].loot.empty() || c.levels[1].loot.empty())
    c.error = "the scene data in " + dir + " lacks a price or a level the player needs";
  return c;
}

}  // namespace soak
