/*
 * Tests the zip-based drawing container: every sample is loaded and written back entry for entry,
 * damaged, oversized or looping archives are refused with the file and the problem named, relative
 * relationship targets are resolved, parts and relationships are edited, and the result is saved
 * to disk in place of the old file. Test containers are built in memory from the entry list of
 * minimal(), changed with with and without, zipped by makeZip and read back by readZip. refusal
 * turns a load attempt into its error text, or into "(accepted)" when loading succeeds. Save tests
 * run in a temporary folder, and its listing shows that no stray temporary file is left behind.
 */
#include "platform/vsdx/package.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>

#include "platform/error.h"
#include "platform/text/path.h"
#include "platform/vsdx/atomic_file.h"
#include "platform/vsdx/schema.h"
#include "zip_fixture.h"
#include "samples.h"
#include "temp_folder.h"
#ifndef _WIN32
#include "file_size_limit.h"
#endif

namespace fs = std::filesystem;
using tw::vsdx::Package;
using namespace tw::vsdx::testing;
using ::testing::HasSubstr;

namespace {

using tw::test::kSamples;

namespace ctype = tw::vsdx::ctype;
namespace relType = tw::vsdx::rel;

// The minimal container's content types: rels and xml by extension, plus an override that gives
// the document part the drawing type. Pages fall back to application/xml.
const std::string kTypes =
    std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
    R"(<Types xmlns=")" + tw::vsdx::ns::kContentTypes + R"(">)" +
    R"(<Default Extension="rels" ContentType=")" + ctype::kRelationships + R"("/>)" +
    R"(<Default Extension="xml" ContentType="application/xml"/>)" +
    R"(<Override PartName="/visio/document.xml" ContentType=")" + ctype::kDrawing + R"("/>)" +
    R"(</Types>)";

// A Visio relationship type of no meaning: the container resolves every Visio type alike.
const std::string kSomeVisioRel = std::string(relType::kVisioPrefix) + "t";

// Wraps relationship elements in a Relationships root that carries the relationships namespace.
std::string rels(const std::string& body) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns=")") +
         tw::vsdx::ns::kRelationships + R"(">)" + body + "</Relationships>";
}
// Every relationship built here uses the same Visio type. extra is inserted inside the element,
// for example a TargetMode attribute, so it must start with a space.
std::string rel(const std::string& id, const std::string& target, const std::string& extra = "") {
  return R"(<Relationship Id=")" + id + R"(" Type=")" + kSomeVisioRel + R"(" Target=")" + target +
         "\"" + extra + "/>";
}

// The smallest container: a document with one page reached through relationships.
Entries minimal() {
  // Entries are written to the zip in this order, and tests index into it: minimal()[1] is the
  // root relationships and minimal()[5] is the page index's relationships.
  return {{"[Content_Types].xml", kTypes},
          {"_rels/.rels", rels(rel("rId1", "visio/document.xml"))},
          {"visio/document.xml", "<VisioDocument/>"},
          {"visio/_rels/document.xml.rels", rels(rel("rId1", "pages/pages.xml"))},
          {"visio/pages/pages.xml", "<Pages/>"},
          {"visio/pages/_rels/pages.xml.rels", rels(rel("rId1", "page1.xml"))},
          {"visio/pages/page1.xml", "<PageContents/>"}};
}

// Replaces the bytes of the first entry with that name, keeping its position, or else appends a
// new entry at the end. The argument is a copy, so minimal() stays reusable.
Entries with(Entries e, const std::string& name, const std::string& bytes) {
  for (auto& [n, b] : e)
    if (n == name) {
      b = bytes;
      return e;
    }
  e.emplace_back(name, bytes);
  return e;
}

// Removes every entry with exactly that name; names that differ only in case are kept.
Entries without(Entries e, const std::string& name) {
  std::erase_if(e, [&](const auto& kv) { return kv.first == name; });
  return e;
}

