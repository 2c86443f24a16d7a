/*
 * Reads a .vsdx zip container into memory, checks it, and rebuilds it after changes. Loading runs
 * readEntries, readContentTypes, readRelationships and refuseRelationshipLoops in that order.
 * Entries are size-checked and split into parts, the content-type list and raw relationship files;
 * these are then parsed, with targets turned into absolute part names. Callers look up parts and
 * relationships, replace parts with setPart and add relationships, both of which mark what
 * changed. toBytes writes entries in their original order, reusing the loaded bytes of anything
 * unchanged, and save hands the result to writeFileAtomically.
 */
#include "package.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/error.h"
#include "platform/text/path.h"
#include "platform/vsdx/atomic_file.h"
#include "schema.h"

namespace tw::vsdx {

namespace {

// serialize writes this line itself, since pugixml is told to leave the declaration out, so every
// rewritten XML part starts the same way.
constexpr const char* kXmlDecl =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Every refusal while loading is an Error of kind kFile that names the file and the problem.
[[noreturn]] void refuse(const std::string& file, const std::string& problem) {
  throw Error(errkind::kFile, "The file \"" + file + "\" cannot be used: " + problem);
}

// Only ASCII letters are folded; other bytes, UTF-8 sequences included, are kept, so names compare
// case-insensitively only in ASCII.
std::string lower(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return r;
}

// Drops a namespace prefix, so "ct:Types" and "Types" match alike.
std::string_view localName(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Only a dot in the last segment counts: "/a.b/c" has no extension, and "/visio/x.XML" gives
// "xml".
std::string extensionOf(const std::string& partName) {
  const auto slash = partName.rfind('/');
  const auto dot = partName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return lower(partName.substr(dot + 1));
}

std::string percentDecode(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape needs two hex digits after the percent; anything else, such as "%4G" or a trailing
    // "%4", is copied unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      r.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

// The part whose relationships a ".rels" entry holds, or "" for other entries.
std::string relsSource(const std::string& partName) {
  // Traced: "/visio/_rels/document.xml.rels" gives "/visio/document.xml", and "/_rels/.rels" gives
  // "/". The size check wants a character before "_rels/", which the leading slash supplies.
  const auto slash = partName.rfind('/');
  const std::string folder = partName.substr(0, slash + 1);
  const std::string file = partName.substr(slash + 1);
  const std::string relsDir = "_rels/";
  if (folder.size() < relsDir.size() + 1 ||
      folder.compare(folder.size() - relsDir.size(), relsDir.size(), relsDir) != 0)
    return {};
  if (file.size() < 5 || lower(file.substr(file.size() - 5)) != ".rels") return {};
  const std::string owner = file.substr(0, file.size() - 5);
  const std::string ownerFolder = folder.substr(0, folder.size() - relsDir.size());
  // A bare ".rels" belongs to the package root only in the top folder; elsewhere it is treated as
  // an ordinary part.
  if (owner.empty()) return ownerFolder == "/" ? "/" : std::string();
  return ownerFolder + owner;
}

// The encoding is detected from the bytes; a parse error reports pugixml's description and the
// byte offset.
pugi::xml_document parseXml(const std::string& bytes, const std::string& file,
                            const std::string& part) {
  pugi::xml_document doc;
  const pugi::xml_parse_result res =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!res)
    refuse(file, "malformed XML in part " + part + " (" + res.description() + " at byte " +
                     std::to_string(res.offset) + ").");
  return doc;
}

std::string serialize(const pugi::xml_document& doc) {
  std::ostringstream out;
  out << kXmlDecl;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// Deleters for unique_ptr; zip_discard closes an archive without writing anything back.
struct ZipCloser {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
struct FileCloser {
  void operator()(zip_file_t* f) const {
    if (f) zip_fclose(f);
  }
};

std::string zipErrorText(zip_error_t* err) {
  const char* s = zip_error_strerror(err);
  return s ? s : "unknown zip error";
}

}  // namespace

// The inverse of relsSource: "/visio/document.xml" gives "/visio/_rels/document.xml.rels", and the
// root ("/" or "") gives "/_rels/.rels".
std::string relsPartName(const std::string& sourcePart) {
  if (sourcePart == "/" || sourcePart.empty()) return "/_rels/.rels";
  const auto slash = sourcePart.rfind('/');
  return sourcePart.substr(0, slash + 1) + "_rels/" + sourcePart.substr(slash + 1) + ".rels";
}

// Turns a relationship target into an absolute part name. Percent escapes are decoded first. A
// relative target is joined to the source's folder, so source "/visio/document.xml" with
// "../docProps/app.xml" gives "/docProps/app.xml", and source "/" joins to the root.
std::string resolveTarget(const std::string& sourcePart, std::string_view target) {
  const std::string decoded = percentDecode(target);
  std::string base;
  if (!decoded.empty() && decoded[0] == '/') {
    base = decoded;
  } else {
    const auto slash = sourcePart.rfind('/');
    base =
        (slash == std::string::npos ? std::string("/") : sourcePart.substr(0, slash + 1)) + decoded;
  }
  // Drop a fragment or query: relationship targets name parts.
  if (const auto cut = base.find_first_of("#?"); cut != std::string::npos) base.resize(cut);
  std::vector<std::string> segs;
  std::size_t i = 0;
  // Empty and "." segments vanish, so doubled slashes collapse; ".." removes the previous segment.
  while (i <= base.size()) {
    const auto next = base.find('/', i);
    const std::string seg =
        base.substr(i, next == std::string::npos ? std::string::npos : next - i);
    if (seg == "..") {
      // readRelationships catches this invalid_argument and refuses the container.
      if (segs.empty()) throw std::invalid_argument("target climbs above the package root");
      segs.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segs.push_back(seg);
    }
    if (next == std::string::npos) break;
    i = next + 1;
  }
  std::string r;
  for (const auto& s : segs) r += "/" + s;
  return r.empty() ? "/" : r;
}

// Builds the target as seen from the source's folder, the form written to .rels files. The
// target's last segment is never counted as shared. So source "/visio/pages/pages.xml" and target
// "/visio/media/a.png" give from [visio, pages] and to [visio, media, a.png], one shared segment,
// and "../media/a.png". From the root it is "docProps/app.xml". Nothing is percent-encoded.
std::string relativeTarget(const std::string& sourcePart, const std::string& target) {
  const auto slash = sourcePart.rfind('/');
  const std::string folder =
      (sourcePart == "/" || slash == std::string::npos) ? "/" : sourcePart.substr(0, slash + 1);
  auto split = [](const std::string& p) {
    std::vector<std::string> v;
    std::stringstream ss(p);
    std::string seg;
    while (std::getline(ss, seg, '/'))
      if (!seg.empty()) v.push_back(seg);
    return v;
  };
  const auto from = split(folder);
  const auto to = split(target);
  std::size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  std::string r;
  for (std::size_t k = common; k < from.size(); ++k) r += "../";
  for (std::size_t k = common; k < to.size(); ++k) r += (k > common ? "/" : "") + to[k];
  return r;
}

// These defaults serve a new, empty package when contentTypesXml builds its list from nothing;
// fromBytes clears them so only the file's own defaults apply.
Package::Package() {
  defaults_["rels"] = ctype::kRelationships;
  defaults_["xml"] = "application/xml";
}

Package Package::load(const std::string& path, const Limits& limits) {
  std::error_code ec;
  const std::filesystem::path file = pathFromUtf8(path);
  // is_regular_file follows symbolic links, so a link to a drawing is accepted.
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (!std::filesystem::exists(file, ec)) refuse(path, "it does not exist.");
    refuse(path, "it is not a regular file.");
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) refuse(path, "it cannot be read (" + ec.message() + ").");
  // A container can never be larger than the parts it may hold.
  if (size > limits.maxTotalBytes) refuse(path, "it is too large to be a drawing.");
  std::ifstream in(file, std::ios::binary);
  if (!in) refuse(path, std::string("it cannot be opened (") + std::strerror(errno) + ").");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrinks while being read is refused rather than parsed with trailing zeros.
  if (static_cast<std::uint64_t>(in.gcount()) != size)
    refuse(path, "it could not be read to its end.");
  return fromBytes(bytes, path, limits);
}

namespace {

// An old binary drawing, or no zip at all, is told apart before the zip reader sees it.
void refuseForeignBytes(const std::string& zipBytes, const std::string& file) {
  // A container starting with these four bytes is refused with the advice to save it as .vsdx.
  // Anything shorter than four bytes or not starting with "PK" is refused as not a zip.
  if (zipBytes.size() >= 4 && static_cast<unsigned char>(zipBytes[0]) == 0xD0 &&
      static_cast<unsigned char>(zipBytes[1]) == 0xCF &&
      static_cast<unsigned char>(zipBytes[2]) == 0x11 &&
      static_cast<unsigned char>(zipBytes[3]) == 0xE0)
    refuse(file,
           "it is a drawing in the old binary format (.vsd); save it as a .vsdx drawing first.");
  if (zipBytes.size() < 4 || zipBytes.compare(0, 2, "PK") != 0)
    refuse(file, "it is not a .vsdx drawing (not a zip container).");
}

std::unique_ptr<zip_t, ZipCloser> openZip(const std::string& zipBytes, const std::string& file) {
  zip_error_t err;
  zip_error_init(&err);
  // The buffer is referenced, not copied, and freep 0 keeps libzip from freeing it, so zipBytes
  // must outlive the archive; fromBytes holds both until it returns.
  zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &err);
  if (!src) refuse(file, "it cannot be read (" + zipErrorText(&err) + ").");
  std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(src, ZIP_RDONLY, &err));
  if (!za) {
    // After a failed open, the source still belongs to the caller, so it is freed here; on success
    // the archive owns it.
    zip_source_free(src);
    const std::string why = zipErrorText(&err);
    zip_error_fini(&err);
    refuse(file, "it is not a readable zip container (" + why + ").");
  }
  zip_error_fini(&err);
  return za;
}

}  // namespace

Package Package::fromBytes(const std::string& zipBytes, const std::string& file,
                           const Limits& limits) {
  refuseForeignBytes(zipBytes, file);
  const std::unique_ptr<zip_t, ZipCloser> za = openZip(zipBytes, file);
  Package pkg;
  pkg.defaults_.clear();
  std::map<std::string, RawRels> rels;
  // The steps run in this order because each uses what the earlier ones filled: content types
  // apply to parts_, relationships resolve against parts_, and the loop check walks rels_.
  pkg.readEntries(za.get(), zipBytes.size(), file, limits, rels);
  pkg.readContentTypes(file);
  pkg.readRelationships(file, rels);
  pkg.refuseRelationshipLoops(file);
  return pkg;
}

void Package::readEntries(zip_t* za, std::size_t containerBytes, const std::string& file,
                          const Limits& limits, std::map<std::string, RawRels>& rels) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  // A negative count is libzip's error value and is refused too.
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries)
    refuse(file, "it holds too many entries (" + std::to_string(count) + ").");

  std::set<std::string> seen;
  std::uint64_t total = 0;
  bool haveTypes = false;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      refuse(file, "entry " + std::to_string(i) + " of the zip container cannot be read.");
    const std::string zipName = st.name;
    if (zipName.empty() || zipName.back() == '/') continue;  // folders are not parts
    // Zip names normally carry no leading slash; part names always have one.
    const std::string partName = zipName[0] == '/' ? zipName : "/" + zipName;
    // Names are compared in lower case, so "Visio/a.xml" next to "visio/A.xml" is refused.
    if (!seen.insert(lower(partName)).second)
      refuse(file, "the entry " + zipName + " appears twice.");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      refuse(file, "the entry " + zipName + " is encrypted.");
    // Sizes libzip did not report count as 0, which makes readEntry return no bytes.
    const std::uint64_t usize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    const std::uint64_t csize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    // A compressed size larger than the whole container cannot be genuine.
    if (csize > containerBytes)
      refuse(file, "the entry " + zipName + " claims more data than the container holds.");
    if (usize > limits.maxPartBytes)
      refuse(file,
             "the entry " + zipName + " is absurdly large (" + std::to_string(usize) + " bytes).");
    // The ratio only matters above ratioFloorBytes. It uses integer division, so 10 MiB from 10
    // KiB is a ratio of 1024, and a size above the floor stored in 0 compressed bytes is refused
    // outright.
    if (usize > limits.ratioFloorBytes && (csize == 0 || usize / csize > limits.maxRatio))
      refuse(file, "the entry " + zipName + " has an absurd compression ratio.");
    total += usize;
    // The running total stops many moderate entries from adding up past maxTotalBytes.
    if (total > limits.maxTotalBytes) refuse(file, "its entries together are absurdly large.");

    std::string bytes = readEntry(za, idx, usize, zipName, file);
    Entry e;
    e.zipName = zipName;
    e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
    // order_ lists every file entry, the content types and .rels files included, so toBytes can
    // write them back in the same order with their times.
    order_.push_back(e);

    // The content-type list and .rels entries are kept aside and never become parts.
    if (lower(partName) == "/[content_types].xml") {
      haveTypes = true;
      contentTypesName_ = zipName;
      contentTypesBytes_ = std::move(bytes);
      continue;
    }
    const std::string source = relsSource(partName);
    if (!source.empty()) {
      rels[source] = RawRels{partName, std::move(bytes)};
      continue;
    }
    Part p;
    p.name = partName;
    p.bytes = std::move(bytes);
    parts_.emplace(partName, std::move(p));
  }
  if (!haveTypes)
    refuse(file, "it has no [Content_Types].xml, so it is not a valid drawing container.");
}

