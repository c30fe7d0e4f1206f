// GlRenderer: instanced flat-shaded primitives. Each pass collects draws per mesh kind and issues
// them when it ends: opaque kinds first, then outlines (back faces pushed out in screen space), then
// blended draws far to near.
#include "engine/render/gl_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/render/meshes.h"

namespace engine::render {
namespace {

// Everything below the header is valid GLSL ES 3.00 too; a phone build swaps only this line for
// "#version 300 es\nprecision highp float;\n".
constexpr const char* kGlslHeader = "#version 330 core\n";

constexpr const char* kMeshPosition = "layout(location = 0) in vec3 a_position;\n";
// w is the share of the outline push a vertex gets: 1 for solids (the default w of a 3-component
// attribute), 0 on the inner and 1 on the outer edge of a flat kind's rim.
constexpr const char* kOutlinePosition = "layout(location = 0) in vec4 a_position;\n";
constexpr const char* kInstanceInputs = R"(
layout(location = 1) in vec4 a_world0;
layout(location = 2) in vec4 a_world1;
layout(location = 3) in vec4 a_world2;
layout(location = 4) in vec4 a_world3;
layout(location = 5) in vec4 a_color;
layout(location = 6) in vec4 a_params;
uniform mat4 u_view_projection;
out vec3 v_world;
flat out vec4 v_color;
flat out float v_emissive;
flat out int v_light_mask;
)";

constexpr const char* kMeshVertex = R"(
void main() {
  mat4 world = mat4(a_world0, a_world1, a_world2, a_world3);
  vec4 p = world * vec4(a_position, 1.0);
  v_world = p.xyz;
  v_color = a_color;
  v_emissive = a_params.y;
  v_light_mask = int(a_params.z + 0.5);
  gl_Position = u_view_projection * p;
}
)";

// The face normal comes from the screen-space slope of the world position, so every triangle is
// flat and non-uniform scale needs no normal matrix. It is turned toward the eye, which also lights
// the far side of two-sided quads correctly.
// Lights besides the sun: u_light_position (xyz, w = 1 / range squared), u_light_color (rgb), u_light_spot
// (xyz = spot direction, w = cosine of the half angle, -1 for a point light). The loop has a
// constant bound and breaks at the count, which GLSL ES 3.00 accepts too.
constexpr const char* kMeshFragment = R"(
#define MAX_LIGHTS 8
in vec3 v_world;
flat in vec4 v_color;
flat in float v_emissive;
flat in int v_light_mask;
uniform vec3 u_eye;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform float u_ambient;
uniform vec3 u_sky;
uniform vec2 u_fog;
uniform int u_light_count;
uniform vec4 u_light_position[MAX_LIGHTS];
uniform vec4 u_light_colour[MAX_LIGHTS];
uniform vec4 u_light_spot[MAX_LIGHTS];
layout(location = 0) out vec4 o_color;
// Light i on a face with normal n. Called with constant indices (the lights are unrolled, not
// looped over): a software rasteriser then reads each light's uniforms directly instead of
// indexing the arrays per pixel, which costs it a third of the frame.
vec3 Shine(const int i, vec3 n) {
  if ((v_light_mask & (1 << i)) == 0) return vec3(0.0);  // out of this primitive's reach
  vec3 d = u_light_position[i].xyz - v_world;
  float d2 = dot(d, d);
  // (1 - (dist / range)^2)^2: a soft edge at the range without a square root (w = 1 / range^2).
  float fall = max(1.0 - d2 * u_light_position[i].w, 0.0);
  vec3 l = d * inversesqrt(max(d2, 1e-8));
  float cos_half = u_light_spot[i].w;
  float cone = cos_half > -0.999 ? smoothstep(cos_half, mix(cos_half, 1.0, 0.25), dot(-l, u_light_spot[i].xyz)) : 1.0;
  // A little light reaches faces turned away too, so a lit room reads as lit.
  return u_light_colour[i].rgb * (fall * fall * cone * (0.15 + 0.85 * max(dot(n, l), 0.0)));
}
void main() {
  vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
  vec3 to_eye = u_eye - v_world;
  if (dot(n, to_eye) < 0.0) n = -n;
  float diffuse = max(dot(n, -u_light_direction), 0.0);
  vec3 light = vec3(u_ambient) + u_light_color * (diffuse * (1.0 - u_ambient));
  if (u_light_count > 0) light += Shine(0, n);
  if (u_light_count > 1) light += Shine(1, n);
  if (u_light_count > 2) light += Shine(2, n);
  if (u_light_count > 3) light += Shine(3, n);
  if (u_light_count > 4) light += Shine(4, n);
  if (u_light_count > 5) light += Shine(5, n);
  if (u_light_count > 6) light += Shine(6, n);
  if (u_light_count > 7) light += Shine(7, n);
  vec3 lit = v_emissive > 0.5 ? v_color.rgb : v_color.rgb * light;
  float fog = clamp((length(to_eye) - u_fog.x) * u_fog.y, 0.0, 1.0);
  o_color = vec4(mix(lit, u_sky, fog), v_color.a);
}
)";

