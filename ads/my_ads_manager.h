// The old static ad facade that scene panels still bind. Every operation does nothing: the
// advertising controller decides which ad shows, so a panel asking here can never bypass its
// gates. Each call is counted so the wiring from the panels can be checked.
#pragma once

#include <atomic>

class My_Ads_Manager {
 public:
  enum class Op : int {
    ShowInterstitial,
    ShowRewardedVideo,
    ShowBanner,
    HideBanner,
    RemoveAdvertisements,
    Count
  };

  static void ShowInterstitial() { Count(Op::ShowInterstitial); }
  static void ShowRewardedVideo() { Count(Op::ShowRewardedVideo); }
  static void ShowBanner() { Count(Op::ShowBanner); }
  static void HideBanner() { Count(Op::HideBanner); }
  static void RemoveAdvertisements() { Count(Op::RemoveAdvertisements); }

  // How often an operation was called since the last ResetCalls().
  static int Calls(Op op);
  static void ResetCalls();

 private:
  static void Count(Op op);
};
