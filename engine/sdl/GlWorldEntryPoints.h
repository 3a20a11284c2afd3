#pragma once
// GlWorld's OpenGL entry points: private to engine/sdl/GlWorld*.cpp.

#include <SDL.h>
#include <SDL_opengl.h>

#include "engine/sdl/GlWorld.h"

namespace engine::sdl {

// The OpenGL entry points used here, looked up through SDL: nothing links to the
// system's OpenGL library, and a missing one turns the card path off.
struct GlWorld::Gl {
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLDELETEPROGRAMPROC DeleteProgram;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLUNIFORM4FPROC Uniform4f;
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLDELETEBUFFERSPROC DeleteBuffers;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLBUFFERSUBDATAPROC BufferSubData;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
  decltype(&glEnable) Enable;
  decltype(&glDisable) Disable;
  decltype(&glViewport) Viewport;
  decltype(&glClearColor) ClearColor;
  decltype(&glClear) Clear;
  decltype(&glDepthFunc) DepthFunc;
  decltype(&glDepthMask) DepthMask;
  decltype(&glBlendFunc) BlendFunc;
  decltype(&glDrawArrays) DrawArrays;
  decltype(&glGetIntegerv) GetIntegerv;
  decltype(&glGetError) GetError;
  decltype(&glPushAttrib) PushAttrib;
  decltype(&glPopAttrib) PopAttrib;
  decltype(&glPushClientAttrib) PushClientAttrib;
  decltype(&glPopClientAttrib) PopClientAttrib;

  // Looks every entry point up; false when one is missing.
  bool Load();
};

}  // namespace engine::sdl
