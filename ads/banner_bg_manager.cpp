/*
 * Keeps a size, a cached image and a position for each of three banner backgrounds and paints them
 * as framed rectangles with an "AD" label. Setting a size drops the cached image; the next paint
 * pass finds a positive size with no image, adds the margin and builds image and position, which
 * later passes reuse. Clearing a background sets its size to zero, which stops it from being
 * drawn. Separately, a per-frame refresh compares safe area and screen with the last values seen
 * and applies them only on a change.
 */
#include "ads/banner_bg_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ad_host.h"
#include "ads/ad_settings.h"
#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/render/canvas2d.h"
#include "engine/ui/ui_system.h"
#include "services/ad_types.h"
#include "services/banner_ad_overlay.h"

namespace {

uint32_t Rgba(engine::Color c) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255));
  };
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// Pixel sizes stay within what one image can hold, whatever the view or the scene says.
int ImageSide(float v) {
  if (!std::isfinite(v) || v < 1) return 0;
  return static_cast<int>(std::min(v, 8192.0f));
}

std::string Number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}

}  // namespace

// Falls back to 1280 by 720 while no UI exists or its size is not positive, so callers can count
// on both sides being above zero.
engine::Vec2 BannerBgManager::ScreenSize() {
  if (engine::ui::UiSystem* ui = engine::ui::UiSystem::Current()) {
    const engine::Vec2 s = ui->screen_size();
    if (s.x > 0 && s.y > 0) return s;
  }
  return {1280, 720};
}

// One dp is one pixel at 160 dpi, so 290 dp is 580 pixels at 320 dpi.
float BannerBgManager::DpToPixels(float dp) { return dp * engine::platform::ScreenDpi() / 160.0f; }

bool BannerBgManager::SmartBanner() const {
  AdHost* c = AdHost::Get();
  return c && c->Settings().HasSmartbanner;
}

void BannerBgManager::OnCreate() { Refresh(); }
void BannerBgManager::Update() { Refresh(); }

// ---- sizes

void BannerBgManager::SetDefaultBannerSize() {
  defaultBannerWidht = SmartBanner() ? ScreenSize().x : DpToPixels(290);
  defaultBannerHeight = DpToPixels(30);
  bannerWidht = defaultBannerWidht;
  bannerHeight = defaultBannerHeight;
  // Without dropping the image the paint pass would go on drawing the old one at its old size.
  bannerTexture.reset();
}

void BannerBgManager::SetDefaultAdaptiveBannerSize() {
  defaultAdaptiveWidht = ScreenSize().x;
  defaultAdaptiveHeight = DpToPixels(20);
  adaptiveBannerWidht = defaultAdaptiveWidht;
  adaptiveBannerHeight = defaultAdaptiveHeight;
  adaptiveTexture.reset();
}

void BannerBgManager::SetDefaultNativeSize() {
  defaultNativeWidht = SmartBanner() ? ScreenSize().x : DpToPixels(270);
  defaultNativeHeight = DpToPixels(230);
  nativeWidht = defaultNativeWidht;
  nativeHeight = defaultNativeHeight;
  nativeTexture.reset();
}

// A null view reads as size 0. The negated comparisons send zero, negative and NaN sizes alike to
// the defaults, so a size taken from the view is always positive.
void BannerBgManager::SetBannerSize(const services::BannerView* view) {
  bannerTexture.reset();
  const float w = view ? view->GetWidthInPixels() : 0, h = view ? view->GetHeightInPixels() : 0;
  if (!(w > 0) || !(h > 0)) return SetDefaultBannerSize();
  bannerWidht = w;
  bannerHeight = h;
}

// The view's width counts here only as a sign of a usable size, since the paint pass replaces it
// with the screen width.
void BannerBgManager::SetAdaptivBannerSize(const services::BannerView* view) {
  adaptiveTexture.reset();
  const float w = view ? view->GetWidthInPixels() : 0, h = view ? view->GetHeightInPixels() : 0;
  if (!(w > 0) || !(h > 0)) return SetDefaultAdaptiveBannerSize();
  adaptiveBannerWidht = w;
  adaptiveBannerHeight = h;
}

