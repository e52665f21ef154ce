# Every dependency comes from a Debian 12 package (see scripts/setup.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(lum_stb INTERFACE)
target_include_directories(lum_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(lum_stb INTERFACE ${STB_LIBRARY})

find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
add_library(lum_tinygltf INTERFACE)
target_include_directories(lum_tinygltf SYSTEM INTERFACE ${TINYGLTF_INCLUDE_DIR})
target_link_libraries(lum_tinygltf INTERFACE lum_stb nlohmann_json::nlohmann_json)

if(LUM_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(LUM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
