// FrameRecorder: each call becomes an op word and its values as raw 32-bit words, so two frames
// compare with one memory comparison and replay reads them back in order.
#include "engine/render/frame_recorder.h"

#include <cstring>

namespace engine::render {

// Each op tells Replay how many words follow, so a method that writes an op and the case that
// reads it must agree on count and order. A Draw takes 22 words: op, kind, 16 for the matrix and 4
// for the colour. A mismatch would make the next value be read as an op. Numbering starts at 1, so
// the 0 that Reader::Word gives at the end of the words is no op.
enum class FrameRecorder::Op : std::uint32_t {
  BeginFrame = 1,
  SetCamera,
  SetLight,
  SetFog,
  Draw,
  DrawEmissive,
  SetLights,
  SetLightMask,
  DrawOutline,
  SetViewport,
  ClearViewport,
  EndFrame,
};

void FrameRecorder::Put(Op op) { words_.push_back(static_cast<std::uint32_t>(op)); }

// Copies the floats' bits unchanged, so frames compare by bits: 0.0 and -0.0 count as different,
// while a NaN equals another with the same bits.
void FrameRecorder::Put(const float* values, int count) {
  const size_t at = words_.size();
  words_.resize(at + static_cast<size_t>(count));
  std::memcpy(words_.data() + at, values, sizeof(float) * static_cast<size_t>(count));
}

void FrameRecorder::PutInt(std::int32_t value) { words_.push_back(static_cast<std::uint32_t>(value)); }

void FrameRecorder::PutColor(Color c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  Put(v, 4);
}

void FrameRecorder::PutVec(Vec3 v) {
  const float f[3] = {v.x, v.y, v.z};
  Put(f, 3);
}

// Guards the by_kind index. A draw with a kind out of range is still written and replayed, just
// not counted.
bool FrameRecorder::Counted(MeshKind kind) {
  const int k = static_cast<int>(kind);
  return k >= 0 && k < kMeshKindCount;
}

void FrameRecorder::BeginFrame(int width, int height, Color sky) {
  // A frame still open here is dropped undrawn, since its words are cleared next.
  if (in_frame_) EndFrame();
  words_.clear();
  in_frame_ = true;
  complete_ = false;
  // The batch count is known only after a replay, so the last one is carried over the reset.
  const int batches = stats_.batches;
  stats_ = RenderStats{};
  stats_.passes = 1;
  stats_.batches = batches;
  Put(Op::BeginFrame);
  PutInt(width);
  PutInt(height);
  PutColor(sky);
  // Read once, as the frame begins: the same scene written at scale 1 and then at 0.9 differs in
  // this word and is drawn again.
  const float scale = target_.RenderScale();
  Put(&scale, 1);
}

void FrameRecorder::SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) {
  // Outside a frame the call takes effect on the target at once and leaves no words, as in the
  // other setters and draws below.
  if (!in_frame_) return target_.SetCamera(view, projection, eye);
  Put(Op::SetCamera);
  PutMat(view);
  PutMat(projection);
  PutVec(eye);
}

void FrameRecorder::SetLight(Vec3 direction, Color color, float ambient) {
  if (!in_frame_) return target_.SetLight(direction, color, ambient);
  Put(Op::SetLight);
  PutVec(direction);
  PutColor(color);
  Put(&ambient, 1);
}

void FrameRecorder::SetFog(float start, float end) {
  if (!in_frame_) return target_.SetFog(start, end);
  Put(Op::SetFog);
  const float v[2] = {start, end};
  Put(v, 2);
}

void FrameRecorder::Draw(MeshKind kind, const Mat4& world, Color color) {
  if (!in_frame_) return target_.Draw(kind, world, color);
  if (Counted(kind)) {
    ++stats_.primitives;
    ++stats_.by_kind[static_cast<int>(kind)];
  }
  Put(Op::Draw);
  PutInt(static_cast<std::int32_t>(kind));
  PutMat(world);
  PutColor(color);
}

void FrameRecorder::DrawEmissive(MeshKind kind, const Mat4& world, Color color) {
  if (!in_frame_) return target_.DrawEmissive(kind, world, color);
  if (Counted(kind)) {
    ++stats_.primitives;
    ++stats_.by_kind[static_cast<int>(kind)];
  }
  Put(Op::DrawEmissive);
  PutInt(static_cast<std::int32_t>(kind));
  PutMat(world);
  PutColor(color);
}

void FrameRecorder::SetLights(const FrameLight* lights, int count) {
  if (!in_frame_) return target_.SetLights(lights, count);
  // The count is brought into range before it is written, so it matches the light records that
  // follow. Each record is 12 words, so two lights take 26 with the op and the count.
  if (!lights || count < 0) count = 0;
  if (count > kMaxFrameLights) count = kMaxFrameLights;
  Put(Op::SetLights);
  PutInt(count);
  for (int i = 0; i < count; ++i) {
    const FrameLight& l = lights[i];
    PutVec(l.position);
    PutVec(l.direction);
    PutColor(l.color);
    Put(&l.range, 1);
    Put(&l.cos_half_angle, 1);
  }
}

void FrameRecorder::SetLightMask(unsigned mask) {
  if (!in_frame_) return target_.SetLightMask(mask);
  Put(Op::SetLightMask);
  words_.push_back(mask);
}

