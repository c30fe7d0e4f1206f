// Dynamic resolution: picks the render scale (the share of the window's width and height the 3D
// scene is drawn at) from measured frame times, so a weak machine holds its target frame rate by
// drawing fewer pixels instead of dropping frames. Pure arithmetic, no GL: the front end feeds it
// one frame time a frame and hands the scale to the renderer.
//
// Lowering is quick (a few slow frames in a row) and jumps to the scale the pixel count predicts
// for the target; raising is slow (many fast frames in a row) and only when the next step up is
// predicted to fit, so the scale does not flip between two steps every other frame.
#pragma once

namespace engine::render {

struct DynamicResolutionOptions {
  float min_scale = 0.5f;
  float max_scale = 1.0f;
  float step = 0.05f;                 // scales are multiples of this (within the bounds)
  float target_ms = 1000.0f / 60.0f;  // the frame time to hold
  float lower_above = 1.05f;          // a frame over target * this counts as slow
  float raise_below = 0.9f;           // the next step up must be predicted under target * this
  int slow_frames_to_lower = 4;       // consecutive slow frames before lowering
  int fast_frames_to_raise = 30;      // consecutive frames with room before raising
};

class DynamicResolution {
 public:
  explicit DynamicResolution(DynamicResolutionOptions options = {});

  // One frame's time in milliseconds (its work, without waiting for the display). Returns the
  // scale for the next frame. Times that are not finite or not positive are ignored.
  float Update(float frame_ms);
  float scale() const { return scale_; }
  // Starts again at `scale` (clamped to the bounds), forgetting the frames seen so far.
  void Reset(float scale);
  const DynamicResolutionOptions& options() const { return options_; }

 private:
  float Snap(float scale) const;

  DynamicResolutionOptions options_;
  float scale_;
  int slow_ = 0;
  int fast_ = 0;
};

}  // namespace engine::render
