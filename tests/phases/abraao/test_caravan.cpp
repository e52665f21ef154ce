// The caravan machinery on a flat scene of its own: three members and three animals, a mode the
// test sets, a spot table of fixed points, one member a skip rule leaves out.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/npc.h"
#include "missions/caravan.h"
#include "missions/mission_fixture.h"

namespace {

using namespace lum;
using namespace lum_test;

// Answers the director's questions from plain fields, so a test sets mode, skip_b, veto or camp
// and the next _refresh_caravan reads the new values.
class SmallCaravan : public CaravanDirector {
 public:
  std::string mode = "home";
  bool skip_b = false;
  bool veto = false;
  vec3 camp{20.0f, 5.0f, 0.0f};

  std::vector<std::string> _caravan_members() const override { return {"a", "b", "c"}; }
  std::string _caravan_mode() const override { return mode; }
  // Every mode except "camp" falls through to the wander row. The index spreads the members: index
  // 2 stands at x = -30 in that row, but at camp.x + 4 in the camp.
  CaravanSpot _spot(const std::string& m, const std::string& key, int idx) const override {
    (void)key;
    if (m == "camp") return {camp + vec3(2.0f * float(idx), 0.0f, 0.0f), 1.0f, "sit", "Sit_Floor_Idle"};
    return {vec3(-10.0f * float(idx + 1), 5.0f, 0.0f), 0.0f, "wander", "Idle"};
  }
  bool _caravan_skip(const std::string& key, NPC*) override { return skip_b && key == "b"; }
  bool _walk_vetoed(NPC*, const vec3&) const override { return veto; }
  // Entries that are not animals are dropped and the group's order is kept, so the i passed to
  // _herd_point follows the order of creation.
  std::vector<Animal*> _herd_members() const override {
    std::vector<Animal*> out;
    for (const std::any& x : *loc->groups.list("herd"))
      if (Animal* an = item_node<Animal>(x)) out.push_back(an);
    return out;
  }
  // At "home" each animal has a point of its own, 1 m apart along x. Other modes ignore i and
  // return one shared centre, around which the herd is ringed.
  vec3 _herd_point(const std::string& m, int i, Animal*) const override {
    return m == "home" ? vec3(float(i), 5.0f, -20.0f) : camp + vec3(0.0f, 0.0f, 10.0f);
  }
  bool _herd_on_point(const std::string& m) const override { return m == "home"; }
};

class CaravanTest : public MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    make_scene();
    make_hero(vec3(0.0f, 5.0f, 0.0f));
    for (const char* k : {"a", "b", "c"})
      loc->_npc(k, k, k, Characters::pastor(), vec3(0.0f, 5.0f, 5.0f), 0.0f);
    // _herd_members and animal() dereference this list unchecked, so the group has to exist before
    // either runs.
    loc->groups.set("herd", LocList{});
    loc->_animal("herd", "ovelha", true, vec3(0.0f, 5.0f, 8.0f), "s0");
    loc->_animal("herd", "ovelha", false, vec3(0.0f, 5.0f, 9.0f), "s1");
    // Starts about 180 m from the camp's herd centre, while s0 starts about 20 m from it; the
    // halting test needs one far and one near animal.
    loc->_animal("herd", "camelo", false, vec3(200.0f, 5.0f, 9.0f), "s2");
    dir = scene->add<SmallCaravan>();
    dir->setup(world, loc, player, sky, veg);
  }
  NPC* npc(const char* k) { return loc->npc(k); }
  Animal* animal(int i) { return item_node<Animal>((*loc->groups.list("herd"))[std::size_t(i)]); }
  SmallCaravan* dir = nullptr;
};

