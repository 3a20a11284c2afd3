/*
 * Turns the triangles of a WorldView into OpenGL draw calls inside a frame that SDL's renderer is
 * also drawing. Create checks the renderer and the entry points, and the constructor builds the
 * shader program and decides between drawing into the window and drawing into an own framebuffer.
 * Each Draw rebuilds the mesh, flushes SDL's queue, uploads the vertices and runs the passes in a
 * fixed order, after Prepare has sized the own framebuffer if one is used. The constructor, the
 * destructor and Draw each flush SDL first and then hold a SavedState, so Prepare and Release may
 * change bindings freely as long as they run under one.
 */
#include "engine/sdl/GlWorld.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "engine/sdl/GlWorldEntryPoints.h"

namespace engine::sdl {

namespace {

// View-space positions in, the perspective of the view's camera out; flat colours.
constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
attribute vec4 colour;
uniform vec4 projection;  // x and y scale, depth scale and offset
varying vec4 shade;
void main() {
  gl_Position = vec4(position.x * projection.x, position.y * projection.y,
                     position.z * projection.z + projection.w, position.z);
  shade = colour;
}
)";
constexpr const char* kFragmentShader = R"(#version 120
varying vec4 shade;
void main() { gl_FragColor = shade; }
)";

// SDL reports its desktop OpenGL renderer as "opengl" and the OpenGL ES ones under other names, so
// the exact comparison keeps ES out, whose shaders and attribute stacks differ from those used
// here.
bool IsOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
         std::strcmp(info.name, "opengl") == 0;
}

// Everything of OpenGL's state that drawing here touches, put back on leaving.
class SavedState {
 public:
  // The attribute stacks do not cover the current program or the framebuffer and renderbuffer
  // bindings, so these are read one by one.
  explicit SavedState(const GlWorld::Gl& gl) : gl_(gl) {
    gl.PushAttrib(GL_ALL_ATTRIB_BITS);
    gl.PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program_);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer_);
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
    gl.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_);
  }
  // Runs on every way out of the scope, early returns included. Read and draw framebuffers are
  // bound separately because they may have differed on entry.
  ~SavedState() {
    gl_.DisableVertexAttribArray(0);
    gl_.DisableVertexAttribArray(1);
    gl_.UseProgram(static_cast<GLuint>(program_));
    gl_.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer_));
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    gl_.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
    gl_.PopClientAttrib();
    gl_.PopAttrib();
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;
  // The framebuffer that was bound for drawing on entry, which need not be 0; Draw sends the
  // finished picture there.
  GLuint drawFramebuffer() const { return static_cast<GLuint>(drawFramebuffer_); }

 private:
  // Held by reference, so the entry points must outlive this object.
  const GlWorld::Gl& gl_;
  GLint program_ = 0;
  GLint buffer_ = 0;
  GLint drawFramebuffer_ = 0;
  GLint readFramebuffer_ = 0;
  GLint renderbuffer_ = 0;
};