void BannerBgManager::SetNativeSize(const services::BannerView* view) {
  nativeTexture.reset();
  const float w = view ? view->GetWidthInPixels() : 0, h = view ? view->GetHeightInPixels() : 0;
  if (!(w > 0) || !(h > 0)) return SetDefaultNativeSize();
  nativeWidht = w;
  nativeHeight = h;
}

void BannerBgManager::DestroyBannerBG() {
  bannerTexture.reset();
  bannerWidht = bannerHeight = 0;
}
void BannerBgManager::DestroyAdaptiveBannerBG() {
  adaptiveTexture.reset();
  adaptiveBannerWidht = adaptiveBannerHeight = 0;
}
void BannerBgManager::DestroyNativeG() {
  nativeTexture.reset();
  nativeWidht = nativeHeight = 0;
}

// ---- positions

BannerBgManager::BannerPositionValues BannerBgManager::GetBannerPosition(
    services::BannerView::Position anchor, const BannerImage& image, bool applySafeArea, int type) const {
  using P = services::BannerView::Position;
  const engine::Vec2 screen = ScreenSize();
  // Halves are taken in whole pixels, so a centred image starts on a pixel boundary: 475 pixels
  // wide on a 1280-pixel screen starts at 640 - 237 = 403.
  const int sw = static_cast<int>(screen.x), sh = static_cast<int>(screen.y);
  const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  const float cx = static_cast<float>(sw / 2 - image.width / 2),
              cy = static_cast<float>(sh / 2 - image.height / 2);
  BannerPositionValues p;
  switch (anchor) {
    case P::Top:
      p.posX = cx, p.posY = 0;
      break;
    case P::Bottom:
      p.posX = cx, p.posY = sh - h;
      break;
    case P::TopLeft:
      p.posX = 0, p.posY = 0;
      break;
    case P::TopRight:
      p.posX = sw - w, p.posY = 0;
      break;
    case P::BottomLeft:
      p.posX = 0, p.posY = sh - h;
      break;
    case P::BottomRight:
      p.posX = sw - w, p.posY = sh - h;
      break;
    case P::Center:
      p.posX = cx, p.posY = cy;
      break;
  }
  // Adaptive backgrounds start at the left edge for every anchor, because they are drawn across
  // the full screen.
  if (type == static_cast<int>(services::BannerAdTypes::ADAPTIVE)) p.posX = 0;
  if (applySafeArea) {
    // Shifted by the last safe area, with a small margin in landscape.
    const bool landscape = screen.x >= screen.y;
    p.posX += LastSafeArea.x + (landscape ? 10.0f : 0.0f);
    p.posY += LastSafeArea.y + (landscape ? 5.0f : 0.0f);
  }
  // The label sits inside the image near a corner chosen by the anchor: lower right for the
  // top, bottom, centre and top-left anchors, and for the other corners the one across from
  // the screen's corner.
  const float inset = static_cast<float>(std::max(borderWidth, 0));
  const float lw = static_cast<float>(label_Widht), lh = static_cast<float>(label_Height);
  // Two pixels stay free between the frame and the label. With a 350-pixel image at x = 465, a
  // border of 3 and a label of 20, left is 470 and right is 790, so the right-hand label ends at
  // 810 and the frame begins at 812.
  const float left = p.posX + inset + 2, right = p.posX + w - inset - lw - 2;
  const float upper = p.posY + inset, lower = p.posY + h - inset - lh;
  switch (anchor) {
    case P::TopRight:
      p.labelX = left, p.labelY = lower;
      break;
    case P::BottomLeft:
      p.labelX = right, p.labelY = upper;
      break;
    case P::BottomRight:
      p.labelX = left, p.labelY = upper;
      break;
    case P::Bottom:
    case P::Top:
    case P::TopLeft:
    case P::Center:
      p.labelX = right, p.labelY = lower;
      break;
  }
  return p;
}

