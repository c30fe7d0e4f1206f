// Scene and template files: fields, references, event slots, templates, and errors that
// name the file, the object path and the field.
#include "engine/scene_file/loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/json_text.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Loads scenes from JSON text and from files, using a test component whose fields cover the kinds
// of value a file can hold, and checks the objects built or the message given. LoaderTest
// registers that component and installs the loaders for the fixtures folder before each test.
// Tests then load by name through the engine, or hand text to BuildScene under the file name
// "t.json", which the messages must repeat. Error cases mostly go through Fails, which also
// requires that the scene stays empty.
struct ProbeRecord {
  float speed = 0;
  std::vector<int> items;
  // The visitor is called once per field with its JSON key. The key also turns up in error paths,
  // as in "Probe.record.items[1]".
  template <class V>
  void Fields(V& v) {
    v("speed", speed);
    v("items", items);
  }
};

// Has one field for each kind of value under test: number, text, colour, reference to another
// component, nested record and event slot.
class Probe : public Behaviour {
  SW_COMPONENT(Probe)
  int count = 0;
  std::string label;
  Color tint;
  Ref<Probe> buddy;
  ProbeRecord record;
  EventSlot onUse;
  // The operation that event slots call. It adds instead of assigning, so a call that ran twice
  // would show in the count.
  void Add(int n) { count += n; }
  // The keys given here are the ones a file may use: the misspelt "cuont" in the error cases is
  // reported as an unknown field.
  template <class V>
  void Fields(V& v) {
    v("count", count);
    v("label", label);
    v("tint", tint);
    v("buddy", buddy);
    v("record", record);
    v("onUse", onUse);
  }
};

class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() {
    SetLogEcho(false);
    // The string is the name a scene file puts in an event slot's "call"; it is what ties the text
    // to the member function.
    scene_file::RegisterComponent<Probe>().Op("Add", &Probe::Add);
    scene_file::InstallLoaders(engine, SW_TEST_FIXTURES);
  }
  // Builds into a fresh scene each time, so no case can see another's objects. The checks are
  // EXPECTs, so the message is returned even when one fails and the caller can still print it.
  std::string Fails(const std::string& text) {
    Scene scene("T");
    std::string err;
    EXPECT_FALSE(scene_file::BuildScene(text, "t.json", scene, &err));
    EXPECT_TRUE(scene.roots().empty()) << "nothing half-built";
    return err;
  }
  Engine engine;
};

TEST_F(LoaderTest, LoadsObjectsFieldsReferencesAndTemplates) {
  // Everything below reads objects of this scene, so a failed load stops the test here.
  ASSERT_TRUE(engine.LoadSceneNow("Tiny"));
  SceneObject* pc = engine.Find("/Hideout/Computer");
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->tag, "Computer");
  EXPECT_EQ(pc->layer, 5);
  EXPECT_NEAR(pc->transform.position().x, 1, 1e-5);
  Probe* p = pc->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->tint, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(p->record.speed, 2.5f);
  EXPECT_EQ(p->record.items, (std::vector<int>{1, 2, 3}));
  SceneObject* car = engine.Find("/Street/Car");
  ASSERT_TRUE(p->buddy);
  // The reference leads to an object under another root, and to one that is inactive: neither may
  // keep it from resolving.
  EXPECT_EQ(p->buddy->scene_object(), car);
  EXPECT_FALSE(car->active_self());
  // The call must reach the car's Probe although the car is inactive.
  p->onUse.Invoke();
  EXPECT_EQ(car->GetComponent<Probe>()->count, 5);

  SceneObject* crate = engine.Find("/Street/Crate2");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->tag, "CanSteal");
  EXPECT_NEAR(crate->transform.local_position.z, 4, 1e-6);
  SceneObject* lid = crate->FindChild("Lid");
  EXPECT_FALSE(lid->active_self());
  EXPECT_EQ(lid->GetComponent<Probe>()->count, 9);
  EXPECT_EQ(lid->GetComponent<Probe>()->label, "lid");
  // The template's relative reference points into its own instance.
  EXPECT_EQ(crate->GetComponent<Probe>()->buddy->scene_object(), lid);
}