std::string Package::readEntry(zip_t* za, std::uint64_t idx, std::uint64_t usize,
                               const std::string& zipName, const std::string& file) {
  // Reads exactly the stated size, then a one-byte read must return 0, so an entry holding more
  // than it claims is refused as damaged.
  std::string bytes(static_cast<std::size_t>(usize), '\0');
  if (usize == 0) return bytes;
  std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(za, idx, 0));
  if (!f) refuse(file, "the entry " + zipName + " cannot be read (" + zip_strerror(za) + ").");
  const zip_int64_t got = zip_fread(f.get(), bytes.data(), usize);
  char extra = 0;
  if (got < 0 || static_cast<std::uint64_t>(got) != usize || zip_fread(f.get(), &extra, 1) != 0)
    refuse(file, "the entry " + zipName + " is damaged (" + zip_file_strerror(f.get()) + ").");
  return bytes;
}

void Package::readContentTypes(const std::string& file) {
  const pugi::xml_document doc = parseXml(contentTypesBytes_, file, "[Content_Types].xml");
  const pugi::xml_node types = doc.document_element();
  if (localName(types.name()) != "Types")
    refuse(file, "[Content_Types].xml is not a list of content types.");
  for (const pugi::xml_node n : types.children()) {
    if (n.type() != pugi::node_element) continue;
    const auto ln = localName(n.name());
    if (ln == "Default") {
      // Extensions and override names are stored in lower case, with a leading slash added where
      // missing, so defaultContentType can find them by the lowered part name.
      defaults_[lower(n.attribute("Extension").value())] = n.attribute("ContentType").value();
    } else if (ln == "Override") {
      std::string pn = n.attribute("PartName").value();
      if (pn.empty() || pn[0] != '/') pn = "/" + pn;
      overrides_[lower(pn)] = n.attribute("ContentType").value();
    }
  }
  // This runs after the whole list is read, since an Override may follow the Defaults.
  for (auto& [name, p] : parts_) p.contentType = defaultContentType(name);
}