// ---- safe area

BannerBgManager::SafeRect BannerBgManager::GetSafeArea() const {
  if (simulatedSafeArea.width > 0 && simulatedSafeArea.height > 0) return simulatedSafeArea;
  const engine::Vec2 s = ScreenSize();
  return {0, 0, s.x, s.y};
}

// A square screen counts as landscape. AutoRotation is never returned, so the initial
// LastOrientation cannot match and the first Refresh always applies the area.
BannerBgManager::Orientation BannerBgManager::CurrentOrientation() const {
  const engine::Vec2 s = ScreenSize();
  return s.x >= s.y ? Orientation::LandscapeLeft : Orientation::Portrait;
}

void BannerBgManager::Refresh() {
  const SafeRect area = GetSafeArea();
  const engine::Vec2 screen = ScreenSize();
  const Orientation orientation = CurrentOrientation();
  if (area == LastSafeArea && screen.x == LastScreenSize.x && screen.y == LastScreenSize.y &&
      orientation == LastOrientation)
    return;
  LastScreenSize = screen;
  LastOrientation = orientation;
  ApplySafeArea(area);
}

void BannerBgManager::ApplySafeArea(SafeRect rect) {
  const engine::Vec2 screen = ScreenSize();
  // The area is remembered as given, before the axes below are widened. Storing the adjusted one
  // would make Refresh see a difference on each frame when a simulated area is set and ConformX or
  // ConformY is off, and apply and log it again and again.
  LastSafeArea = rect;
  if (!ConformX) {
    rect.x = 0;
    rect.width = screen.x;
  }
  if (!ConformY) {
    rect.y = 0;
    rect.height = screen.y;
  }
  SafeAreaRect = rect;
  if (Logging)
    engine::Log("New safe area applied to " + scene_object()->name + ": x=" + Number(rect.x) +
                ", y=" + Number(rect.y) + ", w=" + Number(rect.width) + ", h=" + Number(rect.height) +
                " on full extents w=" + Number(screen.x) + ", h=" + Number(screen.y));
}

// ---- paint pass

std::unique_ptr<BannerBgManager::BannerImage> BannerBgManager::BuildImage(int width, int height,
                                                                          engine::Color fill,
                                                                          engine::Color border) const {
  auto image = std::make_unique<BannerImage>();
  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<size_t>(width) * height, Rgba(fill));
  const uint32_t edge = Rgba(border);
  // A negative border counts as none. With a width of 10 and a border of 3, columns 0 to 2 and 7
  // to 9 are frame and 3 to 6 are fill.
  const int b = std::max(borderWidth, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x < b || y < b || x >= width - b || y >= height - b)
        image->pixels[static_cast<size_t>(y) * width + x] = edge;
  return image;
}