// Any tw::Error must be of kind EFileError and is returned as its message. Other exception types
// propagate and fail the test.
std::string refusal(const std::string& zipBytes, const tw::vsdx::Limits& limits = {}) {
  try {
    Package::fromBytes(zipBytes, "plan.vsdx", limits);
  } catch (const tw::Error& e) {
    EXPECT_EQ(e.kind(), "EFileError");
    return e.what();
  }
  // A fixed string, so tests can assert acceptance with EXPECT_EQ.
  return "(accepted)";
}

// Each test gets its own temporary folder. listing returns the names it holds, which shows whether
// a save left only the expected files.
class VsdxSave : public ::testing::Test {
 protected:
  std::vector<std::string> listing() const { return tmp_.names(); }
  tw::test::TempFolder tmp_{"tw_vsdx"};
  // dir_ is declared after tmp_, so tmp_ is built first and the reference binds to a path that
  // exists.
  const fs::path& dir_ = tmp_.path();
};

}  // namespace

TEST(VsdxSamples, EveryGoodSampleLoadsAndSavesUnchanged) {
  int loaded = 0;
  for (const auto& entry : fs::directory_iterator(kSamples)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    // Only drawings and stencils are tried; other files in the folder are ignored.
    if (ext != ".vsdx" && ext != ".vssx") continue;
    SCOPED_TRACE(name);
    // These two damaged samples are checked by the refusal test instead.
    if (name == "lv__recursion-cycle.vsdx" || name == "lv__tab-short-prefix.vsdx") continue;
    const Package pkg = Package::load(entry.path().string());
    ASSERT_FALSE(pkg.partNames().empty());
    ASSERT_TRUE(pkg.target("/", relType::kDocument).has_value());
    // A freshly loaded package reports no change, so toBytes below writes back what was read.
    EXPECT_FALSE(pkg.changed());
    // Every entry (parts, relationships, content types) comes back byte for byte, in order.
    const Entries original = readZip(readFile(entry.path().string()));
    const Entries saved = readZip(pkg.toBytes());
    // Entry names, order and bytes are all compared, index by index.
    ASSERT_EQ(saved.size(), original.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
      EXPECT_EQ(saved[i].first, original[i].first);
      EXPECT_TRUE(saved[i].second == original[i].second) << saved[i].first;
    }
    ++loaded;
  }
  // The count fixes how many good samples exist, so a sample removed from the folder or missed by
  // the extension filter fails here.
  EXPECT_EQ(loaded, 13);
}

// Both damaged samples fail on their content types, and the message names both the full path and
// the [Content_Types].xml entry.
TEST(VsdxSamples, DamagedSamplesAreRefusedNamingFileAndProblem) {
  for (const char* name : {"lv__recursion-cycle.vsdx", "lv__tab-short-prefix.vsdx"}) {
    SCOPED_TRACE(name);
    const std::string path = kSamples + "/" + name;
    try {
      Package::load(path);
      // Reached only if load returns instead of throwing.
      ADD_FAILURE() << "accepted";
    } catch (const tw::Error& e) {
      EXPECT_EQ(e.kind(), "EFileError");
      EXPECT_THAT(e.what(), HasSubstr(path));
      EXPECT_THAT(e.what(), HasSubstr("[Content_Types].xml"));
    }
  }
}

// Targets come back as absolute part names starting with "/", resolved against the folder of the
// source part.
TEST(VsdxSamples, RelationshipsResolveToPartsOfTheSample) {
  const Package pkg = Package::load(kSamples + "/poi__60973.vsdx");
  const auto doc = pkg.target("/", relType::kDocument);
  ASSERT_EQ(doc, "/visio/document.xml");
  EXPECT_EQ(pkg.part(*doc).contentType, ctype::kDrawing);
  const auto masters = pkg.target(*doc, relType::kMasters);
  ASSERT_EQ(masters, "/visio/masters/masters.xml");
  // Every master the masters index lists must exist in the package and carry the master content
  // type.
  for (const auto& r : pkg.relationships(*masters)) {
    EXPECT_TRUE(pkg.has(r.target)) << r.target;
    EXPECT_EQ(pkg.part(r.target).contentType, ctype::kMaster);
  }
}

