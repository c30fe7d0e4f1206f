// Banner anchors as scene data names them ("Top", "BottomLeft", ...).
#pragma once

#include "engine/scene_file/field_reader.h"
#include "services/ads_network.h"

namespace engine::scene_file {
template <>
struct EnumNames<services::BannerView::Position> {
  using P = services::BannerView::Position;
  static constexpr std::pair<P, const char*> kNames[] = {
      {P::Top, "Top"},           {P::Bottom, "Bottom"},         {P::TopLeft, "TopLeft"},
      {P::TopRight, "TopRight"}, {P::BottomLeft, "BottomLeft"}, {P::BottomRight, "BottomRight"},
      {P::Center, "Center"}};
};
}  // namespace engine::scene_file
