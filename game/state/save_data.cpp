// JSON form of the saved progress record: a deterministic writer (members in declaration
// order, four-space indentation) and a reader that checks every type before it takes a value.
#include "game/state/save_data.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/platform/json_text.h"

std::unique_ptr<SaveData> SaveData::Instance;

namespace {

using Json = nlohmann::ordered_json;

// The save text is written directly, in the layout of nlohmann's dump with four-space indentation
// (members in declaration order), so a save builds no JSON tree. A text holding anything other
// than plain printable ASCII is escaped by nlohmann itself, so escapes and the replacement of
// invalid UTF-8 stay exactly the library's; the hash is taken over the same replaced text, so
// such a save still loads.
class TextWriter {
 public:
  // `depth` > 0: carries on inside an object that already has members.
  explicit TextWriter(std::string& out, int depth = 0) : out_(out), depth_(depth), first_(depth == 0) {}
  ~TextWriter() { Flush(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Open(char bracket) {
    Put(bracket);
    ++depth_;
    first_ = true;
  }
  void Close(char bracket) {
    --depth_;
    if (!first_) Break(false);
    Put(bracket);
    first_ = false;
  }
  // Starts an array element or, with a name, an object member.
  void Item(std::string_view name = {}) {
    Break(!first_);
    first_ = false;
    if (!name.empty()) {
      Put('"');
      Put(name);
      Put("\": ");
    }
  }
  void Value(bool b) {
    Put(b ? std::string_view("true") : std::string_view("false"));
    first_ = false;
  }
  void Value(int i) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    first_ = false;
  }
  void Value(const std::string& text) {
    first_ = false;
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (!plain) {
      Put(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
      return;
    }
    Put('"');
    Put(text);
    Put('"');
  }
  template <class T>
  void Member(std::string_view name, const T& value) {
    Item(name);
    Value(value);
  }
  // The length of the text so far.
  std::size_t Size() {
    Flush();
    return out_.size();
  }
  // Text goes through a small buffer (appending to the string piece by piece costs more than the
  // pieces themselves); this empties it into the string.
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

 private:
  static constexpr int kMaxDepth = 8;  // the record nests four deep

  // An optional comma, a line break and the indentation.
  void Break(bool comma) {
    static const std::string kBreak = ",\n" + std::string(4 * kMaxDepth, ' ');
    const std::size_t skip = comma ? 0 : 1;
    Put(std::string_view(kBreak).substr(
        skip, 2 - skip + static_cast<std::size_t>(4 * std::min(depth_, kMaxDepth))));
  }
  void Put(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Put(std::string_view text) {
    if (text.size() > sizeof buffer_ - used_) {
      Flush();
      if (text.size() > sizeof buffer_) {
        out_.append(text);
        return;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  std::string& out_;
  int depth_;
  bool first_;  // nothing written yet in the innermost open array or object
  char buffer_[512];
  std::size_t used_ = 0;
};

// Where the fields that differ between a record's text and its hash copy's sit in the text.
struct TextMarks {
  std::size_t head_end = 0;    // after the first six members (the flags and the plate)
  std::size_t hash_begin = 0;  // the hash member, from its separator on
  std::size_t hash_end = 0;
};

void Write(TextWriter& w, const DailyRewardsSaveableData& d) {
  w.Open('{');
  w.Item("rewards");
  w.Open('[');
  for (const DailyRewardSaveableAttributes& r : d.rewards) {
    w.Item();
    w.Open('{');
    w.Member("name", r.name);
    w.Member("isClaimed", r.isClaimed);
    w.Close('}');
  }
  w.Close(']');
  w.Member("lastRewardClaimTime", d.lastRewardClaimTime);
  w.Close('}');
}

void WriteHead(TextWriter& w, const SaveData& unhashed, const SaveData& s) {
  w.Open('{');
  w.Member("FootSoundMute", unhashed.FootSoundMute);
  w.Member("IsFirstTime", unhashed.IsFirstTime);
  w.Member("RemoveAds", s.RemoveAds);
  w.Member("NoPlateTxt", unhashed.NoPlateTxt);
  w.Member("GotCar", unhashed.GotCar);
  w.Member("GotFlash", unhashed.GotFlash);
}

// The record's text; as its hash copy (unhashed fields at their defaults, no hash) when asked.
std::string ToText(const SaveData& s, bool as_hash_copy, TextMarks* marks = nullptr) {
  static const SaveData kDefaults;
  const SaveData& unhashed = as_hash_copy ? kDefaults : s;
  std::string out;
  out.reserve(2048 + 96 * s.Players.size());
  TextWriter w(out);
  WriteHead(w, unhashed, s);
  if (marks) marks->head_end = w.Size();
  w.Member("Level", s.Level);
  w.Member("Gears", s.Gears);
  w.Member("Coins", s.Coins);
  w.Item("Players");
  w.Open('[');
  for (const PlayerStats& p : s.Players) {
    w.Item();
    w.Open('{');
    w.Member("Name", p.Name);
    w.Member("Lock", p.Lock);
    w.Member("Amount", p.Amount);
    w.Close('}');
  }
  w.Close(']');
  w.Item("StealItemsAmount");
  w.Open('[');
  for (int n : s.StealItemsAmount) {
    w.Item();
    w.Value(n);
  }
  w.Close(']');
  if (marks) marks->hash_begin = w.Size();
  w.Member("hashOfSaveData", unhashed.hashOfSaveData);
  if (marks) marks->hash_end = w.Size();
  w.Item("Tasks_Unlock");
  w.Open('[');
  for (bool t : s.Tasks_Unlock) {
    w.Item();
    w.Value(t);
  }
  w.Close(']');
  static const DailyRewardsSaveableData kNoRewards;
  w.Item("dailyRewardsData");
  Write(w, s.dailyRewardsData ? *s.dailyRewardsData : kNoRewards);
  w.Close('}');
  w.Flush();
  return out;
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

SaveData SaveData::HashCopy() const {
  return SaveData(RemoveAds, Level, Gears, Coins, Players, Tasks_Unlock, StealItemsAmount, dailyRewardsData);
}

std::string SaveData::ToJson() const { return ToText(*this, false); }

std::string SaveData::StampHash(std::string (*hash)(const std::string&)) {
  // The two texts share everything but the head and the hash member: the shared parts are
  // written once, in the hash copy's text, and copied into the record's.
  TextMarks marks;
  const std::string copy = ToText(*this, true, &marks);
  hashOfSaveData = hash(copy);
  std::string out;
  out.reserve(copy.size() + NoPlateTxt.size() + hashOfSaveData.size() + 16);
  TextWriter w(out);
  WriteHead(w, *this, *this);
  w.Flush();
  out.append(copy, marks.head_end, marks.hash_begin - marks.head_end);
  {
    TextWriter member(out, 1);
    member.Member("hashOfSaveData", hashOfSaveData);
  }
  out.append(copy, marks.hash_end, std::string::npos);
  return out;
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
