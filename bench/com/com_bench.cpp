// Command 2 and the editor's opening reads over COM, against the running
// drawing application; every call is a round trip between processes.
//   com_bench renumber    com events=N calls=C seconds=S per_call_us=U
//   com_bench editor      com-editor events=N calls=C seconds=S
//   com_bench check       com-check events=N findings=F calls=C seconds=S (today 2027-03-01)
//   com_bench lookups     com-walk shapes=N enumerate_s=E name_s=M release_s=R
//                         com-lookups objects=K first_s=F again_s=A lookup_us=L
// The last one measures where the time of a walk over the shapes goes: the
// enumerator's blocks (each shape marshalled), each shape's Name, releasing
// the shapes; then what a name's look-up (GetIDsOfNames) costs, on objects
// got one by one: the first Name call of each looks up and calls, the second
// only calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com_backend.h"
#include "session.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what != "renumber" && what != "editor" && what != "lookups" && what != "check") {
    std::fprintf(stderr, "usage: com_bench renumber|editor|lookups|check\n");
    return 2;
  }
  auto backend = tw::com::makeComBackend();
  try {
    const tw::AutoRef plain = backend->attach();
    const int events = tw::session::eventCount(plain);
    auto counter = std::make_shared<tw::CallCounter>();
    const tw::AutoRef app(tw::countCalls(plain.ptr(), counter));
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t calls = 0;
    if (what == "lookups") {
      auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
      };
      const tw::AutoRef all = plain.getRef("ActivePage").getRef("Shapes");
      // The walk as the program makes it: the shapes in blocks, each one's Name.
      auto t = std::chrono::steady_clock::now();
      const tw::AutoRef e = all.getRef(tw::kNewEnum);
      std::vector<tw::AutoRef> shapes;
      for (bool more = true; more;) {
        const tw::Variant block = e.call(tw::kEnumNext, {std::int32_t{4096}});
        for (const tw::Variant& s : block.array()) shapes.push_back(tw::AutoRef::fromVariant(s));
        more = block.array().size() == 4096;
      }
      const double enumerate = since(t);
      t = std::chrono::steady_clock::now();
      for (const tw::AutoRef& s : shapes) s.get("Name");
      const double names = since(t);
      const std::size_t n = shapes.size();
      t = std::chrono::steady_clock::now();
      shapes.clear();
      const double release = since(t);
      std::printf("com-walk shapes=%zu enumerate_s=%.3f name_s=%.3f release_s=%.3f\n", n, enumerate,
                  names, release);
      // A name's look-up: objects got one by one look their names up each;
      // the first Name call of each looks up and calls, the second only calls.
      const std::int32_t count = std::min<std::int32_t>(1000, all.get("Count").toInt());
      for (std::int32_t i = 1; i <= count; ++i) shapes.push_back(all.getRef("Item", {i}));
      auto pass = [&] {
        const auto begin = std::chrono::steady_clock::now();
        for (const tw::AutoRef& s : shapes) s.get("Name");
        return since(begin);
      };
      const double first = pass(), again = pass();
      std::printf("com-lookups objects=%d first_s=%.3f again_s=%.3f lookup_us=%.1f\n", count, first,
                  again, count ? (first - again) * 1e6 / count : 0.0);
      return 0;
    }
    if (what == "check") {
      const auto run = tw::session::check(app, *counter, tw::Date{2027, 3, 1});
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("com-check events=%d findings=%zu calls=%llu seconds=%.3f\n", events,
                  run.findings, static_cast<unsigned long long>(run.calls), took.count());
      return 0;
    }
    if (what == "renumber") {
      calls = tw::session::renumber(app, *counter);
    } else {
      const std::int32_t id = tw::session::middleEventId(plain);
      const auto begin = std::chrono::steady_clock::now();
      calls = tw::session::editorSide(app, *counter, id, 0, true).openingCalls;
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
      std::printf("com-editor events=%d calls=%llu seconds=%.3f\n", events,
                  static_cast<unsigned long long>(calls), took.count());
      return 0;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("com events=%d calls=%llu seconds=%.3f per_call_us=%.1f\n", events,
                static_cast<unsigned long long>(calls), took.count(),
                calls ? took.count() * 1e6 / static_cast<double>(calls) : 0.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "com_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