void BannerBgManager::PaintBackgrounds() {
  AdHost* host = AdHost::Get();
  // Leaving here keeps the stored sizes untouched, so a background set while painting is off is
  // still built, with one margin, once it is turned on.
  if (!host || !host->Settings().showBannerBackground) return;
  const AdSettings* c = &host->Settings();
  showBannerBg = bannerWidht > 0 && bannerHeight > 0;
  showAdaptiveBg = adaptiveBannerWidht > 0 && adaptiveBannerHeight > 0;
  showNativeBg = nativeWidht > 0 && nativeHeight > 0;
  SafeAreaRect = GetSafeArea();
  const engine::Vec2 screen = ScreenSize();
  using Kind = services::BannerAdTypes;
  // The frame is larger than the banner by a margin, which the stored size keeps from then on:
  // the image is rebuilt only after a new size was set, so the margin is added once per size.
  if (showBannerBg && !bannerTexture) {
    // A banner of 320 by 50 gets a background of 350 by 70.
    bannerWidht += 30;
    bannerHeight += 20;
    bannerTexture =
        BuildImage(ImageSide(bannerWidht), ImageSide(bannerHeight), BannerColor, bannerBorderColor);
    // The position depends on the finished image size, so it is worked out after the image and
    // kept until the next rebuild.
    bannerPos = std::make_unique<BannerPositionValues>(
        GetBannerPosition(c->banner_Position, *bannerTexture, false, static_cast<int>(Kind::BANNER)));
  }
  if (showAdaptiveBg && !adaptiveTexture) {
    // The width is set rather than enlarged, and only the height grows: 50 becomes 80.
    adaptiveBannerWidht = screen.x;
    adaptiveBannerHeight += 30;
    adaptiveTexture = BuildImage(ImageSide(adaptiveBannerWidht), ImageSide(adaptiveBannerHeight),
                                 adaptiveColor, adaptiveBorderColor);
    adaptivePos = std::make_unique<BannerPositionValues>(GetBannerPosition(
        c->adaptiveBannerPosition, *adaptiveTexture, false, static_cast<int>(Kind::ADAPTIVE)));
  }
  if (showNativeBg && !nativeTexture) {
    nativeWidht += 30;
    nativeHeight += 20;
    nativeTexture =
        BuildImage(ImageSide(nativeWidht), ImageSide(nativeHeight), nativeColor, nativeBorderColor);
    nativePos = std::make_unique<BannerPositionValues>(
        GetBannerPosition(c->nativebannerPosition, *nativeTexture, false, static_cast<int>(Kind::NATIVE)));
  }
  engine::render::Canvas2D* canvas = engine::render::GuiCanvas();
  // The placeholders lie under a full-screen ad with the banners they frame.
  if (!canvas || services::BannerAdOverlay::CoveredByFullScreenAd()) return;
  // Moves the banner and native backgrounds right by the width the safe area lacks: 1280 - 1200
  // gives 80, and a full-width area gives 0.
  const float shift = screen.x - SafeAreaRect.width;
  auto draw = [&](const BannerImage& image, const BannerPositionValues& pos, float dx, float width,
                  float height, engine::Color fill, engine::Color border) {
    const engine::Vec2 min{pos.posX + dx, pos.posY}, max{pos.posX + dx + width, pos.posY + height};
    canvas->FillRect(min, max, fill);
    const float b = static_cast<float>(std::max(borderWidth, 0));
    if (b > 0) {
      canvas->FillRect(min, {max.x, min.y + b}, border);
      canvas->FillRect({min.x, max.y - b}, max, border);
      canvas->FillRect(min, {min.x + b, max.y}, border);
      canvas->FillRect({max.x - b, min.y}, max, border);
    }
    (void)image;
    const engine::Vec2 lmin{pos.labelX + dx, pos.labelY};
    canvas->Text(lmin, {lmin.x + label_Widht, lmin.y + label_Height}, "AD",
                 static_cast<float>(label_FontSize), adLabelColor,
                 {engine::render::HAlign::Centre, engine::render::VAlign::Middle}, false);
  };
  if (showBannerBg && bannerTexture && bannerPos)
    draw(*bannerTexture, *bannerPos, shift, static_cast<float>(bannerTexture->width),
         static_cast<float>(bannerTexture->height), BannerColor, bannerBorderColor);
  // There is no shift, and the width comes from the present screen, so this background follows a
  // change of window width even before its image is rebuilt.
  if (showAdaptiveBg && adaptiveTexture && adaptivePos)
    draw(*adaptiveTexture, *adaptivePos, 0, screen.x, adaptiveBannerHeight, adaptiveColor,
         adaptiveBorderColor);
  if (showNativeBg && nativeTexture && nativePos)
    draw(*nativeTexture, *nativePos, shift, static_cast<float>(nativeTexture->width),
         static_cast<float>(nativeTexture->height), nativeColor, nativeBorderColor);
}

void BannerBgManager::OnGui() { PaintBackgrounds(); }