TEST_F(LoaderTest, InstantiatesTemplatesAtRunTime) {
  SceneObject* a = engine.Instantiate("Crate");
  SceneObject* b = engine.Instantiate("Crate");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // The second instance is the telling one: if the template's reference were bound to the first
  // crate's lid, checking only a would not show it.
  EXPECT_EQ(b->GetComponent<Probe>()->buddy->scene_object(), b->FindChild("Lid"));
  // Instantiate is expected to return with the components already created, with no engine step in
  // between.
  EXPECT_TRUE(a->GetComponent<Probe>()->created());
}

struct ErrorCase {
  const char* text;
  // Matched as a substring, so a case can leave out the parts it isn't about, such as the file
  // name.
  const char* expected;  // fragment of the message
};

TEST_F(LoaderTest, MalformedFilesNameFileObjectAndField) {
  // The large numbers are chosen by where they stop fitting. Layer 4294967297 is 2^32 + 1, which
  // cut to 32 bits would be the valid layer 1. 18446744073709551616 is 2^64, beyond any 64-bit
  // integer, and so reads as "expected a whole number" instead of "out of range". 1e39 fits a
  // double but not a float, while 1E400 fits neither and already fails as JSON.
  const ErrorCase cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "seven"}]}]})",
       "t.json: /A: Probe.count: expected a whole number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
       "t.json: /A: Probe.cuont: unknown field"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       "t.json: /A/B: Nope: unknown component type"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "buddy": "/Missing"}]}]})",
       "t.json: /A: Probe.buddy: no object at \"/Missing\""},
      {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "buddy": "/A"}]}]})",
       "/B: Probe.buddy: /A has no Probe"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "record": {"items": [1, "x"]}}]}]})",
       "t.json: /A: Probe.record.items[1]: expected a whole number"},
      {R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
       "t.json: /A: transform.position: expected [x, y, z]"},
      {R"({"objects": [{"name": "A", "layer": 40}]})", "t.json: /A: layer: a layer is 0 to 31"},
      {R"({"objects": [{"template": "Missing"}]})", "template \"Missing\" not found"},
      {R"({"objects": [{"template": "../x"}]})", "bad template name"},
      {R"({"objects": [{"template": "Loop"}]})", "templates nest too deep"},
      {R"({"objects": [{"template": "Crate", "overrides": {"Nope": {}}}]})", "overrides.Nope: no such child"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onUse": [{"target": "/A"}]}]}]})",
       "Probe.onUse[0]: needs a \"call\""},
      {R"({"objects": [ {"name": )", "t.json: not valid JSON"},
      {R"([1, 2])", "a scene file is {\"objects\": [...]}"},
      // Numbers out of their field's range are errors, never cut to another value.
      {R"({"objects": [{"name": "A", "layer": 4294967297}]})",
       "t.json: /A: layer: out of range: a whole number from -2147483648 to 2147483647"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 9223372036854775807}]}]})",
       "t.json: /A: Probe.count: out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": -2147483649}]}]})",
       "Probe.count: out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551616}]}]})",
       "Probe.count: expected a whole number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "record": {"speed": 1e39}}]}]})",
       "Probe.record.speed: out of range: too large for a float"},
      {R"({"objects": [{"name": "A", "transform": {"position": [0, -1e300, 0]}}]})",
       "/A: transform.position: out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [1, 1e40, 1]}]}]})",
       "Probe.tint: out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "record": {"items": [1, 4294967296]}}]}]})",
       "Probe.record.items[1]: out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onUse": [{"target": "/A", "call": "Add", "arg": 3000000000}]}]}]})",
       "Probe.onUse[0]: out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "record": {"speed": 1E400}}]}]})",
       "t.json: not valid JSON"},
  };
  for (const ErrorCase& c : cases) {
    std::string err = Fails(c.text);
    // The text is printed with the failure, because all cases share this one line.
    EXPECT_NE(err.find(c.expected), std::string::npos) << "for " << c.text << "\n got: " << err;
  }
}