void FrameRecorder::DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) {
  if (!in_frame_) return target_.DrawOutline(kind, world, color, width);
  // An outline without a positive width is written but not counted.
  if (Counted(kind) && width > 0) ++stats_.outlines;
  Put(Op::DrawOutline);
  PutInt(static_cast<std::int32_t>(kind));
  PutMat(world);
  PutColor(color);
  Put(&width, 1);
}

void FrameRecorder::SetViewport(int x, int y, int width, int height) {
  if (!in_frame_) return target_.SetViewport(x, y, width, height);
  // BeginFrame counted the first pass, so two viewports in a frame give three.
  ++stats_.passes;
  Put(Op::SetViewport);
  PutInt(x);
  PutInt(y);
  PutInt(width);
  PutInt(height);
}

void FrameRecorder::ClearViewport(Color color) {
  if (!in_frame_) return target_.ClearViewport(color);
  Put(Op::ClearViewport);
  PutColor(color);
}

// Only closes the frame; the target draws nothing until Replay. A second call does nothing.
void FrameRecorder::EndFrame() {
  if (!in_frame_) return;
  Put(Op::EndFrame);
  in_frame_ = false;
  complete_ = true;
}

RenderStats FrameRecorder::Stats() const { return stats_; }

namespace {

// Reads a written frame back word by word.
struct Reader {
  const std::uint32_t* at;
  const std::uint32_t* end;
  std::uint32_t Word() { return at < end ? *at++ : 0; }
  std::int32_t Int() { return static_cast<std::int32_t>(Word()); }
  float Float() {
    const std::uint32_t w = Word();
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
  }
  Vec3 V() {
    // One statement per component fixes the reading order to the one PutVec wrote.
    Vec3 v;
    v.x = Float();
    v.y = Float();
    v.z = Float();
    return v;
  }
  Color C() {
    Color c;
    c.r = Float();
    c.g = Float();
    c.b = Float();
    c.a = Float();
    return c;
  }
  Mat4 M() {
    Mat4 m;
    for (float& f : m.m) f = Float();
    return m;
  }
};

}  // namespace

void FrameRecorder::Replay() {
  // Closing an open frame writes its EndFrame op, so the target's frame is ended too, and marks it
  // complete for the comparison kept below.
  if (in_frame_) EndFrame();
  Reader r{words_.data(), words_.data() + words_.size()};
  while (r.at < r.end) {
    switch (static_cast<Op>(r.Word())) {
      case Op::BeginFrame: {
        const int w = r.Int();
        const int h = r.Int();
        const Color sky = r.C();
        // Must still be read, or the scale's bits would be taken for the next op.
        r.Float();  // the render scale, already the target's
        target_.BeginFrame(w, h, sky);
        break;
      }
      case Op::SetCamera: {
        // C++ does not fix the order in which arguments are evaluated, so at most one read may
        // stay inside a call; the earlier values go into locals first.
        const Mat4 view = r.M();
        const Mat4 projection = r.M();
        target_.SetCamera(view, projection, r.V());
        break;
      }
      case Op::SetLight: {
        const Vec3 d = r.V();
        const Color c = r.C();
        target_.SetLight(d, c, r.Float());
        break;
      }
      case Op::SetFog: {
        const float start = r.Float();
        target_.SetFog(start, r.Float());
        break;
      }
      case Op::Draw:
      case Op::DrawEmissive: {
        // Looks back at the op word just read, so it must come before the next read moves the
        // position.
        const bool emissive = r.at[-1] == static_cast<std::uint32_t>(Op::DrawEmissive);
        const auto kind = static_cast<MeshKind>(r.Int());
        const Mat4 world = r.M();
        const Color c = r.C();
        if (emissive)
          target_.DrawEmissive(kind, world, c);
        else
          target_.Draw(kind, world, c);
        break;
      }
      case Op::SetLights: {
        const int count = r.Int();
        FrameLight lights[kMaxFrameLights];
        for (int i = 0; i < count && i < kMaxFrameLights; ++i) {
          lights[i].position = r.V();
          lights[i].direction = r.V();
          lights[i].color = r.C();
          lights[i].range = r.Float();
          lights[i].cos_half_angle = r.Float();
        }
        target_.SetLights(count > 0 ? lights : nullptr, count);
        break;
      }
      case Op::SetLightMask:
        target_.SetLightMask(r.Word());
        break;
      case Op::DrawOutline: {
        const auto kind = static_cast<MeshKind>(r.Int());
        const Mat4 world = r.M();
        const Color c = r.C();
        target_.DrawOutline(kind, world, c, r.Float());
        break;
      }
      case Op::SetViewport: {
        const int x = r.Int();
        const int y = r.Int();
        const int w = r.Int();
        target_.SetViewport(x, y, w, r.Int());
        break;
      }
      case Op::ClearViewport:
        target_.ClearViewport(r.C());
        break;
      case Op::EndFrame:
        target_.EndFrame();
        break;
      default:
        r.at = r.end;  // cannot happen: only this class writes frames
        break;
    }
  }
  // Taken after the loop, when the target has issued the frame's draws.
  stats_.batches = target_.Stats().batches;
  // The swap avoids copying the frame, and the older buffer's storage serves for the next one.
  replayed_.swap(words_);
  // Must come before complete_ is cleared. A Replay with no new frame written draws nothing and
  // leaves this false, so the next frame counts as changed.
  has_replayed_ = complete_;
  complete_ = false;
  words_.clear();
}

}  // namespace engine::render