// Pushes each vertex `a_params.x` pixels outward on screen, along the projection of its direction
// from the primitive's centre (all primitives are centred at their origin).
constexpr const char* kOutlineVertex = R"(
uniform vec2 u_viewport;
void main() {
  mat4 world = mat4(a_world0, a_world1, a_world2, a_world3);
  vec4 p = world * vec4(a_position.xyz, 1.0);
  vec3 outward = mat3(world) * a_position.xyz;
  vec4 clip = u_view_projection * p;
  vec4 ahead = u_view_projection * vec4(p.xyz + outward * 0.01, 1.0);
  v_world = p.xyz;
  v_color = a_color;
  if (clip.w > 0.0 && ahead.w > 0.0) {
    vec2 d = (ahead.xy / ahead.w - clip.xy / clip.w) * u_viewport;
    float len = length(d);
    if (len > 1e-6) clip.xy += (d / len) * (2.0 * a_params.x * a_position.w / u_viewport) * clip.w;
  }
  gl_Position = clip;
}
)";

constexpr const char* kOutlineFragment = R"(
in vec3 v_world;
flat in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = v_color; }
)";

bool IsTwoSided(MeshKind kind) { return kind == MeshKind::Plane || kind == MeshKind::Quad; }

// The rim a flat kind's outline is drawn as: a band from its border (w = 0, stays) to the border
// pushed out (w = 1), so it never overlaps the face itself. Flat meshes list their corners in order.
void BuildRim(const MeshData& flat, std::vector<float>* vertices, std::vector<std::uint16_t>* indices) {
  const auto n = static_cast<std::uint16_t>(flat.positions.size());
  for (float push : {0.0f, 1.0f}) {
    for (Vec3 p : flat.positions) vertices->insert(vertices->end(), {p.x, p.y, p.z, push});
  }
  for (std::uint16_t i = 0; i < n; ++i) {
    std::uint16_t j = static_cast<std::uint16_t>((i + 1) % n);
    indices->insert(indices->end(),
                    {i, static_cast<std::uint16_t>(n + i), static_cast<std::uint16_t>(n + j)});
    indices->insert(indices->end(), {i, static_cast<std::uint16_t>(n + j), j});
  }
}

GLuint CompileShader(GLenum type, const std::string& source, const char* what) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
    LogError(std::string("Renderer: the ") + what + " shader does not compile: " + info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, const char* what) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, what);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(program, sizeof(info), nullptr, info);
    LogError(std::string("Renderer: the ") + what + " shaders do not link: " + info);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

struct GlRenderer::Gpu {
  struct Mesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei index_count = 0;

