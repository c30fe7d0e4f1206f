// Text labels and images.
#include "engine/ui/graphic.h"

#include <algorithm>

namespace engine::ui {

void Image::SetFillAmount(float amount) { fill_amount = std::clamp(amount, 0.0f, 1.0f); }

}  // namespace engine::ui
