// Promotions for the studio's other games, shown where a paid ad is missing. Each promoted
// game is a card (CrossPromoCreater), a JSON file under content/cross_promotions/cards/ with its
// pictures under content/pictures/; the manager on the ad controller's object shows them one
// after another (round robin), one at a time, in the "CrossPromotion" template.
//
// The one entry point for the ad layer's fallbacks: CrossPromoManager::instance() and then
// ShowCrossPromotion(isRewarded). A rewarded promotion pays like a rewarded ad
// (the gaveRewardMethod event) when closed; an interstitial one raises the closed event of the
// format that was asked for (AdHost::LastFullScreenAsked).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine::ui {
class Image;
class TextLabel;
class Button;
}  // namespace engine::ui

// One promoted game.
struct CrossPromoCreater {
  std::string sprite_Icon, sprite_Icon_IOS, sprite_BG, sprite_Promo;  // picture names
  std::string game_Title, game_Discription;
  std::string bundle_Id;  // the game's application identifier (its store page)
  std::string ios_GameID;
  float ratings_Android = 0, ratings_IOS = 0;
  bool isRewarded = false;  // set per showing

  template <class V>
  void Fields(V& v) {
    v("sprite_Icon", sprite_Icon);
    v("sprite_Icon_IOS", sprite_Icon_IOS);
    v("sprite_BG", sprite_BG);
    v("sprite_Promo", sprite_Promo);
    v("game_Title", game_Title);
    v("game_Discription", game_Discription);
    v("bundle_Id", bundle_Id);
    v("ios_GameID", ios_GameID);
    v("ratings_Android", ratings_Android);
    v("ratings_IOS", ratings_IOS);
  }
  // The card `id` from content/cross_promotions/cards/<id>.json; false (with one logged
  // error) when the id is not a plain name or the file is missing or malformed.
  static bool Load(const std::string& id, CrossPromoCreater* out);
};

// The store page of an application identifier; empty when the identifier is not a plain
// dotted name (it is put into a web address).
std::string StorePageUrl(const std::string& bundle_id);
// Opens the store page in the system browser; false when refused.
bool OpenStorePage(const std::string& bundle_id);

class CrossPromoManager : public engine::Behaviour {
  SW_COMPONENT(CrossPromoManager)

  static CrossPromoManager* instance();
  // Card ids of scene data, read into crossPromos on creation.
  std::vector<std::string> cards;
  std::vector<CrossPromoCreater> crossPromos;
  engine::Ref<engine::SceneObject> bannerAdObject, nativeAdObject;
  engine::Ref<engine::SceneObject> CPObbject;

  engine::SceneObject* BannerAdObject() const { return bannerAdObject.get(); }
  engine::SceneObject* NativeAdObject() const { return nativeAdObject.get(); }
  engine::SceneObject* CPObbject1() const { return CPObbject.get(); }

  void OnCreate() override;
  void OnDestroy() override;

  void ShowCrossPromotion(bool isRewarded);
  void ShowCrossPromo(bool isRewarded);
  void DestroyCrossPromotion();
  const std::vector<CrossPromoCreater>& GetCrossPromotions() const { return crossPromos; }
  // Appends every card of content/cross_promotions/cards/ (a designer tool).
  void FetchCrossPromos();

  template <class V>
  void Fields(V& v) {
    v("cards", cards);
    v("bannerAdObject", bannerAdObject);
    v("nativeAdObject", nativeAdObject);
  }
};

class CrossPromotionDialog : public engine::Behaviour {
  SW_COMPONENT(CrossPromotionDialog)

  engine::Ref<engine::ui::Image> crossPromoBG, img_BG, img_Icon, crossImage;
  engine::Ref<engine::ui::TextLabel> txt_Title, txt_Discription, closeText, rewardedTimer;
  engine::Ref<engine::ui::Button> btn_Get, btn_Cross, btn_cross_Menu;
  engine::Ref<engine::SceneObject> giftIcon;
  bool isRewarded = false;
  engine::Ref<engine::SceneObject> crossPromoObj;  // the panel (its UiRect is placed)
  std::string bundleId, appID;

  void SetCrossPromotion(const CrossPromoCreater& card);
  engine::Task StartRewarded();
  void GetGame();
  void CloseAd();
  void HideNativeBanner();
  void OnDisable() override;

  template <class V>
  void Fields(V& v) {
    v("crossPromoBG", crossPromoBG);
    v("img_BG", img_BG);
    v("img_Icon", img_Icon);
    v("crossImage", crossImage);
    v("txt_Title", txt_Title);
    v("txt_Discription", txt_Discription);
    v("closeText", closeText);
    v("rewardedTimer", rewardedTimer);
    v("btn_Get", btn_Get);
    v("btn_Cross", btn_Cross);
    v("btn_cross_Menu", btn_cross_Menu);
    v("giftIcon", giftIcon);
    v("crossPromoObj", crossPromoObj);
  }

 private:
  bool closed_ = false;
  bool hooked_native_ = false;
  std::function<void()> previous_native_;
};

// A rotating promotion tile for the cards whose game is not installed: next card, 0.2 s, the
// tile shows, 1 s, it becomes clickable, 60 s up, then hidden and over again. Its download
// button reports "CP_WIDGET" and opens the tile's store page. While any screen listed in
// `coveredBy` is open the tile stays hidden: a promotion never sits over a modal screen.
class AdWidget : public engine::Behaviour {
  SW_COMPONENT(AdWidget)

  engine::Ref<engine::SceneObject> tile;
  engine::Ref<engine::ui::Image> icon;
  engine::Ref<engine::ui::TextLabel> title;
  engine::Ref<engine::ui::Button> downloadButton;
  float firstWait = 0.2f, enableAfter = 1, shownFor = 60;
  int current = -1;  // index into the manager's cards of the tile shown
  std::vector<engine::Ref<engine::SceneObject>> coveredBy;

  void OnEnable() override;
  void Update() override;
  engine::Task Cycle();
  void Download();

  template <class V>
  void Fields(V& v) {
    v("tile", tile);
    v("icon", icon);
    v("title", title);
    v("downloadButton", downloadButton);
    v("firstWait", firstWait);
    v("enableAfter", enableAfter);
    v("shownFor", shownFor);
    v("coveredBy", coveredBy);
  }

 protected:
  // The cycle's wish for the tile, applied unless a listed screen covers it.
  void SetTileShown(bool on);
  bool Covered() const;
  bool tile_wanted_ = false;
  // The next card to show (not installed), or -1.
  int NextCard();
  int next_ = 0;
};

// The same cycle for a tile that plays a clip instead of a picture.
class VideoAdWidget : public AdWidget {
  SW_COMPONENT(VideoAdWidget)
  template <class V>
  void Fields(V& v) {
    AdWidget::Fields(v);
  }
};