// Returns the shader's name, which the caller must delete, or 0 after logging why it did not
// compile. OpenGL never gives 0 to a shader, so 0 can stand for failure.
GLuint Compile(const GlWorld::Gl& gl, GLenum kind, const char* source) {
  const GLuint shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // Zero-filled and filled to one byte less than its size, so the text is terminated whatever
    // the driver writes; a longer log is cut.
    char log[512] = {};
    gl.GetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    Log::Warning(std::string("World shader: ") + log);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

std::unique_ptr<GlWorld> GlWorld::Create(SDL_Renderer* renderer, int samples) {
  if (!IsOpenGl(renderer)) {
    return nullptr;
  }
  auto gl = std::make_unique<Gl>();
  if (!gl->Load()) {
    Log::Info("World drawing: OpenGL lacks shaders or framebuffer objects; drawn in software");
    return nullptr;
  }
  // The constructor is private, which rules out make_unique here.
  std::unique_ptr<GlWorld> world(new GlWorld(renderer, std::move(gl), samples));
  // The constructor reports failure by leaving program_ at 0; returning null then destroys the
  // half-built object, whose destructor skips names that are still 0.
  if (world->program_ == 0) {
    return nullptr;
  }
  return world;
}

GlWorld::GlWorld(SDL_Renderer* renderer, std::unique_ptr<Gl> gl, int samples)
    : renderer_(renderer), gl_(std::move(gl)), samples_(samples) {
  // SDL batches its drawing, so what it has queued is sent off before the state under it is
  // touched.
  SDL_RenderFlush(renderer_);
  const Gl& g = *gl_;
  SavedState saved(g);
  const GLuint vertex = Compile(g, GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = Compile(g, GL_FRAGMENT_SHADER, kFragmentShader);
  if (vertex != 0 && fragment != 0) {
    const GLuint program = g.CreateProgram();
    g.AttachShader(program, vertex);
    g.AttachShader(program, fragment);
    // Attribute locations take effect at linking, so they are fixed before LinkProgram. Draw
    // relies on 0 for the position and 1 for the colour.
    g.BindAttribLocation(program, 0, "position");
    g.BindAttribLocation(program, 1, "colour");
    g.LinkProgram(program);
    GLint ok = GL_FALSE;
    g.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
      // Set only once linking has succeeded, so a nonzero program_ means that the object can draw.
      program_ = program;
      projection_ = g.GetUniformLocation(program, "projection");
    } else {
      g.DeleteProgram(program);
      Log::Warning("World shader: the program does not link");
    }
  }
  // A deleted shader lives on while it is attached to a program, so this leaves a linked program
  // intact and also cleans up when only one of the two compiled.
  if (vertex != 0) g.DeleteShader(vertex);
  if (fragment != 0) g.DeleteShader(fragment);
  if (program_ != 0) {
    g.GenBuffers(1, &buffer_);
  }
  // The window's own buffers: with a depth buffer and the samples wanted (or none
  // wanted), the world needs no copy.
  g.BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint depthBits = 0;
  GLint windowSamples = 0;
  g.GetIntegerv(GL_DEPTH_BITS, &depthBits);
  g.GetIntegerv(GL_SAMPLES, &windowSamples);
  // OpenGL keeps error flags until they are read; these are dropped so that they do not turn up in
  // a later check.
  while (g.GetError() != GL_NO_ERROR) {}
  // With 4 samples wanted, a window with a depth buffer and 8 samples is drawn into directly, and
  // one with 0 samples is not. With 1 or fewer wanted, the depth buffer alone decides.
  direct_ = depthBits > 0 && (windowSamples >= samples_ || samples_ <= 1);
  if (direct_) {
    // From here samples() reports what the window really has, for example 8 where 4 were asked
    // for.
    samples_ = windowSamples;
  }
  mesh_.vertices.reserve(16384);
}

// Needs the SDL renderer still alive, since it flushes it and deletes names from its OpenGL
// context; destroy this object before the renderer.
GlWorld::~GlWorld() {
  if (!gl_) {
    return;
  }
  SDL_RenderFlush(renderer_);
  const Gl& g = *gl_;
  SavedState saved(g);
  Release();
  if (buffer_ != 0) g.DeleteBuffers(1, &buffer_);
  if (program_ != 0) g.DeleteProgram(program_);
}

// Deletes the own framebuffers and their renderbuffers and sets the names and the size to 0. That
// makes a second call harmless and forces the next Prepare to build anew.
void GlWorld::Release() {
  const Gl& g = *gl_;
  if (multisampled_ != 0) g.DeleteFramebuffers(1, &multisampled_);
  if (resolved_ != 0) g.DeleteFramebuffers(1, &resolved_);
  if (colour_ != 0) g.DeleteRenderbuffers(1, &colour_);
  if (depth_ != 0) g.DeleteRenderbuffers(1, &depth_);
  if (resolvedColour_ != 0) g.DeleteRenderbuffers(1, &resolvedColour_);
  multisampled_ = resolved_ = colour_ = depth_ = resolvedColour_ = 0;
  width_ = height_ = 0;
}

// Makes the two framebuffers fit the output and keeps them while the size stays the same. A
// failure releases everything, so the next Draw tries again. It leaves its own bindings behind,
// which the caller's SavedState undoes.
bool GlWorld::Prepare(int width, int height) {
  if (width == width_ && height == height_ && multisampled_ != 0) {
    return true;
  }
  Release();
  const Gl& g = *gl_;
  g.GenRenderbuffers(1, &colour_);
  g.BindRenderbuffer(GL_RENDERBUFFER, colour_);
  g.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
  g.GenRenderbuffers(1, &depth_);
  g.BindRenderbuffer(GL_RENDERBUFFER, depth_);
  g.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
  g.GenFramebuffers(1, &multisampled_);
  g.BindFramebuffer(GL_FRAMEBUFFER, multisampled_);
  g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // Checked while this framebuffer is still bound, because the status is that of the current
  // binding.
  const bool multisampledOk = g.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  g.GenRenderbuffers(1, &resolvedColour_);
  g.BindRenderbuffer(GL_RENDERBUFFER, resolvedColour_);
  // Zero samples gives plain single-sampled storage. The format is the same as the multisampled
  // colour's, as a resolving blit may demand.
  g.RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, width, height);
  g.GenFramebuffers(1, &resolved_);
  g.BindFramebuffer(GL_FRAMEBUFFER, resolved_);
  g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColour_);
  const bool resolvedOk = g.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!multisampledOk || !resolvedOk) {
    Log::Warning("World drawing: no multisampled framebuffer of " + std::to_string(width) + "x" +
                 std::to_string(height));
    Release();
    return false;
  }
  // Recorded only after success, so a size that matches on a later call stands for complete
  // framebuffers.
  width_ = width;
  height_ = height;
  return true;
}

