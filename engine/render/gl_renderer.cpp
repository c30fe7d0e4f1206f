// GlRenderer: instanced flat-shaded primitives. Each pass collects draws per mesh kind and issues
// them when it ends: opaque kinds first, then outlines (back faces pushed out in screen space), then
// blended draws far to near.
#include "engine/render/gl_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/render/meshes.h"

namespace engine::render {
namespace {

// Everything below the header is valid GLSL ES 3.00 too; a phone build swaps only this line for
// "#version 300 es\nprecision highp float;\n".
constexpr const char* kGlslHeader = "#version 330 core\n";

// Solids carry each triangle's own normal at its corners (their vertices are not shared), so the
// face normal is known per triangle rather than worked out per pixel.
constexpr const char* kMeshPosition =
    "layout(location = 0) in vec3 a_position;\n"
    "layout(location = 7) in vec3 a_normal;\n";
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
)";

// Each triangle is flat, so its normal and the sun's share of its light are worked out once per
// corner and passed on flat. The normal goes through the cofactor matrix of the world matrix (the
// inverse transpose up to scale), so non-uniform scale keeps it square to the face, and is turned
// toward the eye: the faces seen of a solid are its outer ones, and the far side of a two-sided
// quad is lit as its near side.
constexpr const char* kMeshVertex = R"(
uniform vec3 u_eye;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform float u_ambient;
flat out vec3 v_normal;
flat out vec3 v_sun;
void main() {
  mat4 world = mat4(a_world0, a_world1, a_world2, a_world3);
  vec4 p = world * vec4(a_position, 1.0);
  mat3 m = mat3(world);
  vec3 n = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * a_normal;
  float n2 = dot(n, n);
  n = n2 > 1e-30 ? n * inversesqrt(n2) : vec3(0.0, 1.0, 0.0);
  if (dot(n, u_eye - p.xyz) < 0.0) n = -n;
  v_normal = n;
  float diffuse = max(dot(n, -u_light_direction), 0.0);
  v_sun = vec3(u_ambient) + u_light_color * (diffuse * (1.0 - u_ambient));
  v_world = p.xyz;
  v_color = a_color;
  v_emissive = a_params.y;
  gl_Position = u_view_projection * p;
}
)";

