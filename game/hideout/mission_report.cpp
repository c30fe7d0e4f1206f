/*
 * Records a mission while it runs and turns the record into the won panel's text. Each frame
 * Update copies the session's loot and adds to the clock, while listeners note tools and, at level
 * start, reset the record and remember the pieces already held. When the panel goes from hidden to
 * shown, Write separates carried pieces from new ones and passes both to Compose. The listeners
 * find the report through Instance, so only the object held there receives their events.
 */
#include "game/hideout/mission_report.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "game/hideout/loot_selection.h"
#include "game/state/game_manager_utility.h"
#include "game/state/room_links.h"
#include "game/state/wallet.h"

using engine::SceneObject;

engine::Ref<MissionReport> MissionReport::Instance;

void MissionReport::OnCreate() {
  // A further report returns before it registers, so its listener ids stay 0.
  if (Instance) return;
  Instance = this;
  tool_listener_ = MissionFeed::ToolUsed().Listen([](const std::string& tool) { NoteTool(tool); });
  start_listener_ = MissionFeed::LevelStarted().Listen([](int) {
    MissionReport* r = Instance.get();
    if (!r) return;
    // A fresh record; what the session already holds was taken before this level.
    r->seconds_ = 0;
    r->tools_.clear();
    r->items_.clear();
    r->carried_.clear();
    // Both lists start with the same pieces, so that Write can subtract one from the other:
    // holding 3 and 5 at the start and taking nothing leaves no new pieces.
    for (const PickedItem& p : GameManager_Utility::Instance().ItemList) {
      r->items_.push_back(p.ID);
      r->carried_.push_back(p.ID);
    }
  });
}

void MissionReport::OnDestroy() {
  // Another report may hold Instance; destroying this one must not clear it.
  if (Instance.get() == this) Instance.reset();
  MissionFeed::ToolUsed().Leave(tool_listener_);
  MissionFeed::LevelStarted().Leave(start_listener_);
  // Zeroed so that the destructor, which leaves both feeds again, does not repeat the old ids.
  tool_listener_ = start_listener_ = 0;
}

MissionReport::~MissionReport() {
  MissionFeed::ToolUsed().Leave(tool_listener_);
  MissionFeed::LevelStarted().Leave(start_listener_);
}

void MissionReport::NoteTool(const std::string& tool) {
  MissionReport* r = Instance.get();
  if (!r || tool.empty()) return;
  // The linear search keeps the tools in order of first use.
  if (std::find(r->tools_.begin(), r->tools_.end(), tool) == r->tools_.end()) r->tools_.push_back(tool);
}

namespace {
// "2 x Ring 300$, Watch 120$": pieces of a kind counted together, in the order first taken;
// `total` grows by their worth. Unknown kinds are left out.
std::string ListPieces(const std::vector<int>& ids, const std::vector<LootValues>& catalogue, int& total) {
  // Pairs of id and count in a vector, because a sorted map would lose the order taken: ids 4, 2,
  // 4 become (4, 2), (2, 1).
  std::vector<std::pair<int, int>> counts;
  for (int id : ids) {
    auto it = std::find_if(counts.begin(), counts.end(), [id](const auto& c) { return c.first == id; });
    if (it == counts.end())
      counts.emplace_back(id, 1);
    else
      ++it->second;
  }
  std::string list;
  for (const auto& [id, n] : counts) {
    std::string name;
    int price = 0;
    if (id == LootSelection::kCashItem) {
      name = "Cash";
      price = LootSelection::kCashValue;
    } else if (id >= 0 && id < static_cast<int>(catalogue.size())) {
      name = catalogue[id].Name;
      price = catalogue[id].CoinsPrice;
    } else {
      continue;
    }
    if (!list.empty()) list += ", ";
    // The price printed is for one piece, while the total below takes all n: "2 x Ring 300$" adds
    // 600.
    list += (n > 1 ? std::to_string(n) + " x " : "") + name + " " + Wallet::Text(price);
    // Multiplied as long long, then capped at 1,073,741,824, so the product cannot overflow before
    // it is narrowed to int.
    total = Wallet::Add(total,
                        static_cast<int>(std::min<long long>(static_cast<long long>(price) * n, 1LL << 30)));
  }
  return list;
}
}  // namespace

