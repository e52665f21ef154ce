// The one translation unit that compiles tinygltf. stb_image and stb_image_write come from the
// system's libstb, so their implementations are not compiled here.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