void Package::readRelationships(const std::string& file, std::map<std::string, RawRels>& rels) {
  // Maps each lowered name to its stored spelling, so a target that differs only in ASCII case
  // resolves to the name used in parts_.
  std::map<std::string, std::string> partsByLower;
  for (const auto& [name, p] : parts_) partsByLower[lower(name)] = name;

  for (auto& [source, raw] : rels) {
    const std::string& relsName = raw.partName;
    const pugi::xml_document doc = parseXml(raw.bytes, file, relsName);
    const pugi::xml_node root = doc.document_element();
    if (localName(root.name()) != "Relationships")
      refuse(file, "the part " + relsName + " is not a list of relationships.");
    std::vector<Relationship> list;
    for (const pugi::xml_node n : root.children()) {
      if (n.type() != pugi::node_element || localName(n.name()) != "Relationship") continue;
      Relationship r;
      r.id = n.attribute("Id").value();
      r.type = n.attribute("Type").value();
      const std::string rawTarget = n.attribute("Target").value();
      // External targets are kept verbatim and never resolved or checked.
      r.external = std::string_view(n.attribute("TargetMode").value()) == "External";
      if (r.id.empty() || rawTarget.empty())
        refuse(file, "a relationship in " + relsName + " has no Id or no Target.");
      if (r.external) {
        r.target = rawTarget;
      } else {
        try {
          r.target = resolveTarget(source, rawTarget);
        } catch (const std::invalid_argument&) {
          refuse(file,
                 "the relationship " + r.id + " in " + relsName + " points outside the container.");
        }
        const auto found = partsByLower.find(lower(r.target));
        if (found != partsByLower.end()) {
          r.target = found->second;
        } else if (r.type.rfind(rel::kVisioPrefix, 0) == 0) {
          refuse(file, "the relationship " + r.id + " in " + relsName + " names the missing part " +
                           r.target + ".");
        }
        // Other writers leave document properties or thumbnails out but keep
        // their relationships; such a dangling one is kept as it was.
      }
      list.push_back(std::move(r));
    }
    // The raw bytes are kept so an unchanged .rels file is written back byte for byte.
    originalRelsBytes_[source] = std::move(raw.bytes);
    rels_[source] = std::move(list);
  }
}