bool GlWorld::Draw(WorldView& view, Color skyTop, Color skyHorizon, int width, int height) {
  if (program_ == 0 || width <= 0 || height <= 0) {
    return false;
  }
  view.BuildMesh(mesh_, skyTop, skyHorizon);
  SDL_RenderFlush(renderer_);  // what SDL queued so far lies under the world
  const Gl& g = *gl_;
  SavedState saved(g);
  // Clears errors left by earlier calls, so that the check at the end reports only what happened
  // in this draw.
  while (g.GetError() != GL_NO_ERROR) {}
  if (!direct_ && !Prepare(width, height)) {
    return false;
  }

  g.BindFramebuffer(GL_FRAMEBUFFER, direct_ ? saved.drawFramebuffer() : multisampled_);
  g.Viewport(0, 0, width, height);
  // Scissor test and depth mask both limit glClear, so they are set before it; otherwise parts of
  // the depth buffer could keep old values.
  g.Disable(GL_SCISSOR_TEST);
  g.Disable(GL_CULL_FACE);
  g.Disable(GL_TEXTURE_2D);
  g.Enable(GL_MULTISAMPLE);
  g.DepthMask(GL_TRUE);
  g.ClearColor(skyHorizon.r, skyHorizon.g, skyHorizon.b, 1.0f);
  // In the window SDL's earlier drawing is kept and only depth is cleared. The own framebuffer has
  // no such picture, so its colour starts as the horizon's.
  g.Clear(direct_ ? GL_DEPTH_BUFFER_BIT
                  : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the sky covers the rest

  const Camera3D& camera = view.camera();
  const float n = camera.nearPlane;
  const float f = camera.farPlane;
  g.UseProgram(program_);
  // The shader divides by view depth z. Depth comes out as -1 at z = n, since (n(f + n) - 2fn) /
  // (f - n) = -n, and as 1 at z = f. For x, a focal length of 400 and a width of 800 give a scale
  // of 1, so a point with x = z lands on the right edge.
  g.Uniform4f(projection_, 2.0f * view.focal() / static_cast<float>(width),
              2.0f * view.focal() / static_cast<float>(height), (f + n) / (f - n), -2.0f * f * n / (f - n));

  const std::size_t bytes = mesh_.vertices.size() * sizeof(WorldVertex);
  g.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Grows by half again, so a mesh that gets slightly larger each frame does not reallocate each
  // time: 1000 bytes needed reserve 1500, and a later 1400 still fit. The buffer never shrinks.
  if (bytes > bufferBytes_) {
    bufferBytes_ = bytes + bytes / 2;
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) {
    g.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mesh_.vertices.data());
  }
  g.EnableVertexAttribArray(0);
  g.EnableVertexAttribArray(1);
  // GL takes an offset into the bound buffer in the place of a pointer.
  g.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
  // The four colour bytes must lie side by side in WorldVertex starting at r. GL_TRUE scales them,
  // so 255 reaches the shader as 1.0.
  g.VertexAttribPointer(
      1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex),
      reinterpret_cast<const void*>(offsetof(WorldVertex, r)));  // NOLINT(performance-no-int-to-ptr)

  // Stays on even for the GL_ALWAYS passes, because OpenGL writes no depth while the test is
  // disabled and the ground has to leave its depth.
  g.Enable(GL_DEPTH_TEST);
  g.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Draws one range of the mesh. A pass ends where the next one starts, so start needs an entry
  // after the last pass too.
  auto pass = [&](WorldMesh::Pass p, GLenum depthFunc, bool writesDepth, bool blends) {
    const GLint first = static_cast<GLint>(mesh_.start[p]);
    const GLsizei count = static_cast<GLsizei>(mesh_.start[p + 1] - mesh_.start[p]);
    if (count == 0) {
      return;
    }
    g.DepthFunc(depthFunc);
    g.DepthMask(writesDepth ? GL_TRUE : GL_FALSE);
    if (blends) {
      g.Enable(GL_BLEND);
    } else {
      g.Disable(GL_BLEND);
    }
    g.DrawArrays(GL_TRIANGLES, first, count);
  };
  // Far scenery and the ground's own pieces keep their painter's order (they lie in
  // one plane, where depth would flicker) but leave their depth for what stands on
  // them; shadows darken what they fall on; solid things meet in the depth buffer.
  pass(WorldMesh::Backdrop, GL_ALWAYS, false, true);
  pass(WorldMesh::Sky, GL_ALWAYS, false, true);
  pass(WorldMesh::Ground, GL_ALWAYS, true, true);
  pass(WorldMesh::Shadow, GL_LEQUAL, false, true);
  pass(WorldMesh::Solid, GL_LEQUAL, true, false);
  // Tested against the solids' depth but writes none, so solid things hide translucent ones while
  // translucent ones do not cut each other out.
  pass(WorldMesh::Translucent, GL_LEQUAL, false, true);
  pass(WorldMesh::Overlay, GL_ALWAYS, false, true);

  // Smooth the edges into a plain picture, then put it under the interface.
  if (!direct_) {
    // Two steps, because a blit between multisampled framebuffers with different sample counts is
    // an error and the target may be multisampled itself. The first blit averages the samples, the
    // second copies plain pixels.
    g.BindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_);
    g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
    g.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g.BindFramebuffer(GL_READ_FRAMEBUFFER, resolved_);
    g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, saved.drawFramebuffer());
    g.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  const GLenum error = g.GetError();
  if (error != GL_NO_ERROR) {
    Log::Warning("World drawing: OpenGL error " + std::to_string(error));
    return false;
  }
  return true;
}

}  // namespace engine::sdl