// A plain scene file's object list is parsed in pieces on several threads. The pieces must give
// the scene the whole text gives, whatever its strings hold, and a fault in any piece must read
// as the whole text's fault.
TEST_F(LoaderTest, AnObjectListParsedInPiecesGivesTheWholeTextsSceneAndErrors) {
  // Labels holding what splits the list: brackets, commas, escaped quotes and backslashes.
  const std::vector<std::string> labels = {R"(a],[{\"b\": 1}, )", R"(\"}]\\)", R"(\\)", "", R"({[,)",
                                           R"(\u00e9,])"};
  std::vector<std::string> members;
  std::string list;
  // Forty members go through the six labels in turn, so each label appears at several places in
  // the list.
  for (size_t i = 0; i < 40; ++i) {
    members.push_back(R"({"name": "R)" + std::to_string(i) +
                      R"(", "components": [{"type": "Probe", "count": )" + std::to_string(i) +
                      R"(, "label": ")" + labels[i % labels.size()] +
                      R"("}], "children": [{"name": "C"}, {"name": "D"}]})");
    // Odd members get whitespace after the comma and even ones before it, so the splitter meets
    // both.
    if (i > 0) list += i % 2 ? ",\n  " : " ,";
    list += members.back();
  }
  // Flattens a scene into one line per root, "name|count|label|number of children", so that two
  // scenes compare as plain vectors. A root without a Probe shows "-".
  auto built = [](const std::string& text) {
    Scene scene("T");
    std::string err;
    EXPECT_TRUE(scene_file::BuildScene(text, "t.json", scene, &err)) << err;
    std::vector<std::string> roots;
    for (const auto& r : scene.roots()) {
      const Probe* p = r->GetComponent<Probe>();
      roots.push_back(r->name + "|" + (p ? std::to_string(p->count) + "|" + p->label : "-") + "|" +
                      std::to_string(r->children().size()));
    }
    return roots;
  };
  // Whitespace around the key, the colon and the brackets must not stop the text from being split.
  const std::string plain = " {\n \"objects\" : [ " + list + " ]\n} \n";
  // The key spelt with an escape makes the same document, which is then parsed whole.
  const std::string escaped = R"({"\u006fbjects": [)" + list + "]}";
  const auto split = scene_file::SplitObjectList(plain);
  ASSERT_TRUE(split.has_value());
  ASSERT_EQ(split->size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    // A slice is a view into the text and may carry the whitespace around the commas, so that is
    // trimmed before comparing.
    std::string_view slice = (*split)[i];
    while (!slice.empty() && (slice.front() == ' ' || slice.front() == '\n')) slice.remove_prefix(1);
    while (!slice.empty() && (slice.back() == ' ' || slice.back() == '\n')) slice.remove_suffix(1);
    // Slices are raw source text: escapes are still as written and get decoded only when the piece
    // is parsed.
    EXPECT_EQ(slice, members[i]);
  }
  EXPECT_FALSE(scene_file::SplitObjectList(escaped).has_value());
  // Each of these has to be left to the whole-text parse: a second key, a list that is never
  // closed, text after the end, a top level that isn't an object, and brackets that close in the
  // wrong order.
  for (const char* other : {R"({"objects": [], "x": 1})", R"({"objects": [1})", R"({"objects": [1]} x)",
                            "[1]", R"({"objects": [1}])"})
    EXPECT_FALSE(scene_file::SplitObjectList(other).has_value()) << other;
  const std::vector<std::string> pieces = built(plain);
  const std::vector<std::string> whole = built(escaped);
  ASSERT_EQ(pieces.size(), 40u);
  // The plain text is split and the escaped one is not, as checked above, so this compares the two
  // ways of parsing.
  EXPECT_EQ(pieces, whole);
  // Spelt out as well, since both ways could agree on a wrong result. The label \"b\" has lost its
  // backslashes, and the final 2 counts the children C and D.
  EXPECT_EQ(pieces[0], R"(R0|0|a],[{"b": 1}, |2)");
  EXPECT_EQ(pieces[1], R"(R1|1|"}]\|2)");
  EXPECT_EQ(pieces[5], "R5|5|\xc3\xa9,]|2");
  // An empty list is a valid scene without roots, not an error.
  EXPECT_TRUE(built(R"({"objects": [ ]})").empty());

  // A faulty piece anywhere: the message is the whole text's, position included.
  const std::string bad_utf8 = std::string(R"({"name": ")") + "\xff" + R"("}, )";
  // The members are built as they arrive: a build fault before a syntax fault still reads as the
  // syntax fault, as when the text was parsed whole before anything was built.
  const std::string faults[] = {list + ",", list + R"(, {"name": "X",})", bad_utf8 + list,
                                R"({"name": "A"} {"name": "B"}, )" + list,
                                R"({"name": "A", "components": [{"type": "Nope"}]}, )" + list + ", 1E400"};
  for (const std::string& fault : faults) {
    const std::string text = R"({"objects": [)" + fault + "]}";
    // The expected message comes from parsing the whole text in one go, so its position counts
    // from the start of the file. A position counted from the start of a piece would differ.
    std::string expected;
    EXPECT_TRUE(platform::ParseJsonText(text, &expected).is_discarded());
    // An exact comparison, unlike the fragments used elsewhere, because the position must match
    // too.
    EXPECT_EQ(Fails(text), "t.json: not valid JSON: " + expected);
  }
  // The same unknown component as in the last fault above, now without a syntax fault after it:
  // only then may the build error be the one reported.
  EXPECT_NE(Fails(R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}, )" + list + "]}")
                .find("t.json: /A: Nope: unknown component type"),
            std::string::npos);
  // The depth limit counts the file's own two levels.
  EXPECT_NE(Fails(R"({"objects": [)" + std::string(511, '[') + std::string(511, ']') + "]}")
                .find("nested deeper than 512 levels"),
            std::string::npos);
}