// A relationship that leads back to a part on its own path would send any
// reader that follows relationships round in circles.
void Package::refuseRelationshipLoops(const std::string& file) const {
  // Walked without recursion: a container may chain thousands of parts.
  std::set<std::string> done;
  // Depth-first walk from the root. onPath holds the parts on the current chain, and done holds
  // those fully explored, which are not walked again. A relationship to a part on the chain,
  // including one to its own source, is refused. Targets that are not parts are not entered, and
  // parts that no chain from the root reaches are not checked.
  std::set<std::string> onPath;
  struct Frame {
    std::string part;
    std::size_t next = 0;
  };
  std::vector<Frame> path{{"/", 0}};
  onPath.insert("/");
  static const std::vector<Relationship> none;
  while (!path.empty()) {
    // The reference is taken anew each pass, since push_back below may move the frames.
    Frame& top = path.back();
    const auto it = rels_.find(top.part);
    const auto& list = it == rels_.end() ? none : it->second;
    if (top.next >= list.size()) {
      done.insert(top.part);
      onPath.erase(top.part);
      path.pop_back();
      continue;
    }
    // next advances before descending, so the frame resumes with the following relationship when
    // the walk comes back.
    const Relationship& r = list[top.next++];
    if (r.external) continue;
    if (onPath.count(r.target))
      refuse(file,
             "the relationship " + r.id + " of " + top.part + " loops back to " + r.target + ".");
    if (done.count(r.target) == 0 && parts_.count(r.target)) {
      onPath.insert(r.target);
      path.push_back({r.target, 0});
    }
  }
}

