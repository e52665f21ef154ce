#pragma once
// Compiling and linking GLSL programs, with the driver's log on stderr when they fail.

#include <string>

#include <epoxy/gl.h>

namespace lum {

// A program from vertex and fragment sources, or 0 (the log names `what`).
GLuint link_gl_program(const std::string& vertex, const std::string& fragment, const std::string& what);

}  // namespace lum
