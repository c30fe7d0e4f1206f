// The painted placeholder behind each banner kind: a filled, framed rectangle with a small
// "AD" label where a banner stands or will stand, sized from the banner view's pixels or from
// defaults in density-independent units. Lives on the ad controller's object; the controller
// sizes and clears the backgrounds as banners are shown, hidden and destroyed, and the GUI pass
// paints them (only while the controller's showBannerBackground is set).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ads/banner_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"

class AdController;

class BannerBgManager : public engine::Behaviour {
  SW_COMPONENT(BannerBgManager)

  struct BannerPositionValues {
    float posX = 0, posY = 0, labelX = 0, labelY = 0;
  };
  // A painted background: 32-bit RGBA pixels, row by row from the top.
  struct BannerImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  };
  // A rectangle in pixels from the top-left corner.
  struct SafeRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SafeRect&) const = default;
    template <class V>
    void Fields(V& v) {
      v("x", x);
      v("y", y);
      v("width", width);
      v("height", height);
    }
  };
  enum class Orientation { AutoRotation, Portrait, LandscapeLeft };

  engine::Color BannerColor{0.12f, 0.13f, 0.17f, 0.92f}, bannerBorderColor{0.95f, 0.7f, 0.2f, 1};
  engine::Color adaptiveColor{0.12f, 0.13f, 0.17f, 0.92f}, adaptiveBorderColor{0.95f, 0.7f, 0.2f, 1};
  engine::Color nativeColor{0.12f, 0.13f, 0.17f, 0.92f}, nativeBorderColor{0.95f, 0.7f, 0.2f, 1};
  engine::Color adLabelColor{0.95f, 0.7f, 0.2f, 1};
  int borderWidth = 3;
  int label_Widht = 20, label_Height = 20;
  int label_FontSize = 12;
  float bannerWidht = 0, bannerHeight = 0, adaptiveBannerWidht = 0, adaptiveBannerHeight = 0, nativeWidht = 0,
        nativeHeight = 0;
  float defaultBannerWidht = 0, defaultBannerHeight = 0, defaultAdaptiveWidht = 0, defaultAdaptiveHeight = 0,
        defaultNativeWidht = 0, defaultNativeHeight = 0;
  std::unique_ptr<BannerImage> bannerTexture, adaptiveTexture, nativeTexture;
  std::unique_ptr<BannerPositionValues> bannerPos, adaptivePos, nativePos;
  bool showBannerBg = false, showAdaptiveBg = false, showNativeBg = false;
  // The device's safe area; a simulated one when set (width and height above 0), as on a
  // phone with a notch. This desktop build's own safe area is the whole window.
  SafeRect simulatedSafeArea;
  SafeRect SafeAreaRect;
  SafeRect LastSafeArea;
  engine::Vec2 LastScreenSize{0, 0};
  Orientation LastOrientation = Orientation::AutoRotation;
  bool ConformX = true, ConformY = true, Logging = true;

  void OnCreate() override;
  void Update() override;
  void OnGui() override;

  void SetDefaultBannerSize();
  void SetBannerSize(const services::BannerView* view);
  void DestroyBannerBG();
  void SetDefaultAdaptiveBannerSize();
  void SetAdaptivBannerSize(const services::BannerView* view);
  void DestroyAdaptiveBannerBG();
  void SetDefaultNativeSize();
  void SetNativeSize(const services::BannerView* view);
  void DestroyNativeG();
  BannerPositionValues GetBannerPosition(services::BannerView::Position anchor, const BannerImage& image,
                                         bool applySafeArea, int type) const;
  void Refresh();
  SafeRect GetSafeArea() const;
  void ApplySafeArea(SafeRect rect);
  // The paint pass: builds missing images and draws each background (on the window's canvas).
  void PaintBackgrounds();

  // Screen size in pixels and the dp -> pixel factor, as the painter sees them.
  static engine::Vec2 ScreenSize();
  static float DpToPixels(float dp);

  template <class V>
  void Fields(V& v) {
    v("BannerColor", BannerColor);
    v("bannerBorderColor", bannerBorderColor);
    v("adaptiveColor", adaptiveColor);
    v("adaptiveBorderColor", adaptiveBorderColor);
    v("nativeColor", nativeColor);
    v("nativeBorderColor", nativeBorderColor);
    v("adLabelColor", adLabelColor);
    v("borderWidth", borderWidth);
    v("label_Widht", label_Widht);
    v("label_Height", label_Height);
    v("label_FontSize", label_FontSize);
    v("simulatedSafeArea", simulatedSafeArea);
    v("ConformX", ConformX);
    v("ConformY", ConformY);
    v("Logging", Logging);
  }

 private:
  bool SmartBanner() const;
  std::unique_ptr<BannerImage> BuildImage(int width, int height, engine::Color fill,
                                          engine::Color border) const;
  Orientation CurrentOrientation() const;
};