    // Static vertices (`components` floats each) and indices, in a vertex array whose attributes
    // 1-6 are per instance (their pointers are set per draw).
    void Upload(const std::vector<float>& positions, int components,
                const std::vector<std::uint16_t>& triangles) {
      glGenVertexArrays(1, &vao);
      glBindVertexArray(vao);
      glGenBuffers(1, &vertices);
      glBindBuffer(GL_ARRAY_BUFFER, vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
                   positions.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE,
                            static_cast<GLsizei>(components * sizeof(float)), nullptr);
      glGenBuffers(1, &indices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint16_t)),
                   triangles.data(), GL_STATIC_DRAW);
      index_count = static_cast<GLsizei>(triangles.size());
      for (GLuint a = 1; a <= 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    }
  };
  Mesh meshes[kMeshKindCount];
  Mesh rims[kMeshKindCount];  // flat kinds only
  // One instance buffer per pass of a frame, reused frame after frame: rewriting a buffer the
  // previous (already presented) frame used does not stall, and nothing is reallocated.
  struct InstanceBuffer {
    GLuint buffer = 0;
    std::size_t capacity = 0;  // bytes
  };
  std::vector<InstanceBuffer> instance_buffers;
  std::size_t passes_flushed = 0;  // this frame
  GLuint current_instances = 0;

  GLuint mesh_program = 0;
  GLint mesh_view_projection = -1, eye = -1, light_direction = -1, light_color = -1, ambient = -1, sky = -1,
        fog = -1;
  GLint light_count = -1, light_position = -1, light_colour = -1, light_spot = -1;
  GLuint outline_program = 0;
  GLint outline_view_projection = -1, viewport = -1;

  // The scaled scene's buffer, made on the first scaled frame and resized when the size changes.
  GLuint scene_framebuffer = 0, scene_color = 0, scene_depth = 0;
  int scene_width = 0, scene_height = 0;

  ~Gpu() {
    for (Mesh* list : {meshes, rims}) {
      for (int k = 0; k < kMeshKindCount; ++k) {
        glDeleteVertexArrays(1, &list[k].vao);
        glDeleteBuffers(1, &list[k].vertices);
        glDeleteBuffers(1, &list[k].indices);
      }
    }
    for (InstanceBuffer& b : instance_buffers) glDeleteBuffers(1, &b.buffer);
    if (scene_framebuffer) glDeleteFramebuffers(1, &scene_framebuffer);
    if (scene_color) glDeleteRenderbuffers(1, &scene_color);
    if (scene_depth) glDeleteRenderbuffers(1, &scene_depth);
    glDeleteProgram(mesh_program);
    glDeleteProgram(outline_program);
  }
};

GlRenderer::GlRenderer() : gpu_(std::make_unique<Gpu>()) {
  for (auto& v : opaque_) v.reserve(256);
  upload_.reserve(1024);
}

GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create() {
  std::unique_ptr<GlRenderer> renderer(new GlRenderer());
  if (!renderer->Init()) return nullptr;
  return renderer;
}

bool GlRenderer::Init() {
  Gpu& g = *gpu_;
  const std::string header = kGlslHeader;
  g.mesh_program =
      LinkProgram(header + kMeshPosition + kInstanceInputs + kMeshVertex, header + kMeshFragment, "mesh");
  g.outline_program = LinkProgram(header + kOutlinePosition + kInstanceInputs + kOutlineVertex,
                                  header + kOutlineFragment, "outline");
  if (!g.mesh_program || !g.outline_program) return false;

  g.mesh_view_projection = glGetUniformLocation(g.mesh_program, "u_view_projection");
  g.eye = glGetUniformLocation(g.mesh_program, "u_eye");
  g.light_direction = glGetUniformLocation(g.mesh_program, "u_light_direction");
  g.light_color = glGetUniformLocation(g.mesh_program, "u_light_color");
  g.ambient = glGetUniformLocation(g.mesh_program, "u_ambient");
  g.sky = glGetUniformLocation(g.mesh_program, "u_sky");
  g.fog = glGetUniformLocation(g.mesh_program, "u_fog");
  g.light_count = glGetUniformLocation(g.mesh_program, "u_light_count");
  g.light_position = glGetUniformLocation(g.mesh_program, "u_light_position");
  g.light_colour = glGetUniformLocation(g.mesh_program, "u_light_colour");
  g.light_spot = glGetUniformLocation(g.mesh_program, "u_light_spot");
  g.outline_view_projection = glGetUniformLocation(g.outline_program, "u_view_projection");
  g.viewport = glGetUniformLocation(g.outline_program, "u_viewport");

  for (int k = 0; k < kMeshKindCount; ++k) {
    MeshData data = BuildMesh(static_cast<MeshKind>(k));
    std::vector<float> flat_positions;
    for (Vec3 p : data.positions) flat_positions.insert(flat_positions.end(), {p.x, p.y, p.z});
    g.meshes[k].Upload(flat_positions, 3, data.indices);
    if (IsTwoSided(static_cast<MeshKind>(k))) {
      std::vector<float> rim_positions;
      std::vector<std::uint16_t> rim_indices;
      BuildRim(data, &rim_positions, &rim_indices);
      g.rims[k].Upload(rim_positions, 4, rim_indices);
    }
  }
  glBindVertexArray(0);
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    LogError("Renderer: OpenGL error " + std::to_string(error) + " while uploading the meshes");
    return false;
  }
  return true;
}

