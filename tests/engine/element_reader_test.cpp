// Element reader: the walk's results over documents of the form shape, the pairs and
// attributes handed to the handlers, and the pictures written into the picture folder.
#include "engine/element_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/logical_dirs.h"
#include "store/codecs.h"
#include "tests/support/test_support.h"

using namespace core;
using namespace store;
using namespace engine;

namespace {

// One handler call as the fixture records it. The handler receives string views, so the texts are
// copied into strings here and can be checked after elem_read has returned, whatever happens to
// the reader's buffers. recorder() appends these records in call order, and containers() turns
// that order into a text to compare.
struct Call {
  std::string container;
  std::string item;
  // Written as name=value with a comma after each pair, the last one included: "label=x,id=2,".
  std::string pairs;
  // Names and values alternate: a[0] is the first name and a[1] its value. An attribute without a
  // value leaves its value slot empty.
  ElemAttributes attributes;
};

// Gives a test its own context folder with a picture folder in it. The registration table belongs
// to the reader, not to the fixture, so it has to be emptied explicitly.
class ElementReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registrations outlive elem_read and would otherwise carry over from an earlier test in the
    // same process, together with handlers that point at a destroyed fixture.
    elem_clear();
    pictures_ = ctx_ / "pictures";
    std::filesystem::create_directories(pictures_);
    // Directs written pictures into the temporary folder. If this fails, the fatal assertion in
    // SetUp keeps the test body from running against another folder.
    ASSERT_EQ(ld_set(LogicalDir::kDirBMP, pictures_), 0);
  }

  // The handler captures this, so it may be called only while the fixture lives.
  ElemHandler recorder() {
    return [this](std::string_view c, std::string_view i, std::string_view p, int n, const ElemAttributes& a) {
      // The count is that of the slots, ten names and ten values, and stays 20 however few
      // attributes the element has.
      EXPECT_EQ(n, 20);
      calls_.push_back({std::string(c), std::string(i), std::string(p), a});
    };
  }

  // The shape of a form description, with one container without items ("note").
  void register_form_shape() {
    // The first registration is the root and has index 0 for elem_seen; the containers follow in
    // the order in which the walk expects them. The first argument marks a required element. A
    // failed assertion leaves this helper only, and the calling test goes on.
    ASSERT_EQ(elem_register(1, "vformat", 0, "", 0, recorder()), 0);
    ASSERT_EQ(elem_register(0, "files", 0, "filesitem", 1, recorder()), 0);
    ASSERT_EQ(elem_register(0, "font", 0, "fontitem", 1, recorder()), 0);
    ASSERT_EQ(elem_register(0, "color", 0, "coloritem", 1, recorder()), 0);
    ASSERT_EQ(elem_register(0, "note", 0, "", 0, recorder()), 0);
    // The third argument, 1, lets the container come several times in a row. With 0, as for
    // "font", a second one ends the walk with 3.
    ASSERT_EQ(elem_register(0, "form", 1, "formitem", 1, recorder()), 0);
    // Registered without an item name although it has children: the reader handles the image
    // elements itself and does not call this handler.
    ASSERT_EQ(elem_register(0, "images", 0, "", 0, recorder()), 0);
  }

  // A blank follows each call, so a non-empty expected text ends in one. A container without items
  // reports its own name as the item, giving "note/note ".
  std::string containers() const {
    std::string out;
    for (const auto& c : calls_) out += c.container + "/" + c.item + " ";
    return out;
  }

  bmtest::ScopedContext ctx_;
  std::string pictures_;
  std::vector<Call> calls_;
};