TEST(VsdxRefusals, DamagedOrForeignContainers) {
  Entries bad = minimal();
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // A valid zip, cut in half below to make a truncated one.
  const std::string good = makeZip(minimal());
  // Each case gives bytes and a text that must appear in the message together with the quoted file
  // name. The duplicate case adds "VISIO/document.xml" beside "visio/document.xml", so names that
  // differ only in case are refused as the same entry. The ancestor case points page1 back at the
  // document on its own path: root, document, pages, page1.
  const std::vector<Case> cases = {
      {"empty file", "", "not a zip"},
      {"text", "hello, world", "not a zip"},
      {"old binary drawing",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
       "old binary format"},
      {"truncated zip", good.substr(0, good.size() / 2), "zip"},
      {"no content types", makeZip(without(minimal(), "[Content_Types].xml")),
       "[Content_Types].xml"},
      {"content types malformed",
       makeZip(with(minimal(), "[Content_Types].xml", "<Types><Default")),
       "malformed XML in part [Content_Types].xml"},
      {"relationships malformed",
       makeZip(with(minimal(), "visio/_rels/document.xml.rels", "<Relationships><x></y>")),
       "malformed XML in part /visio/_rels/document.xml.rels"},
      {"missing target", makeZip(without(minimal(), "visio/pages/page1.xml")),
       "missing part /visio/pages/page1.xml"},
      {"target above the root",
       makeZip(with(minimal(), "_rels/.rels", rels(rel("rId1", "../../x.xml")))),
       "outside the container"},
      {"relationship to itself",
       makeZip(with(minimal(), "visio/pages/_rels/pages.xml.rels", rels(rel("rId1", "pages.xml")))),
       "loops back"},
      {"relationship back to an ancestor",
       makeZip(with(minimal(), "visio/pages/_rels/page1.xml.rels",
                    rels(rel("rId1", "../document.xml")))),
       "loops back to /visio/document.xml"},
      {"relationship without target",
       makeZip(with(minimal(), "_rels/.rels", rels(R"(<Relationship Id="rId1" Type="t"/>)"))),
       "no Id or no Target"},
      {"duplicate entry", makeZip(with(minimal(), "VISIO/document.xml", "<x/>")), "appears twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every refusal message must name the file in quotes, not only describe the problem.
    const std::string msg = refusal(c.bytes);
    EXPECT_THAT(msg, HasSubstr("\"plan.vsdx\"")) << msg;
    EXPECT_THAT(msg, HasSubstr(c.message)) << msg;
  }
}

TEST(VsdxRefusals, CorruptedCompressedDataIsRefused) {
  Entries e = minimal();
  // 50000 repeated bytes compress to very little, so the unique tail lies inside a short run of
  // compressed data that the flips below damage.
  e.emplace_back("visio/big.xml", std::string(50000, 'a') + "unique tail 12345");
  std::string zip = makeZip(e);
  const auto at = zip.find("visio/big.xml");  // local header; the data follows it
  ASSERT_NE(at, std::string::npos);
  // Offsets 20 to 39 from the start of the name lie past its 13 characters, so the flips hit what
  // follows the name. The error must name the damaged part.
  for (std::size_t i = at + 20; i < at + 40; ++i) zip[i] = static_cast<char>(zip[i] ^ 0x5A);
  EXPECT_THAT(refusal(zip), HasSubstr("big.xml"));

  // A central directory that claims far more data than there is.
  std::string lying = makeZip(e);
  // Only the first central-directory record is altered; the eight bytes from offset 20 are
  // overwritten.
  const auto central = lying.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  for (std::size_t i = central + 20; i < central + 28; ++i) lying[i] = '\x7f';  // sizes
  // Only the quoted file name is required here, whichever check rejects the archive.
  EXPECT_THAT(refusal(lying), HasSubstr("\"plan.vsdx\""));
}

TEST(VsdxRefusals, AbsurdSizesRatiosAndCounts) {
  tw::vsdx::Limits small;
  // With these limits: a 5000-byte part is over 4096. 3000 zero bytes are under 4096 but past the
  // 1024-byte floor where the ratio applies, and they compress far beyond 50 to 1. The 7 minimal
  // entries plus 10 more make 17, over the limit of 10.
  small.maxPartBytes = 4096;
  small.maxTotalBytes = 1 << 20;
  small.ratioFloorBytes = 1024;
  small.maxRatio = 50;
  small.maxEntries = 10;
  EXPECT_THAT(refusal(makeZip(with(minimal(), "visio/a.bin", std::string(5000, 'x'))), small),
              HasSubstr("absurdly large"));
  // 3000 zeros deflate to a few bytes: far beyond a ratio of 50.
  EXPECT_THAT(refusal(makeZip(with(minimal(), "visio/a.bin", std::string(3000, '\0'))), small),
              HasSubstr("compression ratio"));
  Entries many = minimal();
  for (int i = 0; i < 10; ++i) many.emplace_back("x/" + std::to_string(i), "x");
  EXPECT_THAT(refusal(makeZip(many), small), HasSubstr("too many entries"));
  // The default limits keep a real drawing's parts.
  EXPECT_EQ(refusal(makeZip(with(minimal(), "visio/a.bin", std::string(3000, '\0')))),
            "(accepted)");
}

TEST(VsdxRefusals, LongRelationshipChainsAreFollowedAndTheirLoopsFound) {
  // Thousands of parts, each reached from the one before.
  Entries e = minimal();
  const int n = 5000;
  // page1 gets a relationship to /c/0.xml, written as an absolute target.
  e = with(e, "visio/pages/_rels/page1.xml.rels", rels(rel("rId1", "/c/0.xml")));
  // Each c/i.xml links to c/(i+1).xml by a relative target. With n = 5000, the chain runs root,
  // document, pages, page1, c/0 and on to c/4999.
  for (int i = 0; i < n; ++i) {
    e.emplace_back("c/" + std::to_string(i) + ".xml", "<x/>");
    if (i + 1 < n)
      e.emplace_back("c/_rels/" + std::to_string(i) + ".xml.rels",
                     rels(rel("rId1", std::to_string(i + 1) + ".xml")));
  }
  // The whole chain must be followed and accepted.
  EXPECT_EQ(refusal(makeZip(e)), "(accepted)");
  // From /c/, "../visio/pages/page1.xml" resolves to page1, an ancestor on c/4999's own path, and
  // the loop must be found 5000 steps down.
  e.emplace_back("c/_rels/" + std::to_string(n - 1) + ".xml.rels",
                 rels(rel("rId1", "../visio/pages/page1.xml")));
  EXPECT_THAT(refusal(makeZip(e)), HasSubstr("loops back to /visio/pages/page1.xml"));
}

TEST(VsdxRefusals, LoadNamesAMissingFile) {
  try {
    Package::load("/nonexistent/plan.vsdx");
    FAIL();
  } catch (const tw::Error& e) {
    // The message must include the path exactly as given.
    EXPECT_THAT(e.what(), HasSubstr("/nonexistent/plan.vsdx"));
    EXPECT_THAT(e.what(), HasSubstr("does not exist"));
  }
}

TEST(VsdxTargets, ResolveAndRelativeAreInverse) {
  struct Case {
    const char* source;
    const char* written;
    const char* absolute;
  };
  // Each case is checked both ways. For example, from /visio/pages/page1.xml,
  // "../masters/master1.xml" goes up from /visio/pages/ to /visio/ and gives
  // /visio/masters/master1.xml; relativeTarget must then give the written form back.
  const Case cases[] = {
      {"/", "visio/document.xml", "/visio/document.xml"},
      {"/visio/document.xml", "pages/pages.xml", "/visio/pages/pages.xml"},
      {"/visio/pages/page1.xml", "../masters/master1.xml", "/visio/masters/master1.xml"},
      {"/visio/pages/page1.xml", "page2.xml", "/visio/pages/page2.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(tw::vsdx::resolveTarget(c.source, c.written), c.absolute);
    EXPECT_EQ(tw::vsdx::relativeTarget(c.source, c.absolute), c.written);
  }
  // Forms only a reader meets.
  EXPECT_EQ(tw::vsdx::resolveTarget("/visio/pages/page1.xml", "/visio/media/a.png"),
            "/visio/media/a.png");
  // The leading "./" is dropped and "%20" is decoded to a space.
  EXPECT_EQ(tw::vsdx::resolveTarget("/visio/pages/page1.xml", "./../media/image%201.png"),
            "/visio/media/image 1.png");
  // Going above the root folder throws std::invalid_argument, not tw::Error.
  EXPECT_THROW(tw::vsdx::resolveTarget("/a.xml", "../b.xml"), std::invalid_argument);
  // A relationships part sits in a _rels folder beside its source and is named after it with
  // ".rels" added; the root's is /_rels/.rels.
  EXPECT_EQ(tw::vsdx::relsPartName("/visio/pages/page1.xml"), "/visio/pages/_rels/page1.xml.rels");
  EXPECT_EQ(tw::vsdx::relsPartName("/"), "/_rels/.rels");
}

TEST(VsdxTargets, ADanglingPropertiesRelationshipIsKept) {
  // Some writers list document properties they never wrote; only the drawing's
  // own relationships must lead somewhere.
  const std::string dangling = std::string(R"(<Relationship Id="rId9" Type=")") +
                               relType::kCoreProperties + R"(" Target="docProps/core.xml"/>)";
  const Entries e =
      with(minimal(), "_rels/.rels", rels(rel("rId1", "visio/document.xml") + dangling));
  const Package pkg = Package::fromBytes(makeZip(e), "plan.vsdx");
  // Both root relationships are kept, including the one whose target part is absent.
  EXPECT_EQ(pkg.relationships("/").size(), 2u);
  EXPECT_FALSE(pkg.has("/docProps/core.xml"));
  // Entry 1 is _rels/.rels, and it is written back unchanged.
  EXPECT_EQ(readZip(pkg.toBytes())[1].second, e[1].second);
}

TEST(VsdxTargets, ExternalTargetsAreKeptAsWritten) {
  const Entries e =
      with(minimal(), "visio/pages/_rels/page1.xml.rels",
           rels(rel("rId1", "http://example.com/a?b=1", R"( TargetMode="External")")));
  const Package pkg = Package::fromBytes(makeZip(e), "plan.vsdx");
  const auto& r = pkg.relationships("/visio/pages/page1.xml");
  ASSERT_EQ(r.size(), 1u);
  // External targets are not resolved against the source, so the URL keeps its scheme and query.
  EXPECT_TRUE(r[0].external);
  EXPECT_EQ(r[0].target, "http://example.com/a?b=1");
}

TEST(VsdxEdit, ChangedAndAddedPartsCarryTheirTypesAndRelationships) {
  Package pkg = Package::fromBytes(makeZip(minimal()), "plan.vsdx");
  // These are the same bytes, and the same type page1 already has through the xml default, so no
  // change is recorded.
  pkg.setPart("/visio/pages/page1.xml", "application/xml",
              "<PageContents/>");  // same bytes: no change
  EXPECT_FALSE(pkg.changed());
  // This time page1 gets new bytes and a content type of its own.
  pkg.setPart("/visio/pages/page1.xml", ctype::kPage, "<PageContents><Shapes/></PageContents>");
  pkg.setPart("/visio/masters/master1.xml", ctype::kMaster, "<MasterContents/>");
  pkg.setPart("/visio/masters/masters.xml", ctype::kMasters, "<Masters/>");
  // document.xml already has rId1, to the page index, so the next ID given is rId2.
  EXPECT_EQ(pkg.addRelationship("/visio/document.xml", "http://example/masters",
                                "/visio/masters/masters.xml"),
            "rId2");
  // The returned ID is kept so the test can check that targetById finds the same relationship
  // after a reload.
  const std::string id = pkg.addRelationship("/visio/pages/page1.xml", "http://example/master",
                                             "/visio/masters/master1.xml");
  EXPECT_TRUE(pkg.changed());

  const std::string bytes = pkg.toBytes();
  const Package back = Package::fromBytes(bytes, "saved.vsdx");
  EXPECT_EQ(back.part("/visio/pages/page1.xml").bytes, "<PageContents><Shapes/></PageContents>");
  EXPECT_EQ(back.part("/visio/pages/page1.xml").contentType, ctype::kPage);
  EXPECT_EQ(back.part("/visio/masters/master1.xml").contentType, ctype::kMaster);
  EXPECT_EQ(back.targetById("/visio/pages/page1.xml", id), "/visio/masters/master1.xml");
  EXPECT_EQ(back.target("/visio/document.xml", "http://example/masters"),
            "/visio/masters/masters.xml");
  // The document's original relationship, of the shared Visio type, still resolves to the page
  // index.
  EXPECT_EQ(back.target("/visio/document.xml", kSomeVisioRel), "/visio/pages/pages.xml");

  // Untouched entries stay byte for byte; the new relationship is written relative to its source.
  std::map<std::string, std::string> saved;
  for (auto& [n, b] : readZip(bytes)) saved[n] = b;
  // minimal()[1] is the root relationships and minimal()[5] the page index's relationships;
  // neither was touched.
  EXPECT_EQ(saved["_rels/.rels"], minimal()[1].second);
  EXPECT_EQ(saved["visio/pages/_rels/pages.xml.rels"], minimal()[5].second);
  // From the folder /visio/pages/, the target /visio/masters/master1.xml is written as
  // "../masters/master1.xml".
  EXPECT_THAT(saved["visio/pages/_rels/page1.xml.rels"],
              HasSubstr(R"(Target="../masters/master1.xml")"));
  // The document's relationships part is rewritten for the added relationship, and its existing
  // target stays relative.
  EXPECT_THAT(saved["visio/_rels/document.xml.rels"], HasSubstr(R"(Target="pages/pages.xml")"));
}

TEST(VsdxEdit, AnEmptyPackageBecomesAValidContainer) {
  Package pkg;
  pkg.setPart("/visio/document.xml", ctype::kDrawing, "<VisioDocument/>");
  // The source "/" stores this relationship in /_rels/.rels.
  pkg.addRelationship("/", relType::kDocument, "/visio/document.xml");
  const Entries e = readZip(pkg.toBytes());
  ASSERT_FALSE(e.empty());
  // The content types entry is written first in a new container.
  EXPECT_EQ(e[0].first, "[Content_Types].xml");
  const Package back = Package::fromBytes(pkg.toBytes(), "new.vsdx");
  EXPECT_EQ(back.part("/visio/document.xml").contentType, ctype::kDrawing);
}

TEST(VsdxEdit, PartNamesThatAreNotPartsAreRejected) {
  Package pkg;
  // All five are rejected: empty, no leading slash, a folder path, the content types entry, and a
  // relationships part.
  for (const char* bad :
       {"", "visio/x.xml", "/visio/", "/[Content_Types].xml", "/visio/_rels/document.xml.rels"})
    EXPECT_THROW(pkg.setPart(bad, "application/xml", "x"), tw::Error) << bad;
}

#ifndef _WIN32
TEST_F(VsdxSave, SaveReplacesTheFileAndKeepsItsPermissions) {
  const std::string path = (dir_ / "plan.vsdx").string();
  // The old file is given mode 0640 to check that the replacement takes the same mode.
  writeFile(path, "old");
  ::chmod(path.c_str(), 0640);
  Package pkg = Package::fromBytes(makeZip(minimal()), "plan.vsdx");
  pkg.setPart("/visio/pages/page1.xml", "application/xml",
              "<PageContents><Shapes/></PageContents>");
  pkg.save(path);
  EXPECT_EQ(Package::load(path).part("/visio/pages/page1.xml").bytes,
            "<PageContents><Shapes/></PageContents>");
  struct stat st {};
  ::stat(path.c_str(), &st);
  // Only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Only the drawing is left in the folder, with no temporary beside it.
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
}
#endif

TEST_F(VsdxSave, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  const std::string path = (dir_ / "plan.vsdx").string();
  const std::string original = makeZip(minimal());
  writeFile(path, original);
  Package pkg = Package::load(path);
  pkg.setPart("/visio/pages/page1.xml", "application/xml",
              "<PageContents><Shapes/></PageContents>");
  const std::string bytes = pkg.toBytes();

  // Failure after the new file is complete, just before it would replace the old one.
  std::string seenTemp;
  // The hook receives the temporary path once the new file is complete. Throwing from it must stop
  // the replacement and remove the temporary.
  EXPECT_THROW(tw::vsdx::writeFileAtomically(path, bytes,
                                             [&](const std::string& tmp) {
                                               seenTemp = tmp;
                                               EXPECT_EQ(readFile(tmp), bytes);
                                               throw tw::Error("EFileError", "disk pulled out");
                                             }),
               tw::Error);
  // The temporary is created in the same folder as the target.
  EXPECT_EQ(fs::path(seenTemp).parent_path(), dir_);
  EXPECT_EQ(readFile(path), original);
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});

