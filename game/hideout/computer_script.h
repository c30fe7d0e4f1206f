// The hideout computer: the hub whose screens are the mission board, the gear shop, the
// black market, the bank and a further designer screen. It keeps the balance labels
// current, points at the gear shop when a chosen mission needs gear still locked and at
// the black market while loot has not been looked at, and starts the chosen mission
// through the session's MissionEvents when it is closed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class TextLabel;
}
namespace engine::audio {
class AudioSource;
}
class LevelSelection;
class TaskScript;
class GameManager_Utility;
class SaveData;

class ComputerScript : public engine::Behaviour {
  SW_COMPONENT(ComputerScript)

  // The hub of the loaded scene; the first one created wins.
  static engine::Ref<ComputerScript> Instance;

  engine::Ref<engine::SceneObject> BuyGearText;    // buy-gear marker on the main screen
  engine::Ref<engine::SceneObject> SellItemsText;  // sell-items marker on the main screen
  std::vector<engine::Ref<engine::ui::TextLabel>> balanceTxt;
  engine::Ref<engine::SceneObject> ComputerPanel;
  // Its second child is the gear-shop entry, its fifth the black-market entry.
  engine::Ref<engine::SceneObject> _MainScreen;
  engine::Ref<engine::SceneObject> _GearScreen;  // carries GearSelection
  engine::Ref<LevelSelection> _RobTipsScreen;
  engine::Ref<engine::SceneObject> _BrackenfellScreen;
  engine::Ref<engine::SceneObject> _BlackMarketScreen;
  engine::Ref<engine::SceneObject> _BankScreen;
  std::vector<engine::Ref<engine::SceneObject>> Screens;
  std::string btnClip;              // click clip name
  engine::Ref<TaskScript> taskObj;  // the mission entry chosen last
  bool requiregear = false;

  ~ComputerScript() override;
  void OnCreate() override;
  void OnDestroy() override;

  void Show_MainScreen();
  void Close_MainScreen();
  void Show_GearScreen();
  void Show_RobTipsScreen();
  void Show_BrackenfellScreen();
  void Show_BankScreen();
  void Show_BlackMarketScreen();
  void UpdateCurrency();
  void DisableGearIndicator();
  void DisableMarketIndicator();
  void DisableScreens();

  // The computer is open (its panel shown).
  bool IsOpen() const;
  // Pieces picked since the market was last looked at that now wait in its stock to be sold.
  static bool FreshLootInStock(const GameManager_Utility& session, const SaveData& save);

  template <class V>
  void Fields(V& v) {
    v("BuyGearText", BuyGearText);
    v("SellItemsText", SellItemsText);
    v("balanceTxt", balanceTxt);
    v("ComputerPanel", ComputerPanel);
    v("_MainScreen", _MainScreen);
    v("_GearScreen", _GearScreen);
    v("_RobTipsScreen", _RobTipsScreen);
    v("_BrackenfellScreen", _BrackenfellScreen);
    v("_BlackMarketScreen", _BlackMarketScreen);
    v("_BankScreen", _BankScreen);
    v("Screens", Screens);
    v("btnClip", btnClip);
  }

 private:
  void Click();
  void ShowOnly(engine::SceneObject* screen);
  // The main-screen entry at `index` pulses / stops pulsing at scale 1.
  void Pulse(int index);
  void StopPulse(int index);
  // While the computer is open the walking player stands still and the mouse is free.
  void HoldPlayer();
  void ReleasePlayer();

  engine::Ref<engine::audio::AudioSource> _audio;
  bool holding_player_ = false;
  int balance_listener_ = 0;  // the balance labels follow the wallet
};