// The containers take turns in registration order, and an unregistered element uses up one turn.
// After "files" the turn is at "font": an "extra" there consumes it, so a later "font" gives 7
// while a later "color" still fits. The walk does not go back to an earlier container.
TEST_F(ElementReaderTest, WalkResults) {
  struct Case {
    const char* name;
    std::string doc;
    // In these rows 1 stands for text or an end of input where a tag was due, or a wrong end of
    // the root, 2 for a malformed tag or wrong root, 3 for a repeated container, 4 to 6 for faults
    // inside containers, items and images, and 7 for an element that fits no remaining turn.
    int result;
    // Calls made before a failure count as well: the unclosed "note" is delivered although the
    // walk then returns 7.
    const char* delivered;  // container/item of each handler call
  };
  const Case cases[] = {
      {"optional containers all missing", "<vformat></vformat>", 0, ""},
      {"containers in registration order",
       "<vformat name=\"f\"><files><filesitem><name>cust</name></filesitem></files>"
       "<font rows=\"1\"><fontitem><id>1</id></fontitem></font><form name=\"MAIN\"><formitem><type>T</type>"
       "</formitem></form></vformat>",
       0, "files/filesitem font/fontitem form/formitem "},
      {"a container skipped in between", "<vformat><files></files><color></color></vformat>", 0, ""},
      {"two repeatable forms in a row",
       "<vformat><form name=\"A\"><formitem><x>1</x></formitem></form>"
       "<form name=\"B\"><formitem><x>2</x></formitem></form></vformat>",
       0, "form/formitem form/formitem "},
      {"two fonts in a row", "<vformat><font></font><font></font></vformat>", 3, ""},
      {"unregistered element uses up the current turn",
       "<vformat><files></files><extra><a>1</a><extra>2</extra></extra><font></font></vformat>", 7, ""},
      {"unregistered element passed over with its contents",
       "<vformat><files></files><extra><font><fontitem><id>1</id></fontitem></font></extra><color></color>"
       "</vformat>",
       0, ""},
      {"self-closing unregistered element", "<vformat><extra/><font></font></vformat>", 0, ""},
      {"container after a later one", "<vformat><font></font><files></files></vformat>", 7, ""},
      {"container named in another case", "<vformat><FONT></FONT></vformat>", 7, ""},
      {"root again inside the root", "<vformat><vformat></vformat></vformat>", 7, ""},
      {"container holds another element", "<vformat><font><coloritem><id>1</id></coloritem></font></vformat>", 4, ""},
      {"item child not closed after its content",
       "<vformat><font><fontitem><id>1<name>x</name></id></fontitem></font></vformat>", 5, ""},
      {"stray end tag inside an item", "<vformat><font><fontitem></id></fontitem></font></vformat>", 5, ""},
      {"item-less container not closed", "<vformat><note>text<b/></note></vformat>", 7, "note/note "},
      {"item-less container delivered", "<vformat><note>hello</note></vformat>", 0, "note/note "},
      {"self-closing containers and items", "<vformat><files/><font><fontitem/></font><note/></vformat>", 0,
       "font/fontitem note/note "},
      {"not an image inside images", "<vformat><images><picture/></images></vformat>", 5, ""},
      {"image not closed", "<vformat><images><image name=\"a.bmp\" size=\"4\">QUJD<b/></images></vformat>", 6, ""},
      {"self-closing root", "<vformat/>", 0, ""},
      {"empty text", "", 1, ""},
      {"text before the root", "junk<vformat></vformat>", 1, ""},
      {"another root", "<liveprint></liveprint>", 2, ""},
      {"an XML declaration is not the root", "<?xml version=\"1.0\"?><vformat></vformat>", 2, ""},
      {"root never ended", "<vformat><files></files>", 1, ""},
      {"text where a tag is expected", "<vformat></files>junk</vformat>", 1, ""},
      {"unterminated attribute value", "<vformat><font rows=\"2></font></vformat>", 2, ""},
      {"tag without its closing bracket", "<vformat><font", 2, ""},
      {"root name in another case at the end", "<vformat></VFORMAT>", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the table and the recorded calls persist between rows, so each row starts by emptying
    // them.
    elem_clear();
    calls_.clear();
    register_form_shape();
    EXPECT_EQ(int(elem_read(c.doc)), c.result);
    EXPECT_EQ(containers(), c.delivered);
  }
}

// A missing required container gives 3 when something else comes in its turn; an unregistered
// element uses up that turn too. The null handlers show that a container can be walked without
// anyone receiving it.
TEST_F(ElementReaderTest, RequiredContainers) {
  struct Case {
    const char* name;
    std::string doc;
    int result;
  };
  const Case cases[] = {
      {"present", "<r><head>x</head><body></body></r>", 0},
      {"missing", "<r><body></body></r>", 3},
      {"replaced by an unregistered element", "<r><other/><head>x</head></r>", 3},
      {"end of the root before it: not checked", "<r></r>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    elem_clear();
    elem_register(1, "r", 0, "", 0, nullptr);
    elem_register(1, "head", 0, "", 0, nullptr);
    elem_register(0, "body", 0, "item", 1, nullptr);
    EXPECT_EQ(int(elem_read(c.doc)), c.result);
  }
}

TEST_F(ElementReaderTest, PairsAndAttributes) {
  register_form_shape();
  std::string doc =
      "<vformat><font rows=\"3\" Size = \"12\"  flag>\n"
      "  <fontitem>\n    <id>1</id>\n    <name>Arial &amp; Co &lt;b&gt;</name>\n    <empty/>\n"
      "    <text>a\tb</text>\n  </fontitem>\n</font>"
      "<note> one &quot;two&quot; </note></vformat>";
  ASSERT_EQ(int(elem_read(doc)), 0);
  // Fatal, because the lines below index calls_.
  ASSERT_EQ(calls_.size(), 2u);
  // Entities are decoded, the tab inside the text is dropped, and an empty element still yields
  // its name with an empty value. The line breaks and indentation between the elements leave no
  // trace.
  EXPECT_EQ(calls_[0].pairs, "id=1,name=Arial & Co <b>,empty=,text=ab,");
  const ElemAttributes& a = calls_[0].attributes;
  EXPECT_EQ(a[0], "rows");
  EXPECT_EQ(a[1], "3");
  EXPECT_EQ(a[2], "Size");
  EXPECT_EQ(a[3], "12");
  EXPECT_EQ(a[4], "flag");
  EXPECT_EQ(a[5], "");
  EXPECT_EQ(calls_[1].container, "note");
  // Blanks at both ends of the content are kept.
  EXPECT_EQ(calls_[1].pairs, "note= one \"two\" ,");
  EXPECT_EQ(elem_seen(0), 1);
  EXPECT_EQ(elem_seen(2), 1);
  EXPECT_EQ(elem_seen(3), 0);
  // An index without a registration gives -1, which differs from the 0 of a registered container
  // that did not occur.
  EXPECT_EQ(elem_seen(49), -1);
}

// Exceeding the lengths for content, pairs and attributes shortens the data but leaves the result
// 0. Only the tag name limit makes the walk fail.
TEST_F(ElementReaderTest, Bounds) {
  register_form_shape();
  std::string long_value(300, 'v');
  std::string many;
  // Ten pairs of 14 characters and thirty of 15 make 590, enough to pass the limit of 511.
  for (int i = 0; i < 40; ++i) many += "<f" + std::to_string(i) + ">0123456789</f" + std::to_string(i) + ">";
  std::string attrs;
  // Twelve attributes with values of 50 characters exceed both the number and the length allowed;
  // a10 and a11 find no slot.
  for (int i = 0; i < 12; ++i) attrs += " a" + std::to_string(i) + "=\"" + std::string(50, char('a' + i)) + "\"";
  std::string doc = "<vformat><font" + attrs + "><fontitem><label>" + long_value + "</label><id>2</id></fontitem>" +
                    "<fontitem>" + many + "</fontitem></font></vformat>";
  ASSERT_EQ(int(elem_read(doc)), 0);
  ASSERT_EQ(calls_.size(), 2u);
  // Content is cut at 255 characters and the rest passed over; the walk goes on.
  EXPECT_EQ(calls_[0].pairs, "label=" + std::string(255, 'v') + ",id=2,");
  // The pairs text stops at 511 characters.
  EXPECT_EQ(calls_[1].pairs.size(), 511u);
  EXPECT_EQ(calls_[1].pairs.substr(0, 18), "f0=0123456789,f1=0");
  // Attribute names and values are cut at 40 characters; ten attributes fit.
  const ElemAttributes& a = calls_[0].attributes;
  EXPECT_EQ(a[0], "a0");
  EXPECT_EQ(a[1], std::string(40, 'a'));
  // The tenth name stands at index 2 * 9 = 18, its value behind it.
  EXPECT_EQ(a[18], "a9");
  EXPECT_EQ(a[19], std::string(40, 'j'));

  // A tag name of 256 characters is malformed.
  elem_clear();
  calls_.clear();
  register_form_shape();
  std::string name(256, 'n');
  EXPECT_EQ(int(elem_read("<vformat><" + name + "></" + name + "></vformat>")), 2);
  // The name is unregistered, so the element is passed over and the result is 0.
  std::string fits(254, 'n');  // its end tag has 255 characters
  EXPECT_EQ(int(elem_read("<vformat><" + fits + "></" + fits + "></vformat>")), 0);
}

TEST_F(ElementReaderTest, RegistrationTableHoldsFortyNine) {
  for (int i = 0; i < 49; ++i) ASSERT_EQ(elem_register(0, "c" + std::to_string(i), 0, "", 0, nullptr), 0) << i;
  // The fiftieth registration is refused with 1, and index 48 remains the last valid one.
  EXPECT_EQ(elem_register(0, "extra", 0, "", 0, nullptr), 1);
  EXPECT_EQ(elem_seen(48), 0);
  EXPECT_EQ(elem_seen(49), -1);
  elem_clear();
  EXPECT_EQ(elem_register(1, "r", 0, "", 0, nullptr), 0);
  EXPECT_EQ(int(elem_read("<r></r>")), 0);
  elem_clear();
  // An empty table gives the same result as a document with the wrong root.
  EXPECT_EQ(int(elem_read("<r></r>")), 2);  // no root registered
}

TEST_F(ElementReaderTest, PicturesGoIntoThePictureFolder) {
  // The zero bytes need the counted constructor, since a literal would end at the first one. The
  // long runs give the compression something to shorten.
  std::string bitmap = "BM" + std::string(40, '\0') + std::string(60, '\xFF') + "end";
  std::string packed = b64x_encode(kB64xCompress | kB64xOneLine, bitmap);
  std::string plain = b64x_encode(kB64xOneLine, bitmap);
  ASSERT_NE(packed, plain);  // the runs are compressed
  ASSERT_EQ(b64x_decode(kB64xCompress, packed), bitmap);
  const std::string runs = "Qk1B!EQUJDR";  // "BMA", then a run marker
  // Guards the row with "VBASE64X": if both ways of decoding gave the same bytes, that row could
  // not tell which one was used.
  ASSERT_NE(b64x_decode(0, runs), b64x_decode(kB64xCompress, runs));
  // The old file is longer than the 105 bytes of the new picture, so a write that did not drop the
  // old contents would leave a tail and fail the comparison.
  bmtest::write_file(pictures_ + "/logo.bmp", "old picture, longer than the new one" + std::string(500, 'x'));

  struct Case {
    const char* name;
    std::string image;     // the image element
    // The prefix DAT: leads to the context folder itself, so that row expects "prefixed.bmp"
    // without "pictures/".
    std::string file;      // written file ("" none), below the context folder
    std::string expected;  // its bytes
  };
  auto image = [](const std::string& attrs, const std::string& content) {
    return "<image " + attrs + ">" + content + "</image>";
  };
  const Case cases[] = {
      {"run-compressed picture replaces an older file",
       image("name=\"logo.bmp\" size=\"" + std::to_string(packed.size()) + "\" compression=\"vbase64x\"", packed),
       "pictures/logo.bmp", bitmap},
      {"attribute names in any case, plain Base64 with line breaks",
       image("NAME=\"plain.bmp\" Size=\"" + std::to_string(plain.size()) + "\"",
             "\n  " + plain.substr(0, 20) + "\r\n" + plain.substr(20)),
       "pictures/plain.bmp", bitmap},
      {"other compression words decode without run expansion",
       image("name=\"other.bmp\" size=\"11\" compression=\"VBASE64X\"", runs), "pictures/other.bmp",
       b64x_decode(0, runs)},
      {"size larger than the content stops at the end tag", image("name=\"short.BMP\" size=\"999\"", "Qk1B"),
       "pictures/short.BMP", "BMA"},
      {"a name of the job's code page is UTF-8 on disk", image("name=\"l\xF6go.bmp\" size=\"4\"", "Qk1B"),
       "pictures/l\xC3\xB6go.bmp", "BMA"},
      {"a prefix of a folder in the data directory is honoured", image("name=\"DAT:prefixed.bmp\" size=\"4\"", "Qk1B"),
       "prefixed.bmp", "BMA"},
      {"a parent folder is refused", image("name=\"../../escape.bmp\" size=\"4\"", "Qk1B"), "", ""},
      {"an absolute path is refused", image("name=\"/tmp/escape.bmp\" size=\"4\"", "Qk1B"), "", ""},
      {"a folder below a prefix is refused", image("name=\"DAT:sub/x.bmp\" size=\"4\"", "Qk1B"), "", ""},
      {"a relative folder is refused", image("name=\"sub/x.bmp\" size=\"4\"", "Qk1B"), "", ""},
      {"the current folder is refused", image("name=\"CWD:cwd.bmp\" size=\"4\"", "Qk1B"), "", ""},
      {"a prefix of a folder outside the data directory is refused",
       image("name=\"PRG:broffactivity.bmp\" size=\"4\"", "Qk1B"), "", ""},
      {"a file that is no bitmap is passed over", image("name=\"text.bmp\" size=\"4\"", "QUJD"), "", ""},
      {"a bitmap under another type's name is passed over", image("name=\"DAT:users.t\" size=\"4\"", "Qk1B"), "", ""},
      {"a name that is no file writes nothing", image("name=\"..\" size=\"4\"", "Qk1B"), "", ""},
      {"an image without a name writes nothing", image("size=\"4\"", "Qk1B"), "", ""},
  };
  bmtest::TempDir program;
  // Points the PRG: prefix at an empty folder, where a picture written in spite of the refusal
  // would show up in the count after the loop.
  ASSERT_EQ(ld_set(LogicalDir::kDirPRG, program.path()), 0);
  // Files of a folder, the program log left out.
  auto count = [](const std::string& folder) {
    int n = 0;
    // The log is left out because a refusal writes to it, which would change the count without a
    // picture. Subfolders are not entered, so the picture folder is counted separately.
    for (auto& e : std::filesystem::directory_iterator(folder)) n += e.path().filename() != "plog.txt";
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    elem_clear();
    calls_.clear();
    register_form_shape();
    // Taken anew for each row, since pictures from earlier rows stay in place.
    auto before = count(pictures_) + count(ctx_.dir());
    // A refused picture does not stop the walk: the result is 0 for these rows too.
    ASSERT_EQ(int(elem_read("<vformat><images>" + c.image + "</images></vformat>")), 0);
    EXPECT_TRUE(calls_.empty());  // the handler of "images" is not called
    if (!c.file.empty()) {
      EXPECT_EQ(bmtest::read_file(ctx_ / c.file), c.expected);
    } else {
      EXPECT_EQ(count(pictures_) + count(ctx_.dir()), before);
    }
  }
  // Nothing was written outside the data directory; each refusal has its log line.
  EXPECT_EQ(count(program.path()), 0);
  // From the picture folder the first ".." leads to the context folder and the second to its
  // parent, so that is where "../../escape.bmp" would land.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ctx_.dir()).parent_path() / "escape.bmp"));
  EXPECT_FALSE(bmtest::file_exists("/tmp/escape.bmp"));
  EXPECT_FALSE(bmtest::file_exists(ctx_ / "users.t"));
  std::string log = bmtest::read_file(ctx_ / "plog.txt");
  // The log gives the name as the document wrote it, prefix included, with the reason in brackets.
  for (const char* line : {"Picture refused: ../../escape.bmp (a parent folder)",
                           "Picture refused: /tmp/escape.bmp (an absolute path)",
                           "Picture refused: DAT:sub/x.bmp (a folder)",
                           "Picture refused: CWD:cwd.bmp (a folder outside the data directory)",
                           "Picture refused: PRG:broffactivity.bmp (a folder outside the data directory)",
                           "Picture refused: text.bmp (no bitmap)", "Picture refused: DAT:users.t (no bitmap)"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// The link leads to a file outside the picture folder. Opening it for writing would follow it and
// overwrite the target, so the link itself has to give way to a new file.
TEST_F(ElementReaderTest, APictureReplacesALinkInsteadOfWritingThroughIt) {
  register_form_shape();
  bmtest::write_file(ctx_ / "target.txt", "keep me");
  std::filesystem::create_symlink(ctx_ / "target.txt", pictures_ + "/link.bmp");
  ASSERT_EQ(int(elem_read("<vformat><images><image name=\"link.bmp\" size=\"4\">Qk1B</image></images></vformat>")), 0);
  EXPECT_EQ(bmtest::read_file(ctx_ / "target.txt"), "keep me");
  // is_symlink looks at the entry itself without following it, which shows that the link is gone.
  EXPECT_FALSE(std::filesystem::is_symlink(pictures_ + "/link.bmp"));
  EXPECT_EQ(bmtest::read_file(pictures_ + "/link.bmp"), "BMA");
}

// The size counts the characters taken from the content. With size 2 the reader takes "Qk" and
// then meets "1B" where a tag is due, hence 1; a missing size acts like 0 and leaves all of
// "Qk1B".
TEST_F(ElementReaderTest, PictureSizeBoundsTheContent) {
  register_form_shape();
  // Fewer characters than the content: the rest stands where "/image" is expected.
  EXPECT_EQ(int(elem_read("<vformat><images><image name=\"a.bmp\" size=\"2\">Qk1B</image></images></vformat>")), 1);
  // Without a size nothing is taken.
  EXPECT_EQ(int(elem_read("<vformat><images><image name=\"b.bmp\">Qk1B</image></images></vformat>")), 1);
  // Control characters inside are dropped and not counted.
  EXPECT_EQ(int(elem_read("<vformat><images><image name=\"c.bmp\" size=\"4\">Qk\r\n1B</image></images></vformat>")), 0);
  EXPECT_EQ(bmtest::read_file(pictures_ + "/c.bmp"), "BMA");
  // Several images in one container.
  EXPECT_EQ(int(elem_read("<vformat><form></form><images><image name=\"d.bmp\" size=\"4\">Qk1B</image>"
                          "<image name=\"e.bmp\" size=\"4\">Qk1E</image><image/></images></vformat>")),
            0);
  EXPECT_EQ(bmtest::read_file(pictures_ + "/d.bmp"), "BMA");
  // The third image has neither name nor content; it writes nothing and does not disturb the walk.
  EXPECT_EQ(bmtest::read_file(pictures_ + "/e.bmp"), "BMD");
}

// The handler empties the table in the middle of the walk. The second item, the second "a" and the
// end of the root must still be read correctly, so the walk may not depend on the table being
// unchanged after a handler call.
TEST_F(ElementReaderTest, HandlerMayChangeTheRegistrations) {
  elem_register(1, "r", 0, "", 0, nullptr);
  elem_register(0, "a", 1, "i", 1,
                [](std::string_view, std::string_view, std::string_view, int, const ElemAttributes&) { elem_clear(); });
  EXPECT_EQ(int(elem_read("<r><a><i><x>1</x></i><i/></a><a></a></r>")), 0);
  // The clearing lasts beyond the walk: even the root has no registration now.
  EXPECT_EQ(elem_seen(0), -1);
}

}  // namespace