GlRenderer::Instance GlRenderer::MakeInstance(const Mat4& world, Color color, float param, float emissive,
                                              float light_mask) {
  Instance i;
  std::memcpy(i.world, world.m, sizeof(i.world));
  i.color[0] = color.r;
  i.color[1] = color.g;
  i.color[2] = color.b;
  i.color[3] = color.a;
  i.params[0] = param;
  i.params[1] = emissive;
  i.params[2] = light_mask;
  i.params[3] = 0;
  return i;
}

bool GlRenderer::Accepting() {
  if (in_frame_) return true;
  if (!warned_outside_frame_) LogWarning("Renderer: Draw outside BeginFrame/EndFrame is ignored");
  warned_outside_frame_ = true;
  return false;
}

void GlRenderer::BeginFrame(int width, int height, Color sky) {
  if (in_frame_) EndFrame();
  in_frame_ = true;
  stats_ = RenderStats{};
  stats_.passes = 1;
  frame_width_ = std::max(width, 0);
  frame_height_ = std::max(height, 0);
  viewport_width_ = frame_width_;
  viewport_height_ = frame_height_;
  sky_ = sky;
  light_count_ = 0;  // each frame sets its own lights
  light_mask_ = 255;
  gpu_->passes_flushed = 0;

  // A scaled frame draws into the offscreen buffer; at scale 1 (or when that buffer cannot be
  // made) straight into the window, exactly as without scaling.
  target_width_ = frame_width_;
  target_height_ = frame_height_;
  offscreen_ = false;
  if (render_scale_ < 1 && frame_width_ > 0 && frame_height_ > 0) {
    const int w = std::max(1, static_cast<int>(std::lround(frame_width_ * render_scale_)));
    const int h = std::max(1, static_cast<int>(std::lround(frame_height_ * render_scale_)));
    if ((w < frame_width_ || h < frame_height_) && PrepareOffscreen(w, h)) {
      offscreen_ = true;
      target_width_ = w;
      target_height_ = h;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? gpu_->scene_framebuffer : 0);

  glViewport(0, 0, target_width_, target_height_);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glScissor(0, 0, target_width_, target_height_);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::SetCamera(const Mat4& view, const Mat4& projection, Vec3 eye) {
  Flush();
  view_projection_ = projection * view;
  eye_ = eye;
}

void GlRenderer::SetLight(Vec3 direction, Color color, float ambient) {
  Flush();
  Vec3 d = direction.Normalized();
  light_direction_ = d == Vec3{} ? Vec3{0, -1, 0} : d;
  light_color_ = color;
  ambient_ = std::clamp(ambient, 0.0f, 1.0f);
}

void GlRenderer::SetFog(float start, float end) {
  Flush();
  fog_start_ = start;
  fog_end_ = end;
}

void GlRenderer::Draw(MeshKind kind, const Mat4& world, Color color) { DrawInstance(kind, world, color, 0); }

void GlRenderer::DrawEmissive(MeshKind kind, const Mat4& world, Color color) {
  DrawInstance(kind, world, color, 1);
}

void GlRenderer::DrawInstance(MeshKind kind, const Mat4& world, Color color, float emissive) {
  if (!Accepting()) return;
  int k = static_cast<int>(kind);
  if (k < 0 || k >= kMeshKindCount) return;
  ++stats_.primitives;
  ++stats_.by_kind[k];
  if (color.a >= 0.999f) {
    opaque_[k].push_back(MakeInstance(world, color, 0, emissive, light_mask_));
    return;
  }
  Vec3 d = world.GetTranslation() - eye_;
  blended_.push_back({kind, Dot(d, d), MakeInstance(world, color, 0, emissive, light_mask_)});
}

void GlRenderer::SetLights(const FrameLight* lights, int count) {
  Flush();
  light_count_ = 0;
  if (!lights) return;
  for (int i = 0; i < count && light_count_ < kMaxFrameLights; ++i) {
    const FrameLight& l = lights[i];
    if (!(l.range > 0) || !std::isfinite(l.range)) continue;
    lights_[light_count_++] = l;
  }
}

void GlRenderer::DrawOutline(MeshKind kind, const Mat4& world, Color color, float width) {
  if (!Accepting()) return;
  int k = static_cast<int>(kind);
  if (k < 0 || k >= kMeshKindCount || width <= 0) return;
  ++stats_.outlines;
  outlines_[k].push_back(MakeInstance(world, color, width));
}

void GlRenderer::SetViewport(int x, int y, int width, int height) {
  if (!in_frame_) return;
  Flush();
  ++stats_.passes;
  viewport_width_ = std::max(width, 0);
  viewport_height_ = std::max(height, 0);
  // Edges are mapped one by one, so neighbouring viewports still meet without a gap.
  const int left = TargetX(x), right = TargetX(x + viewport_width_);
  const int top = TargetY(y), bottom = TargetY(y + viewport_height_);
  const int gl_y = target_height_ - bottom;
  glViewport(left, gl_y, right - left, bottom - top);
  glScissor(left, gl_y, right - left, bottom - top);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::ClearViewport(Color color) {
  if (!in_frame_) return;
  Flush();
  glDepthMask(GL_TRUE);
  glClearColor(color.r, color.g, color.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::EndFrame() {
  if (!in_frame_) return;
  Flush();
  in_frame_ = false;
  glDisable(GL_SCISSOR_TEST);
  if (offscreen_) {
    // Stretch the scaled scene over the window; the UI is drawn over it afterwards at full size.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->scene_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, target_width_, target_height_, 0, 0, frame_width_, frame_height_,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    offscreen_ = false;
  }
  glViewport(0, 0, frame_width_, frame_height_);
  glBindVertexArray(0);
  glUseProgram(0);
}

void GlRenderer::DrawRun(MeshKind kind, int first_instance, int count, bool rim) {
  const Gpu::Mesh& mesh = (rim ? gpu_->rims : gpu_->meshes)[static_cast<int>(kind)];
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu_->current_instances);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  std::size_t base = static_cast<std::size_t>(first_instance) * sizeof(Instance);
  for (GLuint column = 0; column < 4; ++column) {
    glVertexAttribPointer(1 + column, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(Instance, world) + column * 16));
  }
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, params)));
  glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr, count);
  ++stats_.batches;
}

