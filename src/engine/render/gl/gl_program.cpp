/*
 * Compiles a vertex and a fragment shader and links them into a program, returning 0 after
 * printing the driver's log when any step fails. Shader and program objects made on the way are
 * deleted on failure, so the caller owns nothing but a program that linked.
 */
#include "engine/render/gl/gl_program.h"

#include <cstdio>

namespace lum {

namespace {

GLuint compile(GLenum type, const std::string& src, const std::string& what) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "lumarel: shader %s (%s) does not compile:\n%s\n", what.c_str(),
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint link_gl_program(const std::string& vs, const std::string& fs, const std::string& what) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, what);
  // The fragment source is not tried after a vertex failure, so one log is printed.
  GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs, what) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are merely marked here; GL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    std::fprintf(stderr, "lumarel: shader %s does not link:\n%s\n", what.c_str(), log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace lum
