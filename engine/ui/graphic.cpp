// Text labels and images.
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Image::SetFillAmount(float amount) {
  fill_amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0;
}

}  // namespace engine::ui