// An Override wins over a Default for the extension; with neither, the type is "".
std::string Package::defaultContentType(const std::string& partName) const {
  if (const auto o = overrides_.find(lower(partName)); o != overrides_.end()) return o->second;
  if (const auto d = defaults_.find(extensionOf(partName)); d != defaults_.end()) return d->second;
  return {};
}

bool Package::has(const std::string& partName) const {
  return parts_.count(partName) != 0;
}

const Part& Package::part(const std::string& partName) const {
  const auto it = parts_.find(partName);
  if (it == parts_.end()) throw Error(errkind::kFile, "The drawing has no part " + partName + ".");
  return it->second;
}

// Part names in the container's original order, then parts that were added, in the map's sorted
// order; listed keeps each name once.
std::vector<std::string> Package::partNames() const {
  std::vector<std::string> names;
  std::set<std::string> listed;
  for (const auto& e : order_) {
    const std::string pn = "/" + e.zipName;
    if (parts_.count(pn) && listed.insert(pn).second) names.push_back(pn);
  }
  for (const auto& [name, p] : parts_)
    if (listed.insert(name).second) names.push_back(name);
  return names;
}

// The empty static gives callers a valid reference when a part has no relationships.
const std::vector<Relationship>& Package::relationships(const std::string& sourcePart) const {
  static const std::vector<Relationship> none;
  const auto it = rels_.find(sourcePart);
  return it == rels_.end() ? none : it->second;
}

