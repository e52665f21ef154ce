// Damaged model files: a player can drop any file into the asset folder. Each is refused with one
// log line and no model, never a crash, an exception or a read outside the model's folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/gltf_scene.h"
#include "engine/io/files.h"
#include "engine/render/image.h"

using namespace lum;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A small skinned triangle: one joint, float joint indices, an external buffer file.
struct Model {
  json doc;
  std::vector<unsigned char> bin;
  fs::path dir;  // the model's own folder

  // Byte offsets of the pieces in `bin`.
  static constexpr std::size_t POS = 0, IDX = 36, JOINTS = 44, WEIGHTS = 92, IBM = 140, SIZE = 204;

  Model() {
    bin.assign(SIZE, 0);
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(&bin[POS], pos, sizeof pos);
    const std::uint16_t idx[3] = {0, 1, 2};
    std::memcpy(&bin[IDX], idx, sizeof idx);
    for (int v = 0; v < 3; ++v) set_float(WEIGHTS + 16 * std::size_t(v), 1.0f);
    for (int k = 0; k < 4; ++k) set_float(IBM + 20 * std::size_t(k), 1.0f);  // identity
    auto view = [](std::size_t off, std::size_t len) { return json{{"buffer", 0}, {"byteOffset", off}, {"byteLength", len}}; };
    auto acc = [](int view, int ctype, std::size_t count, const char* type) {
      return json{{"bufferView", view}, {"componentType", ctype}, {"count", count}, {"type", type}};
    };
    doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", json::array({{{"nodes", {0}}}})},
        {"nodes", json::array({{{"name", "Root"}, {"children", {1, 2}}},
                               {{"name", "Bone"}},
                               {{"name", "Tri"}, {"mesh", 0}, {"skin", 0}}})},
        {"skins", json::array({{{"joints", {1}}, {"inverseBindMatrices", 4}}})},
        {"meshes", json::array({{{"name", "Tri"},
                                 {"primitives", json::array({{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 2}, {"WEIGHTS_0", 3}}},
                                                              {"indices", 1}}})}}})},
        {"accessors", json::array({acc(0, 5126, 3, "VEC3"), acc(1, 5123, 3, "SCALAR"), acc(2, 5126, 3, "VEC4"),
                                   acc(3, 5126, 3, "VEC4"), acc(4, 5126, 1, "MAT4")})},
        {"bufferViews", json::array({view(POS, 36), view(IDX, 6), view(JOINTS, 48), view(WEIGHTS, 48), view(IBM, 64)})},
        {"buffers", json::array({{{"uri", "model.bin"}, {"byteLength", SIZE}}})},
    };
  }

  void set_float(std::size_t at, float v) { std::memcpy(&bin[at], &v, 4); }

  // Writes model.gltf and model.bin into a fresh folder under `root`; returns the .gltf path.
  fs::path write(const fs::path& root) {
    dir = root / "model";
    fs::remove_all(root);
    fs::create_directories(dir);
    std::ofstream(dir / "model.gltf") << doc.dump();
    write_bytes(dir / "model.bin");
    return dir / "model.gltf";
  }
  void write_bytes(const fs::path& p) const {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
  }
};

// Adds a clip moving the bone: its key times and translations (three floats a key) appended to
// the buffer.
void add_clip(Model& m, const std::vector<float>& times, const std::vector<float>& moves) {
  auto append = [&m](const std::vector<float>& v) {
    const std::size_t at = m.bin.size();
    m.bin.resize(at + v.size() * 4);
    std::memcpy(&m.bin[at], v.data(), v.size() * 4);
    m.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", v.size() * 4}});
    return int(m.doc["bufferViews"].size()) - 1;
  };
  const int tv = append(times), mv = append(moves);
  m.doc["accessors"].push_back({{"bufferView", tv}, {"componentType", 5126}, {"count", times.size()}, {"type", "SCALAR"}});
  m.doc["accessors"].push_back({{"bufferView", mv}, {"componentType", 5126}, {"count", moves.size() / 3}, {"type", "VEC3"}});
  const int n = int(m.doc["accessors"].size());
  json sampler = {{"input", n - 2}, {"output", n - 1}};
  json channel = {{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}};
  json clip = {{"name", "Move"}, {"samplers", json::array({sampler})}, {"channels", json::array({channel})}};
  m.doc["animations"] = json::array({clip});
  m.doc["buffers"][0]["byteLength"] = m.bin.size();
}