void GlRenderer::Flush() {
  if (!in_frame_) return;
  upload_.clear();
  int opaque_first[kMeshKindCount];
  int outline_first[kMeshKindCount];
  for (int k = 0; k < kMeshKindCount; ++k) {
    opaque_first[k] = static_cast<int>(upload_.size());
    // Near to far, so the depth test rejects hidden fragments before they are shaded.
    order_.clear();
    for (std::size_t i = 0; i < opaque_[k].size(); ++i) {
      const float* w = opaque_[k][i].world;
      Vec3 d = Vec3{w[12], w[13], w[14]} - eye_;
      order_.push_back({Dot(d, d), static_cast<int>(i)});
    }
    std::sort(order_.begin(), order_.end());
    for (auto [distance_sq, i] : order_) upload_.push_back(opaque_[k][static_cast<std::size_t>(i)]);
  }
  for (int k = 0; k < kMeshKindCount; ++k) {
    outline_first[k] = static_cast<int>(upload_.size());
    upload_.insert(upload_.end(), outlines_[k].begin(), outlines_[k].end());
  }
  std::sort(blended_.begin(), blended_.end(),
            [](const Blended& a, const Blended& b) { return a.distance_sq > b.distance_sq; });
  const int blended_first = static_cast<int>(upload_.size());
  for (const Blended& b : blended_) upload_.push_back(b.instance);
  if (upload_.empty()) return;

  Gpu& g = *gpu_;
  if (g.passes_flushed == g.instance_buffers.size()) {
    Gpu::InstanceBuffer fresh;
    glGenBuffers(1, &fresh.buffer);
    g.instance_buffers.push_back(fresh);
  }
  Gpu::InstanceBuffer& target = g.instance_buffers[g.passes_flushed++];
  g.current_instances = target.buffer;
  glBindBuffer(GL_ARRAY_BUFFER, target.buffer);
  std::size_t bytes = upload_.size() * sizeof(Instance);
  if (bytes > target.capacity) {
    target.capacity = std::max(bytes, target.capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(target.capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());

  glUseProgram(g.mesh_program);
  glUniformMatrix4fv(g.mesh_view_projection, 1, GL_FALSE, view_projection_.m);
  glUniform3f(g.eye, eye_.x, eye_.y, eye_.z);
  glUniform3f(g.light_direction, light_direction_.x, light_direction_.y, light_direction_.z);
  glUniform3f(g.light_color, light_color_.r, light_color_.g, light_color_.b);
  glUniform1f(g.ambient, ambient_);
  glUniform3f(g.sky, sky_.r, sky_.g, sky_.b);
  glUniform2f(g.fog, fog_start_, fog_end_ > fog_start_ ? 1.0f / (fog_end_ - fog_start_) : 0.0f);
  {
    float position[kMaxFrameLights * 4] = {}, colour[kMaxFrameLights * 4] = {},
                                     spot[kMaxFrameLights * 4] = {};
    for (int i = 0; i < light_count_; ++i) {
      const FrameLight& l = lights_[i];
      const Vec3 dir = l.direction.Normalized();
      const float p[4] = {l.position.x, l.position.y, l.position.z, 1.0f / (l.range * l.range)};
      const float c[4] = {l.color.r, l.color.g, l.color.b, 1};
      const float d[4] = {dir.x, dir.y, dir.z, std::clamp(l.cos_half_angle, -1.0f, 1.0f)};
      std::memcpy(position + i * 4, p, sizeof(p));
      std::memcpy(colour + i * 4, c, sizeof(c));
      std::memcpy(spot + i * 4, d, sizeof(d));
    }
    glUniform1i(g.light_count, light_count_);
    glUniform4fv(g.light_position, kMaxFrameLights, position);
    glUniform4fv(g.light_colour, kMaxFrameLights, colour);
    glUniform4fv(g.light_spot, kMaxFrameLights, spot);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  for (int k = 0; k < kMeshKindCount; ++k) {
    int count = static_cast<int>(opaque_[k].size());
    if (count == 0) continue;
    auto kind = static_cast<MeshKind>(k);
    if (IsTwoSided(kind))
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    DrawRun(kind, opaque_first[k], count, false);
  }

  bool any_outline = false;
  for (auto& o : outlines_) any_outline = any_outline || !o.empty();
  if (any_outline) {
    glUseProgram(g.outline_program);
    glUniformMatrix4fv(g.outline_view_projection, 1, GL_FALSE, view_projection_.m);
    glUniform2f(g.viewport, static_cast<float>(std::max(viewport_width_, 1)),
                static_cast<float>(std::max(viewport_height_, 1)));
    for (int k = 0; k < kMeshKindCount; ++k) {
      int count = static_cast<int>(outlines_[k].size());
      if (count == 0) continue;
      auto kind = static_cast<MeshKind>(k);
      // Solids show their pushed-out back faces around the silhouette; flat kinds have none and
      // draw a rim band around their border instead.
      bool flat = IsTwoSided(kind);
      if (flat) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
      }
      DrawRun(kind, outline_first[k], count, flat);
      glCullFace(GL_BACK);
    }
    glUseProgram(g.mesh_program);
  }

  if (!blended_.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::size_t start = 0;
    while (start < blended_.size()) {
      std::size_t end = start + 1;
      while (end < blended_.size() && blended_[end].kind == blended_[start].kind) ++end;
      MeshKind kind = blended_[start].kind;
      if (IsTwoSided(kind))
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      DrawRun(kind, blended_first + static_cast<int>(start), static_cast<int>(end - start), false);
      start = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  for (auto& v : opaque_) v.clear();
  for (auto& v : outlines_) v.clear();
  blended_.clear();
}

void GlRenderer::SetRenderScale(float scale) {
  if (std::isnan(scale)) return;
  render_scale_ = std::clamp(scale, 0.25f, 1.0f);
}

void GlRenderer::Finish() { glFinish(); }

int GlRenderer::TargetX(int x) const {
  if (!offscreen_ || frame_width_ <= 0) return x;
  return static_cast<int>(std::lround(static_cast<double>(x) * target_width_ / frame_width_));
}

int GlRenderer::TargetY(int y) const {
  if (!offscreen_ || frame_height_ <= 0) return y;
  return static_cast<int>(std::lround(static_cast<double>(y) * target_height_ / frame_height_));
}

bool GlRenderer::PrepareOffscreen(int width, int height) {
  Gpu& g = *gpu_;
  if (g.scene_framebuffer && g.scene_width == width && g.scene_height == height) return true;
  if (!g.scene_framebuffer) {
    glGenFramebuffers(1, &g.scene_framebuffer);
    glGenRenderbuffers(1, &g.scene_color);
    glGenRenderbuffers(1, &g.scene_depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, g.scene_color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, g.scene_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, g.scene_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.scene_color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.scene_depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    LogError("Renderer: the scaled scene buffer cannot be made; drawing at full resolution");
    glDeleteFramebuffers(1, &g.scene_framebuffer);
    glDeleteRenderbuffers(1, &g.scene_color);
    glDeleteRenderbuffers(1, &g.scene_depth);
    g.scene_framebuffer = g.scene_color = g.scene_depth = 0;
    g.scene_width = g.scene_height = 0;
    render_scale_ = 1;
    return false;
  }
  g.scene_width = width;
  g.scene_height = height;
  return true;
}

bool GlRenderer::ReadPixels(PixelBuffer* out) {
  if (!out) return false;
  *out = PixelBuffer{};
  if (frame_width_ <= 0 || frame_height_ <= 0) return false;
  if (in_frame_) Flush();
  const auto w = static_cast<std::size_t>(frame_width_);
  const auto h = static_cast<std::size_t>(frame_height_);
  std::vector<std::uint8_t> bottom_up(w * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);  // the window, also while a scaled frame is open
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, frame_width_, frame_height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  if (glGetError() != GL_NO_ERROR) {
    LogError("Renderer: reading the frame's pixels failed");
    return false;
  }
  out->width = frame_width_;
  out->height = frame_height_;
  out->rgba.resize(w * h * 4);
  for (std::size_t row = 0; row < h; ++row) {
    std::memcpy(&out->rgba[row * w * 4], &bottom_up[(h - 1 - row) * w * 4], w * 4);
  }
  for (std::size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;  // screenshots are opaque
  return true;
}

}  // namespace engine::render