// The first relationship of that type, in file order, wins.
std::optional<std::string> Package::target(const std::string& sourcePart,
                                           const std::string& type) const {
  for (const auto& r : relationships(sourcePart))
    if (r.type == type) return r.target;
  return std::nullopt;
}

std::optional<std::string> Package::targetById(const std::string& sourcePart,
                                               const std::string& id) const {
  for (const auto& r : relationships(sourcePart))
    if (r.id == id) return r.target;
  return std::nullopt;
}

void Package::setPart(const std::string& partName, const std::string& contentType,
                      std::string bytes) {
  // Rejects names that are not absolute, that name a folder, or that would be a .rels file or the
  // content-type list, since toBytes writes those itself.
  if (partName.empty() || partName[0] != '/' || partName.back() == '/' ||
      relsSource(partName) != "" || lower(partName) == "/[content_types].xml")
    throw Error(errkind::kFile,
                "\"" + partName + "\" cannot be used as the name of a drawing part.");
  auto it = parts_.find(partName);
  if (it != parts_.end()) {
    // Setting identical bytes and type is a no-op, so changed stays false and the part keeps its
    // original time in toBytes.
    if (it->second.bytes == bytes && it->second.contentType == contentType) return;
    it->second.bytes = std::move(bytes);
    it->second.contentType = contentType;
    it->second.changed = true;
    return;
  }
  Part p;
  p.name = partName;
  p.contentType = contentType;
  p.bytes = std::move(bytes);
  p.changed = true;
  parts_.emplace(partName, std::move(p));
}

// The new Id is one more than the highest numeric suffix of the existing "rId" Ids: rId1, rId4 and
// custom give rId5. stol reads a leading number, so "rId7a" counts as 7, and Ids with no number
// are skipped. The target is stored as given, as an absolute part name, and made relative only
// when written.
std::string Package::addRelationship(const std::string& sourcePart, const std::string& type,
                                     const std::string& targetPart) {
  // operator[] creates the list for a source that had none.
  auto& list = rels_[sourcePart];
  long highest = 0;
  for (const auto& r : list) {
    if (r.id.rfind("rId", 0) == 0) {
      try {
        highest = std::max(highest, std::stol(r.id.substr(3)));
      } catch (const std::exception&) {
      }
    }
  }
  Relationship r;
  r.id = "rId" + std::to_string(highest + 1);
  r.type = type;
  r.target = targetPart;
  list.push_back(r);
  changedRels_.insert(sourcePart);
  return r.id;
}

bool Package::changed() const {
  if (!changedRels_.empty()) return true;
  return std::any_of(parts_.begin(), parts_.end(),
                     [](const auto& kv) { return kv.second.changed; });
}

