#include "engine/core/options.h"

int main(int argc, char** argv) {
  lum::Options opts(argc, argv);
  return 0;
}
