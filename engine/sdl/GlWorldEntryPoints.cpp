/*
 * Fills GlWorld's table of OpenGL function pointers by asking SDL for each name. GlWorld::Create
 * calls Load once, before anything is drawn, and gives up on the graphics card when it returns
 * false. After a successful Load every call in GlWorld.cpp can go through the table without
 * checking for null. A further OpenGL function needs both a member in the struct and a line here.
 */
#include "engine/sdl/GlWorldEntryPoints.h"

#include <type_traits>

namespace engine::sdl {

bool GlWorld::Gl::Load() {
  bool complete = true;
  auto get = [&complete](auto& entry, const char* name) {
    // The cast takes its type from the member itself. Nothing checks the name against that type,
    // so a name paired with the wrong member compiles and then calls a function with the wrong
    // signature.
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(SDL_GL_GetProcAddress(name));
    // Once false it stays false, but the lookups go on, so each entry is assigned either way.
    complete = complete && entry != nullptr;
  };
  get(CreateShader, "glCreateShader");
  get(ShaderSource, "glShaderSource");
  get(CompileShader, "glCompileShader");
  get(GetShaderiv, "glGetShaderiv");
  get(GetShaderInfoLog, "glGetShaderInfoLog");
  get(DeleteShader, "glDeleteShader");
  get(CreateProgram, "glCreateProgram");
  get(AttachShader, "glAttachShader");
  get(BindAttribLocation, "glBindAttribLocation");
  get(LinkProgram, "glLinkProgram");
  get(GetProgramiv, "glGetProgramiv");
  get(DeleteProgram, "glDeleteProgram");
  get(UseProgram, "glUseProgram");
  get(GetUniformLocation, "glGetUniformLocation");
  get(Uniform4f, "glUniform4f");
  get(GenBuffers, "glGenBuffers");
  get(DeleteBuffers, "glDeleteBuffers");
  get(BindBuffer, "glBindBuffer");
  get(BufferData, "glBufferData");
  get(BufferSubData, "glBufferSubData");
  get(VertexAttribPointer, "glVertexAttribPointer");
  get(EnableVertexAttribArray, "glEnableVertexAttribArray");
  get(DisableVertexAttribArray, "glDisableVertexAttribArray");
  get(GenFramebuffers, "glGenFramebuffers");
  get(DeleteFramebuffers, "glDeleteFramebuffers");
  get(BindFramebuffer, "glBindFramebuffer");
  get(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  get(CheckFramebufferStatus, "glCheckFramebufferStatus");
  get(GenRenderbuffers, "glGenRenderbuffers");
  get(DeleteRenderbuffers, "glDeleteRenderbuffers");
  get(BindRenderbuffer, "glBindRenderbuffer");
  get(RenderbufferStorageMultisample, "glRenderbufferStorageMultisample");
  get(BlitFramebuffer, "glBlitFramebuffer");
  get(Enable, "glEnable");
  get(Disable, "glDisable");
  get(Viewport, "glViewport");
  get(ClearColor, "glClearColor");
  get(Clear, "glClear");
  get(DepthFunc, "glDepthFunc");
  get(DepthMask, "glDepthMask");
  get(BlendFunc, "glBlendFunc");
  get(DrawArrays, "glDrawArrays");
  get(GetIntegerv, "glGetIntegerv");
  get(GetError, "glGetError");
  get(PushAttrib, "glPushAttrib");
  get(PopAttrib, "glPopAttrib");
  get(PushClientAttrib, "glPushClientAttrib");
  get(PopClientAttrib, "glPopClientAttrib");
  return complete;
}

}  // namespace engine::sdl