// An Override is needed only for a changed part whose type differs from what the loaded Defaults
// and Overrides give. With none needed, the loaded bytes are returned untouched. Otherwise the
// loaded list, or for a new package one built from defaults_, gets its matching Override updated
// or a new one appended.
std::string Package::contentTypesXml() const {
  std::vector<const Part*> needs;
  for (const auto& [name, p] : parts_)
    if (p.changed && defaultContentType(name) != p.contentType) needs.push_back(&p);
  if (needs.empty() && !contentTypesBytes_.empty()) return contentTypesBytes_;

  pugi::xml_document doc;
  if (!contentTypesBytes_.empty()) {
    doc.load_buffer(contentTypesBytes_.data(), contentTypesBytes_.size());
  } else {
    pugi::xml_node types = doc.append_child("Types");
    types.append_attribute("xmlns") = ns::kContentTypes;
    for (const auto& [ext, type] : defaults_) {
      pugi::xml_node d = types.append_child("Default");
      d.append_attribute("Extension") = ext.c_str();
      d.append_attribute("ContentType") = type.c_str();
    }
  }
  pugi::xml_node types = doc.document_element();
  for (const Part* p : needs) {
    pugi::xml_node found;
    for (pugi::xml_node n : types.children()) {
      if (localName(n.name()) == "Override" &&
          lower(n.attribute("PartName").value()) == lower(p->name)) {
        found = n;
        break;
      }
    }
    if (!found) {
      found = types.append_child("Override");
      found.append_attribute("PartName") = p->name.c_str();
      found.append_attribute("ContentType");
    }
    found.attribute("ContentType") = p->contentType.c_str();
  }
  return serialize(doc);
}

std::string Package::relsXml(const std::string& source) const {
  const auto orig = originalRelsBytes_.find(source);
  // An unchanged list goes back byte for byte. Otherwise the loaded document is kept and only
  // relationships whose Id it lacks are appended, so added ones follow the old ones; internal
  // targets are written relative to the source.
  if (changedRels_.count(source) == 0 && orig != originalRelsBytes_.end()) return orig->second;
  pugi::xml_document doc;
  std::set<std::string> present;
  if (orig != originalRelsBytes_.end()) {
    doc.load_buffer(orig->second.data(), orig->second.size());
    for (const pugi::xml_node n : doc.document_element().children())
      present.insert(n.attribute("Id").value());
  } else {
    doc.append_child("Relationships").append_attribute("xmlns") = ns::kRelationships;
  }
  pugi::xml_node root = doc.document_element();
  for (const auto& r : relationships(source)) {
    if (present.count(r.id)) continue;
    pugi::xml_node n = root.append_child("Relationship");
    n.append_attribute("Id") = r.id.c_str();
    n.append_attribute("Type") = r.type.c_str();
    n.append_attribute("Target") =
        (r.external ? r.target : relativeTarget(source, r.target)).c_str();
    if (r.external) n.append_attribute("TargetMode") = "External";
  }
  return serialize(doc);
}