// Lights besides the sun: u_light_position (xyz, w = 1 / range squared), u_light_colour (rgb; w, for
// a spot, 1 / the width of its soft edge in cosine), u_light_spot (xyz = spot direction, w = cosine
// of the half angle). The program is built once per number of point and of spot lights
// (ADD_LIGHTS, defined before this text, adds each of them; points fill the first slots): a software
// rasteriser works out every branch of a shader for every pixel, taken or not, so a light a
// primitive does not reach must not be in its program at all, and a point light does no cone work.
// Each draw gets the program for the lights that reach it.
constexpr const char* kMeshFragment = R"(
#define MAX_LIGHTS 8
in vec3 v_world;
flat in vec4 v_color;
flat in float v_emissive;
flat in vec3 v_normal;
flat in vec3 v_sun;
uniform vec3 u_eye;
uniform vec3 u_sky;
uniform vec2 u_fog;
uniform vec4 u_light_position[MAX_LIGHTS];
uniform vec4 u_light_colour[MAX_LIGHTS];
uniform vec4 u_light_spot[MAX_LIGHTS];
layout(location = 0) out vec4 o_color;
// 1 / sqrt(x) from the float's bits and Newton steps (one: about 0.2 %, two: a few millionths): a
// software rasteriser works inversesqrt out exactly, with a square root and a division, at a
// sixth of a light's cost.
float FastInverseSqrt(float x) {
  float y = intBitsToFloat(0x5f3759df - (floatBitsToInt(x) >> 1));
  return y * (1.5 - 0.5 * x * y * y);
}
float PreciseInverseSqrt(float x) {
  float y = FastInverseSqrt(x);
  return y * (1.5 - 0.5 * x * y * y);
}
// Light i on a face with normal n. Called with constant indices (the lights are unrolled, not
// looped over): a software rasteriser then reads each light's uniforms directly instead of
// indexing the arrays per pixel, which costs it a third of the frame.
// (1 - (dist / range)^2)^2 is a soft edge at the range without a square root; a little light
// reaches faces turned away too, so a lit room reads as lit.
vec3 ShinePoint(const int i, vec3 n) {
  vec3 d = u_light_position[i].xyz - v_world;
  float d2 = dot(d, d);
  float fall = max(1.0 - d2 * u_light_position[i].w, 0.0);
  float facing = dot(n, d) * FastInverseSqrt(max(d2, 1e-8));
  return u_light_colour[i].rgb * (fall * fall * (0.15 + 0.85 * max(facing, 0.0)));
}
// A spot light fades in over the outer quarter of its cone (a smoothstep).
vec3 ShineSpot(const int i, vec3 n) {
  vec3 d = u_light_position[i].xyz - v_world;
  float d2 = dot(d, d);
  float fall = max(1.0 - d2 * u_light_position[i].w, 0.0);
  // The cone's soft edge is narrow, so it needs the finer distance.
  float inverse_distance = PreciseInverseSqrt(max(d2, 1e-8));
  float facing = dot(n, d) * inverse_distance;
  float t = clamp((-dot(d, u_light_spot[i].xyz) * inverse_distance - u_light_spot[i].w) * u_light_colour[i].w, 0.0, 1.0);
  float cone = t * t * (3.0 - 2.0 * t);
  return u_light_colour[i].rgb * (fall * fall * cone * (0.15 + 0.85 * max(facing, 0.0)));
}
void main() {
  vec3 n = v_normal;
  vec3 light = v_sun;
  ADD_LIGHTS
  vec3 lit = v_emissive > 0.5 ? v_color.rgb : v_color.rgb * light;
  vec3 to_eye = u_eye - v_world;
  float eye2 = max(dot(to_eye, to_eye), 1e-8);
  float fog = clamp((eye2 * FastInverseSqrt(eye2) - u_fog.x) * u_fog.y, 0.0, 1.0);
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

// The mesh with each face's normal at its corners: a corner shared by faces that meet at an angle
// is one vertex per face, while the triangles of one flat face (a box side, a band of a round
// shape) keep sharing theirs. The meshes turn counter-clockwise seen from outside, so the normals
// point out.
void BuildFaceted(const MeshData& mesh, std::vector<float>* vertices, std::vector<std::uint16_t>* indices) {
  std::map<std::array<float, 6>, std::uint16_t> made;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
               c = mesh.positions[mesh.indices[t + 2]];
    Vec3 n = Cross(b - a, c - a).Normalized();
    // Rounded, so the two halves of a flat quad agree on their normal.
    n = {std::round(n.x * 1e4f) / 1e4f, std::round(n.y * 1e4f) / 1e4f, std::round(n.z * 1e4f) / 1e4f};
    for (Vec3 p : {a, b, c}) {
      const std::array<float, 6> key{p.x, p.y, p.z, n.x, n.y, n.z};
      auto [it, fresh] = made.try_emplace(key, static_cast<std::uint16_t>(vertices->size() / 6));
      if (fresh) vertices->insert(vertices->end(), key.begin(), key.end());
      indices->push_back(it->second);
    }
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
                const std::vector<std::uint16_t>& triangles, bool with_normals = false) {
      glGenVertexArrays(1, &vao);
      glBindVertexArray(vao);
      glGenBuffers(1, &vertices);
      glBindBuffer(GL_ARRAY_BUFFER, vertices);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)),
                   positions.data(), GL_STATIC_DRAW);
      // With normals each vertex is its position then its normal, three floats each.
      const int stride = with_normals ? 6 : components;
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride * sizeof(float)),
                            nullptr);
      if (with_normals) {
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride * sizeof(float)),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
      } else {
        glDisableVertexAttribArray(7);
        glVertexAttrib3f(7, 0, 1, 0);
      }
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

  // The mesh program for each number of point and of spot lights (together at most
  // kMaxFrameLights), linked when first needed.
  struct MeshProgram {
    GLuint id = 0;
    bool failed = false;  // did not link; not tried again
    GLint view_projection = -1, eye = -1, light_direction = -1, light_color = -1, ambient = -1, sky = -1,
          fog = -1;
    GLint light_position = -1, light_colour = -1, light_spot = -1;
    std::size_t flush = 0;  // the flush whose frame-wide values it holds
    unsigned lights = 0;    // the lights (input bits) whose values it holds
  };
  MeshProgram mesh_programs[kMaxFrameLights + 1][kMaxFrameLights + 1];  // [points][spots]
  // The program for that many point and spot lights, linked on first use; null if it cannot be.
  MeshProgram* ProgramFor(int points, int spots);
  std::size_t flushes = 0;
  int warmed = 0;            // light mixes whose program the warm-up has been through (see WarmUp)
  GLuint warm_instance = 0;  // the one instance the warm-up draws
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
    if (warm_instance) glDeleteBuffers(1, &warm_instance);
    if (scene_framebuffer) glDeleteFramebuffers(1, &scene_framebuffer);
    if (scene_color) glDeleteRenderbuffers(1, &scene_color);
    if (scene_depth) glDeleteRenderbuffers(1, &scene_depth);
    for (auto& row : mesh_programs)
      for (MeshProgram& p : row) glDeleteProgram(p.id);
    glDeleteProgram(outline_program);
  }
};