std::string MissionReport::Compose(const std::vector<int>& ids, float seconds,
                                   const std::vector<std::string>& tools,
                                   const std::vector<LootValues>& catalogue) {
  // Nothing carried and credited set to true: neither of the two carry lines appears.
  return Compose(ids, {}, true, seconds, tools, catalogue);
}

std::string MissionReport::Compose(const std::vector<int>& taken_ids, const std::vector<int>& carried_ids,
                                   bool credited, float seconds, const std::vector<std::string>& tools,
                                   const std::vector<LootValues>& catalogue) {
  int total = 0;
  // Both calls add to the same total, so the worth covers carried pieces too.
  const std::string taken = ListPieces(taken_ids, catalogue, total);
  const std::string carried = ListPieces(carried_ids, catalogue, total);
  // Not finite, zero or negative counts as 0. The cap comes before the conversion to int and keeps
  // the text short enough for clock: the longest is 5999:59. For example, 125.7 seconds gives
  // 2:05.
  const int s = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::min(seconds, 359999.0f)) : 0;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%d:%02d", s / 60, s % 60);
  std::string tools_text;
  for (const std::string& t : tools) tools_text += (tools_text.empty() ? "" : ", ") + t;
  std::string text = "Taken: " + (taken.empty() ? std::string("nothing") : taken) + "\n";
  if (!carried.empty()) text += "Carried from before: " + carried + "\n";
  if (!credited && !(taken.empty() && carried.empty()))
    text += "Carried to your next paid job, then to the black market\n";
  return text + "Worth " + Wallet::Text(total) + "   Time " + clock +
         "\nTools: " + (tools_text.empty() ? std::string("none") : tools_text);
}

void MissionReport::Update() {
  GameManager_Utility& session = GameManager_Utility::Instance();
  const bool on = session.GameState == GamePhase::OnMission && !session.IsLost();
  // Only the change into the mission resets the record. carried_ is left alone, since the
  // level-start listener fills it.
  if (on && !on_mission_) {
    // A new mission: a fresh record.
    seconds_ = 0;
    items_.clear();
    tools_.clear();
  }
  on_mission_ = on;
  SceneObject* panel = Panel.get();
  const bool shown = panel && panel->active_in_hierarchy();
  // Placed before the early return below, so a panel that opens once the mission phase is over
  // still gets its text. Only the opening writes; an open panel is not rewritten each frame.
  if (shown && !panel_shown_) Write();
  panel_shown_ = shown;
  if (!on) return;
  // The clock stops with the last objective (the win's delay is not play).
  if (session.Objectives > 0) seconds_ += engine::GetTime().delta_time;
  // An empty list is not copied, because the win may already have emptied it and the record must
  // outlive that. A list with pieces replaces the record whole, so nothing is counted twice.
  if (!session.ItemList.empty()) {
    items_.clear();
    for (const PickedItem& p : session.ItemList) items_.push_back(p.ID);
  }
}

void MissionReport::Write() {
  auto* label = ReportText.get();
  if (!label) return;
  // Stands in when there is no market: only cash can then be named and priced.
  static const std::vector<LootValues> kNone;
  const LootSelection* market = Market.get();
  // Pieces taken here: the record less those carried in (one of each carried piece).
  std::vector<int> taken = items_;
  // Erases one match per carried piece: a record of 5, 3, 5 with one 5 carried leaves 3, 5 as
  // taken here.
  for (int id : carried_)
    if (auto it = std::find(taken.begin(), taken.end(), id); it != taken.end()) taken.erase(it);
  // A win that brings the loot to the market empties the session's list; the first job's does not.
  const bool credited = GameManager_Utility::Instance().ItemList.empty();
  label->SetText(Compose(taken, carried_, credited, seconds_, tools_, market ? market->lootDetails : kNone));
}
