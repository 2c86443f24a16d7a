#include "backends.h"

#include <filesystem>

#include "drawing/events.h"
#include "platform/drawapp/drawing_app.h"
#include "platform/error.h"
#include "platform/process/termination.h"
#include "platform/text/path.h"
#include "platform/vsdx/package.h"
#ifdef _WIN32
#include "platform/com/com_backend.h"
#endif

namespace tw {

namespace {

// Stands where no live Visio can be had (Linux, or Windows without Visio).
class NoVisioBackend final : public DrawingBackend {
 public:
  AutoRef attach() override {
    throw Error(
        errkind::kOle,
        "Visio is not available on this machine; run on a drawing file with --drawing FILE.");
  }
};

class FileBackend final : public DrawingBackend {
 public:
  FileBackend(FileMode mode, MissingDrawing missing) : mode_(std::move(mode)), missing_(missing) {}

  AutoRef attach() override {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = pathFromUtf8(mode_.drawing);
    if (fs::exists(file, ec)) {
      package_ = vsdx::Package::load(mode_.drawing);
      app_ = drawapp::DrawingApp::load(package_, mode_.drawing);
    } else if (missing_ == MissingDrawing::Refuse) {
      throw Error(errkind::kFile,
                  "The file \"" + mode_.drawing + "\" cannot be used: it does not exist.");
    } else {
      const fs::path folder = file.parent_path();
      if (!folder.empty() && !fs::is_directory(folder, ec))
        throw Error(errkind::kFile, "The drawing \"" + mode_.drawing +
                                        "\" cannot be created: its folder does not exist.");
      app_ = drawapp::DrawingApp::createNew(mode_.drawing);
      // Stored at once, so that changed() tells what the command did.
      app_->store(package_);
      isNew_ = true;
    }
    if (!mode_.page.empty()) app_->setActivePage(mode_.page);
    for (const auto& s : mode_.selects) app_->select(s);
    return app_->application();
  }

  void finish(bool commandSucceeded) override {
    if (!app_ || finished_) return;
    finished_ = true;
    // A new drawing is written even when the command left it as it was; after
    // a failure only what the command changed is kept, as the drawing
    // application would keep it. Either way the save replaces the file whole.
    if (!(app_->changed() || (isNew_ && commandSucceeded))) return;
    // Ctrl+C now would leave the temporary copy beside the drawing.
    process::TerminationDeferred whileSaving;
    app_->store(package_);
    package_.save(mode_.drawing);
  }

 private:
  FileMode mode_;
  MissingDrawing missing_;
  vsdx::Package package_;
  std::unique_ptr<drawapp::DrawingApp> app_;
  bool isNew_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<DrawingBackend> makeFileBackend(const FileMode& mode, MissingDrawing missing) {
  return std::make_unique<FileBackend>(mode, missing);
}

// Without --drawing: live Visio over COM on Windows; elsewhere there is none.
std::unique_ptr<DrawingBackend> makeLiveBackend() {
#ifdef _WIN32
  return com::makeComBackend();
#else
  return std::make_unique<NoVisioBackend>();
#endif
}

std::unique_ptr<DrawingBackend> chooseBackend(const CommandLine& line) {
  // Only a command may create a drawing; the check reads what is there.
  if (line.file)
    return makeFileBackend(*line.file,
                           line.check ? MissingDrawing::Refuse : MissingDrawing::Create);
  return makeLiveBackend();
}

}  // namespace tw