GlRenderer::Gpu::MeshProgram* GlRenderer::Gpu::ProgramFor(int points, int spots) {
  MeshProgram& p = mesh_programs[points][spots];
  if (p.id) return &p;
  if (p.failed) return nullptr;
  const std::string header = kGlslHeader;
  // One call per light, each with a constant index (see kMeshFragment).
  std::string add_lights = "#define ADD_LIGHTS";
  for (int i = 0; i < points + spots; ++i)
    add_lights +=
        (i < points ? " light += ShinePoint(" : " light += ShineSpot(") + std::to_string(i) + ", n);";
  p.id = LinkProgram(header + kMeshPosition + kInstanceInputs + kMeshVertex,
                     header + add_lights + "\n" + kMeshFragment, "mesh");
  if (!p.id) {
    p.failed = true;
    return nullptr;
  }
  p.view_projection = glGetUniformLocation(p.id, "u_view_projection");
  p.eye = glGetUniformLocation(p.id, "u_eye");
  p.light_direction = glGetUniformLocation(p.id, "u_light_direction");
  p.light_color = glGetUniformLocation(p.id, "u_light_color");
  p.ambient = glGetUniformLocation(p.id, "u_ambient");
  p.sky = glGetUniformLocation(p.id, "u_sky");
  p.fog = glGetUniformLocation(p.id, "u_fog");
  p.light_position = glGetUniformLocation(p.id, "u_light_position");
  p.light_colour = glGetUniformLocation(p.id, "u_light_colour");
  p.light_spot = glGetUniformLocation(p.id, "u_light_spot");
  return &p;
}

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
  // The sunlit program is made now, so a renderer that cannot draw fails here; the ones for
  // lights when a draw first needs them.
  if (!g.ProgramFor(0, 0)) return false;
  g.outline_program = LinkProgram(header + kOutlinePosition + kInstanceInputs + kOutlineVertex,
                                  header + kOutlineFragment, "outline");
  if (!g.outline_program) return false;
  g.outline_view_projection = glGetUniformLocation(g.outline_program, "u_view_projection");
  g.viewport = glGetUniformLocation(g.outline_program, "u_viewport");

  for (int k = 0; k < kMeshKindCount; ++k) {
    MeshData data = BuildMesh(static_cast<MeshKind>(k));
    std::vector<float> faceted;
    std::vector<std::uint16_t> faceted_indices;
    BuildFaceted(data, &faceted, &faceted_indices);
    g.meshes[k].Upload(faceted, 3, faceted_indices, true);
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
  live_lights_ = 0;  // each frame sets its own lights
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
  // Slots keep the caller's order, so the bits of SetLightMask name the same lights; a light
  // without a usable range keeps its slot and is left out.
  live_lights_ = spot_lights_ = 0;
  if (!lights) return;
  for (int i = 0; i < std::min(count, kMaxFrameLights); ++i) {
    const FrameLight& l = lights[i];
    lights_[i] = l;
    if (l.range > 0 && std::isfinite(l.range)) live_lights_ |= 1u << i;
    if (l.cos_half_angle > -0.999f) spot_lights_ |= 1u << i;  // a wider cone lights all round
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
  WarmUp();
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

// The light mixes in the order the warm-up takes them: fewer lights first.
constexpr int kLightMixes = (kMaxFrameLights + 1) * (kMaxFrameLights + 2) / 2;
std::pair<int, int> LightMix(int i) {
  for (int total = 0; total <= kMaxFrameLights; ++total) {
    if (i <= total) return {total - i, i};  // (points, spots)
    i -= total + 1;
  }
  return {0, 0};
}

void GlRenderer::WarmUp() {
  // The rasteriser compiles a program the first time it draws with it, which costs a frame a
  // dozen milliseconds or more. So each frame links the next light mix's program and draws one
  // instance that covers nothing with it, before that mix is first needed.
  Gpu& g = *gpu_;
  while (g.warmed < kLightMixes) {
    const auto [points, spots] = LightMix(g.warmed++);
    const bool linked = g.mesh_programs[points][spots].id != 0 || g.mesh_programs[points][spots].failed;
    if (linked) continue;
    Gpu::MeshProgram* p = g.ProgramFor(points, spots);
    if (!p) return;
    if (!g.warm_instance) {
      // Every corner at the origin: no triangle has an area, so nothing reaches the screen.
      Instance nothing = MakeInstance(Mat4::Identity(), Color::White(), 0);
      std::memset(nothing.world, 0, sizeof(nothing.world));
      nothing.world[15] = 1;
      glGenBuffers(1, &g.warm_instance);
      glBindBuffer(GL_ARRAY_BUFFER, g.warm_instance);
      glBufferData(GL_ARRAY_BUFFER, sizeof(nothing), &nothing, GL_STATIC_DRAW);
    }
    glUseProgram(p->id);
    current_program_ = p->id;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    const GLuint frame_instances = g.current_instances;
    g.current_instances = g.warm_instance;
    DrawRun(MeshKind::Box, 0, 1, false);
    --stats_.batches;  // not one of the frame's draws
    g.current_instances = frame_instances;
    return;
  }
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

bool GlRenderer::UseMeshProgram(unsigned lights) {
  lights &= live_lights_;
  Gpu& g = *gpu_;
  unsigned points = lights & ~spot_lights_, spots = lights & spot_lights_;
  Gpu::MeshProgram* program = g.ProgramFor(std::popcount(points), std::popcount(spots));
  if (!program) {
    // Lit by the sun alone rather than not drawn (the failure was logged when it happened).
    lights = points = spots = 0;
    program = g.ProgramFor(0, 0);
  }
  if (!program) return false;
  Gpu::MeshProgram& p = *program;
  if (current_program_ != p.id) {
    glUseProgram(p.id);
    current_program_ = p.id;
  }
  if (p.flush != g.flushes) {
    // The values every draw of this flush shares; a program keeps its own, so each is set once.
    p.flush = g.flushes;
    p.lights = ~0u;
    glUniformMatrix4fv(p.view_projection, 1, GL_FALSE, view_projection_.m);
    glUniform3f(p.eye, eye_.x, eye_.y, eye_.z);
    glUniform3f(p.light_direction, light_direction_.x, light_direction_.y, light_direction_.z);
    glUniform3f(p.light_color, light_color_.r, light_color_.g, light_color_.b);
    glUniform1f(p.ambient, ambient_);
    glUniform3f(p.sky, sky_.r, sky_.g, sky_.b);
    glUniform2f(p.fog, fog_start_, fog_end_ > fog_start_ ? 1.0f / (fog_end_ - fog_start_) : 0.0f);
  }
  if (lights == 0 || p.lights == lights) return true;
  p.lights = lights;
  float position[kMaxFrameLights * 4] = {}, colour[kMaxFrameLights * 4] = {}, spot[kMaxFrameLights * 4] = {};
  int slot = 0;
  for (unsigned group : {points, spots}) {  // the program takes the point lights first
    for (int i = 0; i < kMaxFrameLights; ++i) {
      if (!(group & (1u << i))) continue;
      const FrameLight& l = lights_[i];
      const Vec3 dir = l.direction.Normalized();
      const float cos_half = std::clamp(l.cos_half_angle, -1.0f, 0.9999f);
      const float pos[4] = {l.position.x, l.position.y, l.position.z, 1.0f / (l.range * l.range)};
      const float c[4] = {l.color.r, l.color.g, l.color.b, 1.0f / (0.25f * (1.0f - cos_half))};
      const float d[4] = {dir.x, dir.y, dir.z, cos_half};
      std::memcpy(position + slot * 4, pos, sizeof(pos));
      std::memcpy(colour + slot * 4, c, sizeof(c));
      std::memcpy(spot + slot * 4, d, sizeof(d));
      ++slot;
    }
  }
  glUniform4fv(p.light_position, slot, position);
  glUniform4fv(p.light_colour, slot, colour);
  glUniform4fv(p.light_spot, slot, spot);
  return true;
}

void GlRenderer::Flush() {
  if (!in_frame_) return;
  upload_.clear();
  runs_.clear();
  // Opaque instances in runs of one kind and one set of lights, near to far within each run so
  // the depth test rejects hidden fragments before they are shaded.
  for (int k = 0; k < kMeshKindCount; ++k) {
    order_.clear();
    for (std::size_t i = 0; i < opaque_[k].size(); ++i) {
      const Instance& in = opaque_[k][i];
      const Vec3 d = Vec3{in.world[12], in.world[13], in.world[14]} - eye_;
      order_.push_back({LightsOf(in), Dot(d, d), static_cast<int>(i)});
    }
    std::sort(order_.begin(), order_.end(), [](const Sorted& a, const Sorted& b) {
      return a.lights != b.lights ? a.lights < b.lights : a.distance_sq < b.distance_sq;
    });
    for (const Sorted& o : order_) {
      if (runs_.empty() || runs_.back().kind != k || runs_.back().lights != o.lights)
        runs_.push_back({k, static_cast<int>(upload_.size()), 0, o.lights});
      upload_.push_back(opaque_[k][static_cast<std::size_t>(o.index)]);
      ++runs_.back().count;
    }
  }
  // Fewer program changes: runs that share their lights follow each other (kinds keep their order).
  std::stable_sort(runs_.begin(), runs_.end(),
                   [](const Run& a, const Run& b) { return a.lights < b.lights; });
  int outline_first[kMeshKindCount];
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
  ++g.flushes;
  current_program_ = 0;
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

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  for (const Run& run : runs_) {
    if (!UseMeshProgram(run.lights)) continue;
    auto kind = static_cast<MeshKind>(run.kind);
    if (IsTwoSided(kind))
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    DrawRun(kind, run.first, run.count, false);
  }

  bool any_outline = false;
  for (auto& o : outlines_) any_outline = any_outline || !o.empty();
  if (any_outline) {
    glUseProgram(g.outline_program);
    current_program_ = g.outline_program;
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
  }

  if (!blended_.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Far to near across kinds; a run ends where the kind or the lights change.
    std::size_t start = 0;
    while (start < blended_.size()) {
      const MeshKind kind = blended_[start].kind;
      const unsigned lights = LightsOf(blended_[start].instance);
      std::size_t end = start + 1;
      while (end < blended_.size() && blended_[end].kind == kind &&
             LightsOf(blended_[end].instance) == lights)
        ++end;
      if (!UseMeshProgram(lights)) {
        start = end;
        continue;
      }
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