fs::path scratch(const std::string& name) { return user_data_dir() / "gltf_damaged" / name; }

// Loads the file, checking that nothing escapes and that a refusal says so in one line.
std::shared_ptr<const GltfScene> load_quietly(const fs::path& path, std::string* log = nullptr) {
  testing::internal::CaptureStderr();
  std::shared_ptr<const GltfScene> sc;
  std::string error;
  EXPECT_NO_THROW(sc = GltfScene::load(path.string(), &error));
  const std::string out = testing::internal::GetCapturedStderr();
  if (log) *log = out;
  if (!sc) {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find(path.filename().string()), std::string::npos) << out;
  }
  return sc;
}

TEST(GltfDamaged, TheSoundModelLoads) {
  Model m;
  auto sc = load_quietly(m.write(scratch("sound")));
  ASSERT_TRUE(sc);
  ASSERT_EQ(sc->meshes.size(), 1u);
  EXPECT_EQ(sc->meshes[0]->surfaces[0].indices.size(), 3u);
  EXPECT_EQ(sc->bones.size(), 1u);
  auto inst = sc->instantiate();
  EXPECT_TRUE(inst->find<SkinnedMeshInstance3D>("Tri"));
  // A clip whose keys hold two at one time still loads.
  Model clip;
  add_clip(clip, {0.0f, 0.5f, 0.5f, 1.0f}, std::vector<float>(12, 0.25f));
  auto with_clip = load_quietly(clip.write(scratch("sound_clip")));
  ASSERT_TRUE(with_clip);
  ASSERT_EQ(with_clip->animations->clips.size(), 1u);
  EXPECT_FLOAT_EQ(with_clip->animations->clips[0]->length, 1.0f);
}