// Objects nested `depth` deep, each the only child of the one above.
std::string NestedObjects(int depth) {
  // Each object adds two levels of JSON nesting, itself and its "children" list, on top of the
  // file's own two. A depth of 200 gives 402 levels, which is within the parser's 512 but over the
  // limit of 128 objects; a depth of 30,000 gives 60,002 and fails in the parser.
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

TEST_F(LoaderTest, HostileFilesAreRefusedWithAnErrorNamingTheFile) {
  // The depth of 200 is listed twice because two fragments of its message are checked, the object
  // path and the limit.
  const std::pair<std::string, const char*> cases[] = {
      // The parse would survive these, but copying or walking the value would overflow the stack.
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "record": )" +
           std::string(100'000, '[') + std::string(100'000, ']') + "}]}]}",
       "t.json: not valid JSON: nested deeper than 512 levels"},
      {NestedObjects(30'000), "t.json: not valid JSON: nested deeper than 512 levels"},
      {NestedObjects(200), "t.json: /N/N/N"},
      {NestedObjects(200), "objects nest deeper than 128 levels"},
      // Eight templates, each placing the next ten times: 10^7 objects from 2 KB of text.
      {R"({"objects": [{"template": "Bomb1"}]})",
       "t.json: /?: template: one load may create at most 1000000 objects and components"},
      {"\xff\xfe{\"objects\": []}", "t.json: not valid JSON"},
  };
  for (const auto& [text, expected] : cases) {
    const std::string err = Fails(text);
    // Text and message are cut for printing, as some of these inputs are hundreds of kilobytes
    // long.
    EXPECT_NE(err.find(expected), std::string::npos)
        << text.substr(0, 60) << "\n got: " << err.substr(0, 200);
  }
  Scene scene("T");
  std::string err;
  // The other side of the limit: 100 nested objects are below 128 and must still load.
  EXPECT_TRUE(scene_file::BuildScene(NestedObjects(100), "t.json", scene, &err)) << err;
}

TEST_F(LoaderTest, ASceneThatIsNotARegularFileIsAnErrorAtOnce) {
  const test_support::TempDir temp("loader");
  const std::string& dir = temp.path();
  std::filesystem::create_directories(dir + "/Folder.json");
  // Opening a FIFO for reading normally blocks until someone writes to it, so a loader that simply
  // opened the path would hang here instead of failing. /dev/zero, in the cases below, never
  // reaches an end of file.
  ASSERT_EQ(::mkfifo((dir + "/Fifo.json").c_str(), 0644), 0);
  const std::pair<std::string, const char*> cases[] = {
      {dir + "/Folder.json", "Folder.json: cannot read the scene file: Is a directory"},
      {dir + "/Fifo.json", "Fifo.json: cannot read the scene file: not a regular file"},
      {"/dev/zero", "/dev/zero: cannot read the scene file: not a regular file"},
      {dir + "/Missing.json", "Missing.json: scene file not found"},
  };
  for (const auto& [path, expected] : cases) {
    Scene scene("T");
    std::string err;
    // Takes a path, not a scene name, so files outside the fixtures folder can be tried.
    EXPECT_FALSE(scene_file::LoadSceneFile(path, scene, &err));
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

TEST_F(LoaderTest, ManyRootsAndReferencesBetweenThemResolve) {
  // Every root refers to the one before it and to the first, by absolute path.
  std::string text = R"({"objects": [)";
  const int n = 2000;
  // The count equals the index, which lets the checks below recognise the root a reference
  // reached. R0 refers to itself, R1 to R0 and R1999 to R1998.
  for (int i = 0; i < n; ++i) {
    if (i) text += ",";
    text += R"({"name": "R)" + std::to_string(i) + R"(", "components": [{"type": "Probe", "count": )" +
            std::to_string(i) + R"(, "buddy": "/R)" + std::to_string(i == 0 ? 0 : i - 1) + R"("}]})";
  }
  text += "]}";
  Scene scene("T");
  std::string err;
  ASSERT_TRUE(scene_file::BuildScene(text, "t.json", scene, &err)) << err;
  ASSERT_EQ(scene.roots().size(), static_cast<size_t>(n));
  // Samples both ends of the list, including the root that refers to itself.
  for (int i : {0, 1, n - 1}) {
    Probe* p = scene.roots()[i]->GetComponent<Probe>();
    ASSERT_TRUE(p->buddy);
    EXPECT_EQ(p->buddy->count, i == 0 ? 0 : i - 1);
  }
}

// Roots that share a name: a path names the first root of that name that has the rest of it,
// in file order, whichever way the roots are looked up.
TEST_F(LoaderTest, AReferenceToASharedRootNameFindsTheFirstThatHasThePath) {
  // "/A/B" must pass over the first A, which has no B, and take the second one's, with count 2
  // rather than the third's 3. "A" alone stops at the first root, count 1.
  const std::string text = R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "count": 1}]},
    {"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "count": 2}]}]},
    {"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "count": 3}]}]},
    {"name": "User", "components": [{"type": "Probe", "buddy": "/A/B"},
                                    {"type": "Probe", "buddy": "A"},
                                    {"type": "Probe", "buddy": "/Nobody/B"}]}
  ]})";
  std::string err;
  Scene scene("T");
  // The last reference names no object: the whole load is refused, naming it.
  EXPECT_FALSE(scene_file::BuildScene(text, "t.json", scene, &err));
  EXPECT_NE(err.find("no object at \"/Nobody/B\""), std::string::npos) << err;
  std::string good = text;
  // 9 is the length of "/Nobody/B"; the reference becomes one that resolves.
  good.replace(good.find("/Nobody/B"), 9, "/A");
  // Loads into the same scene that was just refused. This works only if the failed build left
  // nothing behind, since User is looked up as the fourth root below.
  ASSERT_TRUE(scene_file::BuildScene(good, "t.json", scene, &err)) << err;
  const auto& users = scene.roots()[3]->components();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(static_cast<Probe*>(users[0].get())->buddy->count, 2);
  EXPECT_EQ(static_cast<Probe*>(users[1].get())->buddy->count, 1);
  EXPECT_EQ(static_cast<Probe*>(users[2].get())->buddy->count, 1);
}

TEST_F(LoaderTest, MissingSceneFileFailsAndKeepsTheCurrentScene) {
  // A scene has to be loaded first, so that there is something for the failed loads to keep.
  ASSERT_TRUE(engine.LoadSceneNow("Tiny"));
  std::string err;
  EXPECT_FALSE(engine.LoadSceneNow("NoSuchScene", &err));
  EXPECT_NE(err.find("NoSuchScene.json: scene file not found"), std::string::npos) << err;
  // The root from Tiny is still found after the failure, so the old scene wasn't dropped before
  // the new one was known to load.
  EXPECT_NE(engine.Find("/Hideout"), nullptr);
  EXPECT_FALSE(engine.LoadSceneNow("../etc", &err));
}

}  // namespace
}  // namespace engine