#ifdef _WIN32
  // A read-only drawing is not replaced.
  const std::wstring wide = fs::path(path).wstring();
  // A read-only attribute on the target must make the save fail with the path and "not saved" in
  // the message.
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    pkg.save(path);
    ADD_FAILURE() << "the save succeeded";
  } catch (const tw::Error& e) {
    EXPECT_THAT(e.what(), HasSubstr(path));
    EXPECT_THAT(e.what(), HasSubstr("not saved"));
  }
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  // Failure part-way through writing: the file size limit cuts the write short.
  try {
    // The limit applies only inside this try block, so the saves after it are not cut short.
    const tw::test::FileSizeLimit diskFull(100);
    pkg.save(path);
    ADD_FAILURE() << "the save succeeded";
  } catch (const tw::Error& e) {
    EXPECT_THAT(e.what(), HasSubstr(path));
    EXPECT_THAT(e.what(), HasSubstr("not saved"));
  }
  EXPECT_EQ(readFile(path), original);
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});

  // No way to make a file in the folder at all.
  if (::geteuid() != 0) {
    // Without write permission on the folder, no temporary can be created there. The permission is
    // restored afterwards so the old file can still be checked and the folder removed.
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_THROW(pkg.save(path), tw::Error);
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(readFile(path), original);
  }