// Gathers every entry first, then builds the zip in memory and reads it back as one string.
std::string Package::toBytes() const {
  // Everything to write, in order: the content types first for new
  // containers, otherwise the original order, then what was added.
  struct Out {
    std::string name;
    std::string bytes;
    std::time_t mtime;
  };
  std::vector<Out> outs;
  std::set<std::string> written;
  const std::time_t now = std::time(nullptr);
  // A zip entry name is the part name without its leading slash.
  auto relsEntryName = [](const std::string& source) { return relsPartName(source).substr(1); };
  std::map<std::string, std::string> relsByEntry;  // zip name -> source
  // A .rels entry exists for each source with relationships or with a loaded .rels file; an empty
  // new list writes nothing.
  for (const auto& [source, list] : rels_)
    if (!list.empty() || originalRelsBytes_.count(source))
      relsByEntry[lower(relsEntryName(source))] = source;
  for (const auto& [source, bytes] : originalRelsBytes_)
    relsByEntry[lower(relsEntryName(source))] = source;

  // emit skips a name already written, compared in lower case. It gives changed or rebuilt content
  // the current time, while unchanged entries keep their own.
  auto emit = [&](const std::string& zipName, std::time_t mtime) {
    if (!written.insert(lower(zipName)).second) return;
    const std::string pn = "/" + zipName;
    if (lower(zipName) == lower(contentTypesName_)) {
      const std::string xml = contentTypesXml();
      outs.push_back({zipName, xml, xml == contentTypesBytes_ ? mtime : now});
    } else if (const auto r = relsByEntry.find(lower(zipName)); r != relsByEntry.end()) {
      outs.push_back({zipName, relsXml(r->second), changedRels_.count(r->second) ? now : mtime});
    } else if (const auto p = parts_.find(pn); p != parts_.end()) {
      outs.push_back({zipName, p->second.bytes, p->second.changed ? now : mtime});
    }
  };
  // Order: content types first in a new package, then the original entries, then added parts, then
  // new .rels files, and last the content types if nothing has written them yet.
  if (order_.empty()) emit(contentTypesName_, now);
  for (const auto& e : order_) emit(e.zipName, e.mtime);
  for (const auto& name : partNames()) emit(name.substr(1), now);
  for (const auto& [entry, source] : relsByEntry) emit(relsEntryName(source), now);
  if (written.count(lower(contentTypesName_)) == 0) emit(contentTypesName_, now);

  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!buf)
    throw Error(errkind::kFile, "Cannot build the drawing container: " + zipErrorText(&err));
  // ZIP_TRUNCATE starts an empty archive in the empty buffer.
  zip_t* za = zip_open_from_source(buf, ZIP_TRUNCATE, &err);
  if (!za) {
    zip_source_free(buf);
    throw Error(errkind::kFile, "Cannot build the drawing container: " + zipErrorText(&err));
  }
  // An extra reference keeps buf alive after zip_close, so the finished bytes can be read from it.
  zip_source_keep(buf);
  auto fail = [&](const std::string& what) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    zip_source_free(buf);
    throw Error(errkind::kFile, "Cannot build the drawing container (" + what + "): " + why);
  };
  for (const auto& o : outs) {
    // The source points into o.bytes without copying, so outs must live until zip_close, which
    // compresses and writes everything.
    zip_source_t* s = zip_source_buffer(za, o.bytes.data(), o.bytes.size(), 0);
    if (!s) fail(o.name);
    const zip_int64_t idx =
        zip_file_add(za, o.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
      zip_source_free(s);
      fail(o.name);
    }
    const auto u = static_cast<zip_uint64_t>(idx);
    // Level 6 is what Visio's own writer settles for: small files, quick saves.
    if (zip_set_file_compression(za, u, ZIP_CM_DEFLATE, 6) != 0) fail(o.name);
    // A time of 0 means unknown, and libzip's own time is left in place.
    if (o.mtime > 0) zip_file_set_mtime(za, u, o.mtime, 0);
  }
  if (zip_close(za) != 0) fail("writing");

  std::string result;
  // Reading back needs the kept source opened and its size taken by seeking to the end.
  if (zip_source_open(buf) != 0 || zip_source_seek(buf, 0, SEEK_END) != 0) {
    zip_source_free(buf);
    throw Error(errkind::kFile, "Cannot build the drawing container.");
  }
  const zip_int64_t size = zip_source_tell(buf);
  zip_source_seek(buf, 0, SEEK_SET);
  result.resize(static_cast<std::size_t>(std::max<zip_int64_t>(size, 0)));
  const zip_int64_t got = size > 0 ? zip_source_read(buf, result.data(), result.size()) : 0;
  zip_source_close(buf);
  zip_source_free(buf);
  // A short read is refused.
  if (got != size) throw Error(errkind::kFile, "Cannot build the drawing container.");
  return result;
}

// The whole container is built in memory before the file is touched, so a failure while building
// leaves the file as it was.
void Package::save(const std::string& path) const {
  writeFileAtomically(path, toBytes());
}

}  // namespace tw::vsdx
