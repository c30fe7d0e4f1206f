// JSON form of the saved progress record: a deterministic writer (members in declaration
// order, four-space indentation) and a reader that checks every type before it takes a value.
#include "game/state/save_data.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/platform/json_text.h"

std::unique_ptr<SaveData> SaveData::Instance;

namespace {

using Json = nlohmann::ordered_json;

// Objects are built by appending members in order into reserved storage; the writer's member
// order is the file's, and building this way keeps a save cheap.
Json Object(std::size_t members) {
  Json j(Json::value_t::object);
  j.get_ref<Json::object_t&>().reserve(members);
  return j;
}

void Append(Json& object, const char* name, Json value) {
  object.get_ref<Json::object_t&>().emplace_back(name, std::move(value));
}

Json ToJsonValue(const DailyRewardsSaveableData& d) {
  Json::array_t rewards;
  rewards.reserve(d.rewards.size());
  for (const DailyRewardSaveableAttributes& r : d.rewards) {
    Json e = Object(2);
    Append(e, "name", r.name);
    Append(e, "isClaimed", r.isClaimed);
    rewards.push_back(std::move(e));
  }
  Json j = Object(2);
  Append(j, "rewards", std::move(rewards));
  Append(j, "lastRewardClaimTime", d.lastRewardClaimTime);
  return j;
}

// The record's JSON; as its hash copy (unhashed fields at their defaults, no hash) when asked.
Json ToJsonValue(const SaveData& s, bool as_hash_copy) {
  static const SaveData kDefaults;
  const SaveData& unhashed = as_hash_copy ? kDefaults : s;

  Json::array_t players;
  players.reserve(s.Players.size());
  for (const PlayerStats& p : s.Players) {
    Json e = Object(3);
    Append(e, "Name", p.Name);
    Append(e, "Lock", p.Lock);
    Append(e, "Amount", p.Amount);
    players.push_back(std::move(e));
  }
  Json::array_t tasks;
  tasks.reserve(s.Tasks_Unlock.size());
  for (bool t : s.Tasks_Unlock) tasks.emplace_back(t);

  Json j = Object(14);
  Append(j, "FootSoundMute", unhashed.FootSoundMute);
  Append(j, "IsFirstTime", unhashed.IsFirstTime);
  Append(j, "RemoveAds", s.RemoveAds);
  Append(j, "NoPlateTxt", unhashed.NoPlateTxt);
  Append(j, "GotCar", unhashed.GotCar);
  Append(j, "GotFlash", unhashed.GotFlash);
  Append(j, "Level", s.Level);
  Append(j, "Gears", s.Gears);
  Append(j, "Coins", s.Coins);
  Append(j, "Players", std::move(players));
  Append(j, "StealItemsAmount", Json::array_t(s.StealItemsAmount.begin(), s.StealItemsAmount.end()));
  Append(j, "hashOfSaveData", unhashed.hashOfSaveData);
  Append(j, "Tasks_Unlock", std::move(tasks));
  static const DailyRewardsSaveableData kNoRewards;
  Append(j, "dailyRewardsData", ToJsonValue(s.dailyRewardsData ? *s.dailyRewardsData : kNoRewards));
  return j;
}

// Invalid UTF-8 in a text (a typed plate, say) is replaced rather than thrown on; the hash is
// taken over the same replaced text, so such a save still loads.
std::string Dump(const Json& j) { return j.dump(4, ' ', false, Json::error_handler_t::replace); }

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

SaveData SaveData::HashCopy() const {
  return SaveData(RemoveAds, Level, Gears, Coins, Players, Tasks_Unlock, StealItemsAmount, dailyRewardsData);
}

std::string SaveData::ToJson() const { return Dump(ToJsonValue(*this, false)); }

std::string SaveData::StampHash(std::string (*hash)(const std::string&)) {
  Json j = ToJsonValue(*this, true);
  hashOfSaveData = hash(Dump(j));
  j["FootSoundMute"] = FootSoundMute;
  j["IsFirstTime"] = IsFirstTime;
  j["NoPlateTxt"] = NoPlateTxt;
  j["GotCar"] = GotCar;
  j["GotFlash"] = GotFlash;
  j["hashOfSaveData"] = hashOfSaveData;
  return Dump(j);
}

bool SaveData::OverwriteFromJson(std::string_view text, std::string* problem) {
  auto fail = [problem](std::string what) {
    if (problem) *problem = std::move(what);
    return false;
  };
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return fail(text.empty() ? "the file is empty" : "the file holds only white space");
  }
  if (!engine::platform::JsonDepthWithin(text)) return fail("not JSON: nested too deep");
  Json j;
  try {
    j = Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    return fail(std::string("not JSON: ") + e.what());
  }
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
