// The content checker over what a phase's places and director name: a sound set passes, and
// each kind of damage is reported once, naming the point or the director and the problem.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/content_check.h"
#include "data/content_loader.h"

namespace {

using namespace lum;

// The path starts from the source directory given at build time, not from the directory the tests
// are run in.
const std::filesystem::path kFixture = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "tests" / "data" / "content" / "fixture";

// Places and a director that name only what the fixture content holds.
PlaceRefs sound_refs() {
  // The entries lean on each other: the event "mesa_feita" is emitted by the first point's
  // effects, and "reach:vizinho" goes with the area "vizinho". Renaming one side alone makes the
  // set unsound and breaks the baseline check. The cases below also reach points by index, so
  // "bancada" must stay first and "balde" second.
  PlaceRefs r;
  r.points = {
      {"bancada", "active:abrigo&!flag:mesa", "", {"flag:mesa", "event:mesa_feita"}, "abrigo_fim"},
      {"balde", "stage_ge:abrigo:1", "draw:agua", {}, ""},
  };
  // Targets are checked both ways: a registered one must be listed in TARGETS, and a listed one
  // must be registered.
  r.targets = {"cabana", "poco"};
  r.areas = {"vizinho"};
  r.conditions = {"done:abrigo"};
  r.dialogues = {"parceiro_oi"};
  r.events = {"interact:bancada", "reach:vizinho", "mesa_feita", "respondeu", "talk:parceiro", "dialog:pergunta"};
  r.emits = {"built:cabana"};
  // Stages count from 0, so 1 is the last stage of "abrigo", which has two; a 2 is reported.
  r.stages = {{"abrigo", 1}, {"fogueira", 0}};
  r.completed = {"poco"};
  return r;
}

TEST(PlaceCheck, ReportsEachDamageOfThePlacesAndTheDirector) {
  const ContentLoad load = load_phase_content(kFixture);
  // With an issue already in the fixture, a later report could not be put down to the damage of
  // its case.
  ASSERT_TRUE(load.issues.empty());
  {
    const auto issues = check_place_refs(load.content, sound_refs(), "fixture places");
    // The message is only built when the check fails, and then issues has a front element.
    EXPECT_TRUE(issues.empty()) << format_issue(issues.front());
  }
  struct Case {
    const char* what;
    std::function<void(PlaceRefs&)> damage;
    const char* id;
    const char* message;  // a part of the report
  };
  // Each row breaks one thing and must give one report, without follow-up errors. The quest
  // 'abrigoo', for instance, is reported as missing, with no second complaint about its stage.
  const std::vector<Case> cases = {
      {"misspelled condition kind", [](PlaceRefs& r) { r.points[0].condition = "activ:abrigo&!flag:mesa"; }, "bancada",
       "unknown kind 'activ'"},
      {"condition on a quest that does not exist", [](PlaceRefs& r) { r.points[1].condition = "stage_ge:abrigoo:1"; },
       "balde", "names the quest 'abrigoo' that does not exist"},
      {"stage past the quest's end", [](PlaceRefs& r) { r.points[1].condition = "stage_ge:abrigo:2"; }, "balde",
       "names stage 2 of the quest 'abrigo', which has 2 stages"},
      {"effect that does not parse", [](PlaceRefs& r) { r.points[0].fx.push_back("virtue:fe"); }, "bancada",
       "effect \"virtue:fe\" does not parse"},
      {"missing dialogue of a point", [](PlaceRefs& r) { r.points[0].dialogue = "abrigo_fin"; }, "bancada",
       "names the dialogue 'abrigo_fin' that does not exist"},
      {"unknown target", [](PlaceRefs& r) { r.targets.push_back("cabanna"); }, "cabanna",
       "registers the target 'cabanna' that is not in TARGETS"},
      {"listed target never registered", [](PlaceRefs& r) { r.targets = {"cabana"}; }, "poco",
       "TARGETS names the target 'poco' that the places never register"},
      {"event nobody hears", [](PlaceRefs& r) { r.points[1].event = "draw:aqua"; }, "balde",
       "emits the event 'draw:aqua' that no quest task or hook hears"},
      {"hook on an event nothing emits", [](PlaceRefs& r) { r.events.push_back("interact:bancadda"); }, "director",
       "hooks the event 'interact:bancadda' that nothing emits"},
      {"hook on a dialogue that does not exist", [](PlaceRefs& r) { r.events.push_back("dialog:perguntas"); },
       "director", "names the dialogue 'perguntas' that does not exist"},
      {"damaged condition of the director", [](PlaceRefs& r) { r.conditions = {"done:abrigo:2"}; }, "director",
       "condition \"done:abrigo:2\" does not parse"},
      {"missing dialogue of the director", [](PlaceRefs& r) { r.dialogues = {"parceiro_io"}; }, "director",
       "names the dialogue 'parceiro_io' that does not exist"},
      {"stage hook past the quest's end", [](PlaceRefs& r) { r.stages = {{"fogueira", 2}}; }, "director",
       "names stage 2 of the quest 'fogueira', which has 2 stages"},
      {"completion hook on an unknown quest", [](PlaceRefs& r) { r.completed = {"pocco"}; }, "director",
       "names the quest 'pocco' that does not exist"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from leaking into the next.
    PlaceRefs r = sound_refs();
    c.damage(r);
    const auto issues = check_place_refs(load.content, r, "fixture places");
    // Exactly one issue is required before issues[0] is read; the ternary keeps front() from being
    // called on an empty list.
    ASSERT_EQ(issues.size(), 1u) << c.what << (issues.empty() ? "" : ": " + format_issue(issues.front()));
    EXPECT_EQ(issues[0].id, c.id) << c.what;
    EXPECT_NE(issues[0].message.find(c.message), std::string::npos) << c.what << ": " << issues[0].message;
    // Only the "poco" row blames the quests file, because there the unmatched name stands in
    // TARGETS and not in the places. The std::string makes the comparison go by content, not by
    // pointer.
    EXPECT_EQ(issues[0].file, c.id == std::string("poco") ? std::string(kQuestsFile) : "fixture places") << c.what;
  }
}

}  // namespace