TEST_F(CaravanTest, FollowModeLinksMembersInOrderAndTheHerdBehind) {
  dir->mode = CaravanDirector::FOLLOW;
  dir->skip_b = true;
  ASSERT_TRUE(dir->_refresh_caravan(true));
  EXPECT_EQ(dir->followers, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(npc("a")->mode, "follow");
  EXPECT_EQ(npc("c")->follow_index, 1);  // the skipped member takes no index
  EXPECT_NE(npc("b")->mode, "follow");
  for (int i = 0; i < 3; ++i) {
    // The animals follow the player directly, not the last member, with slots counted from 10.
    EXPECT_EQ(animal(i)->follow.get(), player) << i;
    EXPECT_EQ(animal(i)->follow_slot, 10 + i) << i;
  }
}

TEST_F(CaravanTest, HaltingPlacesAtSpotsAndRingsTheHerd) {
  dir->mode = "camp";
  dir->skip_b = true;
  // Taken before the refresh, to show afterwards that the near animal got a new home without being
  // moved.
  const vec3 near_before = animal(0)->global_position();
  ASSERT_TRUE(dir->_refresh_caravan(false));
  EXPECT_TRUE(dir->followers.empty());
  // Without walking everyone is placed at once; c takes index 1 as b is skipped.
  EXPECT_NEAR(glm::distance(npc("c")->global_position(), dir->camp + vec3(2.0f, 0.1f, 0.0f)), 0.0f, 1e-3f);
  EXPECT_EQ(npc("c")->mode, "sit");
  EXPECT_EQ(npc("c")->idle_anim, "Sit_Floor_Idle");
  EXPECT_FLOAT_EQ(npc("c")->wander_radius, 2.0f);
  const vec3 centre = dir->camp + vec3(0.0f, 0.0f, 10.0f);
  for (int i = 0; i < 3; ++i) {
    // The ring has a radius of 3 m and starts at 0.3 rad: for i = 0 the offset is about (2.87, 0,
    // 0.89), and the others follow at thirds of a turn.
    const double th = 2.0 * PI * i / 3.0 + 0.3;
    const vec3 want = centre + 3.0f * vec3(float(std::cos(th)), 0.0f, float(std::sin(th)));
    EXPECT_NEAR(glm::distance(animal(i)->home, want), 0.0f, 1e-3f) << i;
    EXPECT_EQ(animal(i)->_to, animal(i)->home);
    EXPECT_FLOAT_EQ(animal(i)->wander_radius, 2.5f);
    EXPECT_EQ(animal(i)->follow.get(), nullptr);
  }
  // The near animal makes its own way; the one 180 m off is put there at once.
  EXPECT_EQ(animal(0)->global_position(), near_before);
  EXPECT_NEAR(glm::distance(animal(2)->global_position(), animal(2)->home), 0.0f, 1e-3f);
}

TEST_F(CaravanTest, SameModeMovesNobodyUntilARebuildForgetsIt) {
  dir->mode = "home";
  ASSERT_TRUE(dir->_refresh_caravan(false));
  // In a mode on the herd points every animal stands on its own point at once.
  EXPECT_NEAR(glm::distance(animal(2)->global_position(), vec3(2.0f, 5.0f, -20.0f)), 0.0f, 1e-3f);
  npc("a")->place(vec3(30.0f, 5.0f, 30.0f));
  // The mode is unchanged, so the refresh returns false and leaves the member where the test put
  // it.
  EXPECT_FALSE(dir->_refresh_caravan(false));
  EXPECT_NEAR(npc("a")->global_position().x, 30.0f, 1e-3f);
  // With the remembered mode cleared, the same "home" counts as new and a returns to its index 0
  // spot, x = -10.
  dir->_mode.clear();
  EXPECT_TRUE(dir->_refresh_caravan(false));
  EXPECT_NEAR(npc("a")->global_position().x, -10.0f, 1e-3f);
}

// Both limits are exclusive: exactly 1 m and exactly 45 m place the member at once, 44.5 m still
// walks, and a veto stops a walk of 10 m that would otherwise be allowed.
TEST_F(CaravanTest, WalksOnlyStrictlyBetweenOneAndFortyFiveMetresUnlessVetoed) {
  struct Case {
    float dist;
    bool veto;
    bool walks;
  };
  const Case cases[] = {{10.0f, false, true}, {45.0f, false, false}, {1.0f, false, false},
                        {44.5f, false, true}, {10.0f, true, false}};
  for (const Case& c : cases) {
    // Forgets the mode left by the previous case, so that the refresh below acts and returns true.
    dir->_mode.clear();
    dir->mode = "camp";
    dir->veto = c.veto;
    const vec3 spot = dir->camp;  // a is member 0
    // A target left from an earlier walking case would otherwise pass for this case's result.
    npc("a")->has_move_target = false;
    npc("a")->place(spot - vec3(c.dist, 0.0f, 0.0f));
    ASSERT_TRUE(dir->_refresh_caravan(true));
    EXPECT_EQ(npc("a")->has_move_target, c.walks) << c.dist << " veto " << c.veto;
    if (c.walks) {
      // A walker stays idle on the way; only a member placed at once takes the spot's "sit" here.
      EXPECT_EQ(npc("a")->mode, "idle");
    } else {
      EXPECT_EQ(npc("a")->mode, "sit");
    }
    // Home is the spot in both outcomes, whether the member is still walking or already there.
    EXPECT_EQ(npc("a")->home, spot);
    dir->mode = "home";
    dir->_refresh_caravan(false);
  }
}

}  // namespace
