// The short report on the panel of a won mission: the items taken with their market prices
// and total (pieces carried in from before on a line of their own, and the first job's pieces
// said to go on to the next paid one), the time the mission took and the tools used. It follows the running
// session while a mission is on (the loot list empties when the win credits it) and writes the report when
// its panel opens. It sits on an object that stays active.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
}
class LootSelection;
struct LootValues;

class MissionReport : public engine::Behaviour {
  SW_COMPONENT(MissionReport)

  static engine::Ref<MissionReport> Instance;

  engine::Ref<engine::SceneObject> Panel;  // the won mission's panel
  engine::Ref<engine::ui::TextLabel> ReportText;
  engine::Ref<LootSelection> Market;  // names and prices

  ~MissionReport() override;
  void OnCreate() override;
  void OnDestroy() override;
  // Follows the session; when the panel opens the report is written.
  void Update() override;

  // A tool used in the running mission (each counted once per mission); the report hears
  // MissionFeed::ToolUsed.
  static void NoteTool(const std::string& tool);
  // The report for items `ids`, `seconds` of play and `tools`, prices from `catalogue`.
  static std::string Compose(const std::vector<int>& ids, float seconds,
                             const std::vector<std::string>& tools, const std::vector<LootValues>& catalogue);
  // The same with the pieces `carried` in from before this mission listed on their own line,
  // and, when the win did not bring the loot to the black market (`credited` false, the first
  // job), the pieces said to go on to the next paid job.
  static std::string Compose(const std::vector<int>& taken, const std::vector<int>& carried, bool credited,
                             float seconds, const std::vector<std::string>& tools,
                             const std::vector<LootValues>& catalogue);

  template <class V>
  void Fields(V& v) {
    v("Panel", Panel);
    v("ReportText", ReportText);
    v("Market", Market);
  }

 private:
  void Write();
  bool on_mission_ = false;
  bool panel_shown_ = false;
  float seconds_ = 0;
  std::vector<int> items_;
  std::vector<std::string> tools_;
  std::vector<int> carried_;  // in the session's list when the level started
  int tool_listener_ = 0;
  int start_listener_ = 0;
};
