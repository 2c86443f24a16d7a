// Writing the drawing's changes back into its package.
#include "model.h"

#include "model_xml.h"

namespace tw::drawapp {

using namespace detail;

// Relationships come first. Each new master or page gets its id written into its entry in
// masters.xml or pages.xml, which marks that part dirty. Only then does write serialise the dirty
// parts, so the new ids reach the saved XML.
void Model::store(vsdx::Package& pkg) {
  Doc& d = *drawing;
  if (d.document && d.document->added) {
    pkg.addRelationship("/", rel::kDocument, d.documentPart);
    d.document->added = false;
  }
  if (d.pagesXml && d.pagesXml->added) {
    pkg.addRelationship(d.documentPart, rel::kPages, d.pagesXml->name);
    d.pagesXml->added = false;
    // Marked dirty so a part that is new gets written even if nothing in it was edited.
    d.pagesXml->dirty = true;
  }
  if (d.mastersXml && d.mastersXml->added) {
    pkg.addRelationship(d.documentPart, rel::kMasters, d.mastersXml->name);
    d.mastersXml->added = false;
    d.mastersXml->dirty = true;
  }
  for (auto& m : d.masters) {
    if (!m->part->added) continue;
    setRelId(m->entry, pkg.addRelationship(d.mastersXml->name, rel::kMaster, m->part->name));
    m->part->added = false;
    d.mastersXml->dirty = true;
  }
  for (auto& p : d.pages) {
    if (p->part->added) {
      setRelId(p->entry, pkg.addRelationship(d.pagesXml->name, rel::kPage, p->part->name));
      p->part->added = false;
      d.pagesXml->dirty = true;
    }
    // Visio relates a page to every master its shapes use.
    for (MasterM* m : p->mastersDropped) {
      // Checks the page's existing relationships, so a master that was dropped again, or already
      // related by an earlier store, gets no second relationship.
      bool have = false;
      for (const auto& r : pkg.relationships(p->part->name))
        if (r.type == rel::kMaster && r.target == m->part->name) have = true;
      if (!have) pkg.addRelationship(p->part->name, rel::kMaster, m->part->name);
    }
    // Emptied so the next store sees only drops made after this one.
    p->mastersDropped.clear();
  }
  auto write = [&](XmlPart* part) {
    if (!part || !part->dirty) return;
    pkg.setPart(part->name, part->contentType, serializeXml(*part));
    part->dirty = false;
  };
  write(d.document.get());
  write(d.pagesXml.get());
  write(d.mastersXml.get());
  for (auto& m : d.masters) write(m->part.get());
  for (auto& p : d.pages) write(p->part.get());
  packageParts_ = pkg.partNames();
  d.isNew = false;
  changed = false;
}

}  // namespace tw::drawapp