struct Damage {
  const char* name;
  std::function<void(Model&)> apply;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

const std::vector<Damage>& damages() {
  static const std::vector<Damage> all = {
      // count * 12 bytes wraps to 8, and count * 3 floats to 2: a write far past a tiny array.
      {"count_wraps_to_a_small_size", [](Model& m) { m.doc["accessors"][0]["count"] = 0x5555555555555556ull; }},
      // count * 4 floats wraps to exactly 0.
      {"count_wraps_to_zero", [](Model& m) { m.doc["accessors"][2]["count"] = 0x4000000000000000ull; }},
      // The bounds pass by wrapping, the array size then exceeds what a vector can hold.
      {"count_beyond_any_array", [](Model& m) { m.doc["accessors"][0]["count"] = 0x4000000000000001ull; }},
      {"index_count_beyond_any_array", [](Model& m) { m.doc["accessors"][1]["count"] = 0x8000000000000001ull; }},
      // The view's offset plus the accessor's wraps back to the start of the buffer.
      {"offsets_wrap",
       [](Model& m) {
         m.doc["bufferViews"][0]["byteOffset"] = U64_MAX - 7;
         m.doc["accessors"][0]["byteOffset"] = 8;
       }},
      {"view_past_its_buffer", [](Model& m) { m.doc["bufferViews"][2]["byteLength"] = 1000; }},
      {"accessor_past_its_view", [](Model& m) { m.doc["accessors"][0]["count"] = 4; }},
      {"vertex_index_out_of_range",
       [](Model& m) {
         const std::uint16_t seven = 7;
         std::memcpy(&m.bin[Model::IDX + 2], &seven, 2);
       }},
      {"skin_without_joints", [](Model& m) { m.doc["skins"][0]["joints"] = json::array(); }},
      {"skin_joint_names_no_node", [](Model& m) { m.doc["skins"][0]["joints"] = {42}; }},
      {"joint_index_past_the_skin", [](Model& m) { m.set_float(Model::JOINTS, 3.0f); }},
      {"joint_index_beyond_16_bits", [](Model& m) { m.set_float(Model::JOINTS + 4, 70000.0f); }},
      {"joint_index_nan", [](Model& m) { m.set_float(Model::JOINTS, std::nanf("")); }},
      {"joint_index_negative", [](Model& m) { m.set_float(Model::JOINTS + 8, -1.0f); }},
      // Transforms and keys that are no number, or beyond a float, or times that run back.
      {"translation_beyond_a_float", [](Model& m) { m.doc["nodes"][1]["translation"] = {0.0, 1e300, 0.0}; }},
      {"scale_beyond_a_float", [](Model& m) { m.doc["nodes"][0]["scale"] = {1.0, 1.0, -1e39}; }},
      {"rotation_beyond_a_float", [](Model& m) { m.doc["nodes"][1]["rotation"] = {0.0, 0.0, 1e300, 1.0}; }},
      {"matrix_beyond_a_float",
       [](Model& m) {
         m.doc["nodes"][2]["matrix"] = {1e40, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
       }},
      {"inverse_bind_nan", [](Model& m) { m.set_float(Model::IBM + 4, std::nanf("")); }},
      {"key_time_nan", [](Model& m) { add_clip(m, {0.0f, std::nanf("")}, std::vector<float>(6, 0.0f)); }},
      {"key_time_infinite",
       [](Model& m) { add_clip(m, {0.0f, std::numeric_limits<float>::infinity()}, std::vector<float>(6, 0.0f)); }},
      {"key_times_backwards", [](Model& m) { add_clip(m, {0.0f, 1.0f, 0.5f}, std::vector<float>(9, 0.0f)); }},
      {"key_value_infinite",
       [](Model& m) {
         add_clip(m, {0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity(), 0.0f});
       }},
  };
  return all;
}

class GltfDamage : public testing::TestWithParam<Damage> {};

TEST_P(GltfDamage, IsRefused) {
  Model m;
  GetParam().apply(m);
  EXPECT_FALSE(load_quietly(m.write(scratch(GetParam().name))));
}

INSTANTIATE_TEST_SUITE_P(Gltf, GltfDamage, testing::ValuesIn(damages()),
                         [](const auto& info) { return std::string(info.param.name); });

// Buffer and image files must lie inside the model's own folder and be files.
struct Escape {
  const char* name;
  bool image;
  std::function<std::string(const Model&)> uri;  // given the written model
};
void PrintTo(const Escape& e, std::ostream* os) { *os << e.name; }

class GltfUri : public testing::TestWithParam<Escape> {};

TEST_P(GltfUri, OutsideTheModelsFolderIsRefused) {
  const Escape& e = GetParam();
  Model m;
  const fs::path root = scratch(std::string("uri_") + e.name);
  fs::path path = m.write(root);  // lays out the folders
  // What the uris reach for: a good buffer and picture beside the model's folder, and a folder.
  m.write_bytes(root / "outside.bin");
  Image(2, 2).save_png((root / "outside.png").string());
  fs::create_directories(m.dir / "folder");
  if (e.image) {
    Image(2, 2).save_png((m.dir / "inside.png").string());
    m.doc["images"] = {{{"uri", e.uri(m)}}};
    m.doc["textures"] = {{{"source", 0}}};
    m.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    m.doc["meshes"][0]["primitives"][0]["material"] = 0;
  } else {
    m.doc["buffers"][0]["uri"] = e.uri(m);
  }
  std::ofstream(path) << m.doc.dump();
  auto sc = load_quietly(path);
  if (std::string(e.name).rfind("inside", 0) == 0) {
    ASSERT_TRUE(sc) << "a file inside the folder is fine";
    if (e.image) {
      EXPECT_TRUE(sc->materials.at(0)->albedo_texture);
    }
  } else {
    EXPECT_FALSE(sc);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gltf, GltfUri,
    testing::Values(Escape{"inside_buffer", false, [](const Model&) { return "model.bin"; }},
                    Escape{"inside_image", true, [](const Model&) { return "inside.png"; }},
                    Escape{"buffer_names_a_folder", false, [](const Model&) { return "folder"; }},
                    Escape{"buffer_climbs_out", false, [](const Model&) { return "../outside.bin"; }},
                    Escape{"buffer_climbs_out_and_back", false,
                           [](const Model&) { return "folder/../../outside.bin"; }},
                    Escape{"buffer_absolute", false,
                           [](const Model& m) { return (m.dir.parent_path() / "outside.bin").string(); }},
                    Escape{"image_climbs_out", true, [](const Model&) { return "../outside.png"; }},
                    Escape{"image_absolute", true,
                           [](const Model& m) { return (m.dir.parent_path() / "outside.png").string(); }},
                    Escape{"image_names_a_folder", true, [](const Model&) { return "folder"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A chain of nodes `depth` long under the root.
fs::path write_chain(const std::string& name, int depth) {
  Model m;
  json nodes = json::array();
  for (int i = 0; i < depth; ++i) {
    json n = {{"name", "N" + std::to_string(i)}};
    if (i + 1 < depth) n["children"] = {i + 1};
    nodes.push_back(n);
  }
  m.doc["nodes"] = nodes;
  m.doc.erase("skins");
  m.doc["meshes"][0]["primitives"][0]["attributes"].erase("JOINTS_0");
  m.doc["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0");
  m.doc["nodes"][depth - 1]["mesh"] = 0;
  return m.write(scratch(name));
}

// Deep enough to overflow the stack while instancing, and slow to check before.
TEST(GltfDamaged, ANodeChainTooDeepIsRefused) { EXPECT_FALSE(load_quietly(write_chain("deep", 60000))); }

TEST(GltfDamaged, AChainOfAFewHundredNodesLoadsAndInstances) {
  auto sc = load_quietly(write_chain("chain", 300));
  ASSERT_TRUE(sc);
  auto inst = sc->instantiate();
  EXPECT_TRUE(inst->find<MeshInstance3D>("N299"));
}

// A node listed as a child twice, or as its own ancestor, cannot loop the loader.
TEST(GltfDamaged, ACycleOfNodesIsRefused) {
  Model m;
  m.doc["nodes"][1]["children"] = {0};
  m.doc["scenes"][0]["nodes"] = json::array();
  m.doc["nodes"][0]["children"] = {1};
  EXPECT_FALSE(load_quietly(m.write(scratch("cycle"))));
}

// Nesting deep enough to overflow the stack in the JSON parser.
TEST(GltfDamaged, DeeplyNestedJsonIsRefused) {
  const fs::path dir = scratch("nested");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const int d = 200000;
  const std::string text =
      R"({"asset":{"version":"2.0"},"extras":)" + std::string(d, '[') + std::string(d, ']') + "}";
  std::ofstream(dir / "nested.gltf") << text;
  EXPECT_FALSE(load_quietly(dir / "nested.gltf"));
  // The same JSON as the first chunk of a binary file.
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const std::string chunk = text + std::string((4 - text.size() % 4) % 4, ' ');
  std::ofstream(dir / "nested.glb", std::ios::binary)
      << "glTF" << u32(2) << u32(std::uint32_t(20 + chunk.size())) << u32(std::uint32_t(chunk.size())) << "JSON"
      << chunk;
  EXPECT_FALSE(load_quietly(dir / "nested.glb"));
}

TEST(GltfDamaged, AMissingFileIsRefusedWithOneLine) {
  EXPECT_FALSE(load_quietly(scratch("none") / "nothing_here.gltf"));
}

}  // namespace
