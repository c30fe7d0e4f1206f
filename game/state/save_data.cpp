// JSON form of the saved progress record: a deterministic writer (members in declaration
// order, four-space indentation) and a reader that checks every type before it takes a value.
#include "game/state/save_data.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

std::unique_ptr<SaveData> SaveData::Instance;

namespace {

using Json = nlohmann::ordered_json;

Json ToJsonValue(const PlayerStats& p) {
  Json j = Json::object();
  j["Name"] = p.Name;
  j["Lock"] = p.Lock;
  j["Amount"] = p.Amount;
  return j;
}

Json ToJsonValue(const DailyRewardsSaveableData& d) {
  Json rewards = Json::array();
  for (const DailyRewardSaveableAttributes& r : d.rewards) {
    Json e = Json::object();
    e["name"] = r.name;
    e["isClaimed"] = r.isClaimed;
    rewards.push_back(std::move(e));
  }
  Json j = Json::object();
  j["rewards"] = std::move(rewards);
  j["lastRewardClaimTime"] = d.lastRewardClaimTime;
  return j;
}

Json ToJsonValue(const SaveData& s) {
  Json players = Json::array();
  for (const PlayerStats& p : s.Players) players.push_back(ToJsonValue(p));
  Json tasks = Json::array();
  for (bool t : s.Tasks_Unlock) tasks.push_back(t);

  Json j = Json::object();
  j["FootSoundMute"] = s.FootSoundMute;
  j["IsFirstTime"] = s.IsFirstTime;
  j["RemoveAds"] = s.RemoveAds;
  j["NoPlateTxt"] = s.NoPlateTxt;
  j["GotCar"] = s.GotCar;
  j["GotFlash"] = s.GotFlash;
  j["Level"] = s.Level;
  j["Gears"] = s.Gears;
  j["Coins"] = s.Coins;
  j["Players"] = std::move(players);
  j["StealItemsAmount"] = s.StealItemsAmount;
  j["hashOfSaveData"] = s.hashOfSaveData;
  j["Tasks_Unlock"] = std::move(tasks);
  j["dailyRewardsData"] = ToJsonValue(s.dailyRewardsData.value_or(DailyRewardsSaveableData{}));
  return j;
}

// Typed reads: each returns false, leaving `out` as it was, when the value has another type
// (or an integer does not fit 32 bits).
bool Read(const Json& v, PlayerStats& out);
bool Read(const Json& v, DailyRewardSaveableAttributes& out);
bool Read(const Json& v, DailyRewardsSaveableData& out);
bool Read(const Json& v, std::optional<DailyRewardsSaveableData>& out);
template <class T>
bool Read(const Json& v, std::vector<T>& out);

bool Read(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

bool Read(const Json& v, int& out) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  return false;
}

bool Read(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get_ref<const std::string&>();
  return true;
}

// A member that is absent leaves the field unchanged.
template <class T>
bool ReadMember(const Json& object, const char* name, T& field) {
  const auto it = object.find(name);
  return it == object.end() || Read(*it, field);
}

bool Read(const Json& v, PlayerStats& out) {
  return v.is_object() && ReadMember(v, "Name", out.Name) && ReadMember(v, "Lock", out.Lock) &&
         ReadMember(v, "Amount", out.Amount);
}

bool Read(const Json& v, DailyRewardSaveableAttributes& out) {
  return v.is_object() && ReadMember(v, "name", out.name) && ReadMember(v, "isClaimed", out.isClaimed);
}

template <class T>
bool Read(const Json& v, std::vector<T>& out) {
  if (!v.is_array()) return false;
  std::vector<T> items;
  items.reserve(v.size());
  for (const Json& e : v) {
    T item{};
    if (!Read(e, item)) return false;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

bool Read(const Json& v, DailyRewardsSaveableData& out) {
  return v.is_object() && ReadMember(v, "rewards", out.rewards) &&
         ReadMember(v, "lastRewardClaimTime", out.lastRewardClaimTime);
}

bool Read(const Json& v, std::optional<DailyRewardsSaveableData>& out) {
  DailyRewardsSaveableData d = out.value_or(DailyRewardsSaveableData{});
  if (!Read(v, d)) return false;
  out = std::move(d);
  return true;
}

}  // namespace

SaveData::SaveData(bool ads, int levels, int gears, int coins, std::vector<PlayerStats> players,
                   std::vector<bool> tasks_unlock, std::vector<int> steal_items_amount,
                   std::optional<DailyRewardsSaveableData> daily_rewards_data)
    : RemoveAds(ads),
      Level(levels),
      Gears(gears),
      Coins(coins),
      Players(std::move(players)),
      StealItemsAmount(std::move(steal_items_amount)),
      Tasks_Unlock(std::move(tasks_unlock)),
      dailyRewardsData(std::move(daily_rewards_data)) {}

std::string SaveData::ToJson() const {
  // Invalid UTF-8 in a text (a typed plate, say) is replaced rather than thrown on; the hash
  // is taken over the same replaced text, so such a save still loads.
  return ToJsonValue(*this).dump(4, ' ', false, Json::error_handler_t::replace);
}

bool SaveData::OverwriteFromJson(std::string_view text, std::string* problem) {
  auto fail = [problem](std::string what) {
    if (problem) *problem = std::move(what);
    return false;
  };
  Json j;
  try {
    j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  } catch (const std::exception& e) {
    return fail(std::string("not readable JSON: ") + e.what());
  }
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("not a JSON object");

  SaveData s = *this;
  const std::pair<const char*, bool> members[] = {
      {"FootSoundMute", ReadMember(j, "FootSoundMute", s.FootSoundMute)},
      {"IsFirstTime", ReadMember(j, "IsFirstTime", s.IsFirstTime)},
      {"RemoveAds", ReadMember(j, "RemoveAds", s.RemoveAds)},
      {"NoPlateTxt", ReadMember(j, "NoPlateTxt", s.NoPlateTxt)},
      {"GotCar", ReadMember(j, "GotCar", s.GotCar)},
      {"GotFlash", ReadMember(j, "GotFlash", s.GotFlash)},
      {"Level", ReadMember(j, "Level", s.Level)},
      {"Gears", ReadMember(j, "Gears", s.Gears)},
      {"Coins", ReadMember(j, "Coins", s.Coins)},
      {"Players", ReadMember(j, "Players", s.Players)},
      {"StealItemsAmount", ReadMember(j, "StealItemsAmount", s.StealItemsAmount)},
      {"hashOfSaveData", ReadMember(j, "hashOfSaveData", s.hashOfSaveData)},
      {"Tasks_Unlock", ReadMember(j, "Tasks_Unlock", s.Tasks_Unlock)},
      {"dailyRewardsData", ReadMember(j, "dailyRewardsData", s.dailyRewardsData)},
  };
  for (const auto& [name, ok] : members) {
    if (!ok) return fail(std::string("member \"") + name + "\" has the wrong type or is out of range");
  }
  if (s.StealItemsAmount.size() < static_cast<std::size_t>(kStealItemCount)) {
    return fail("\"StealItemsAmount\" has " + std::to_string(s.StealItemsAmount.size()) + " entries, " +
                std::to_string(kStealItemCount) + " needed");
  }
  if (s.Tasks_Unlock.size() < static_cast<std::size_t>(kTaskCount)) {
    return fail("\"Tasks_Unlock\" has " + std::to_string(s.Tasks_Unlock.size()) + " entries, " +
                std::to_string(kTaskCount) + " needed");
  }
  *this = std::move(s);
  return true;
}