#endif
  EXPECT_EQ(readFile(path), original);
  EXPECT_EQ(listing(), std::vector<std::string>{"plan.vsdx"});
  // A missing parent folder is not created; the save throws instead.
  EXPECT_THROW(pkg.save((dir_ / "missing" / "plan.vsdx").string()), tw::Error);
}

#ifndef _WIN32
TEST_F(VsdxSave, SaveThroughASymbolicLinkKeepsTheLink) {
  const std::string real = (dir_ / "real.vsdx").string();
  const std::string link = (dir_ / "link.vsdx").string();
  writeFile(real, "old");
  fs::create_symlink(real, link);
  // Saving to the link must replace the file it points to and leave the link in place.
  Package::fromBytes(makeZip(minimal()), "plan.vsdx").save(link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NO_THROW(Package::load(real));
}
#endif

// File names are UTF-8 text everywhere, the Windows code page notwithstanding.
TEST_F(VsdxSave, ANameOutsideAsciiIsSavedAndLoadedUnderThatName) {
  const std::string name = "План работ ё \xF0\x9F\x93\x85.vsdx";
  const std::string path = tw::utf8FromPath(dir_) + "/" + name;
  Package pkg = Package::fromBytes(makeZip(minimal()), name);
  // Both saves go through the same non-ASCII path: the first creates the file and the second
  // replaces it.
  pkg.save(path);  // new
  pkg.save(path);  // replaced
  // The folder must hold exactly that name, byte for byte, and no temporary.
  EXPECT_EQ(listing(), std::vector<std::string>{name});
  EXPECT_EQ(Package::load(path).part("/visio/pages/page1.xml").bytes, "<PageContents/>");
}
