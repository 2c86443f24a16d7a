/*
 * Saves bytes over a path by writing them to a new temporary file in the same folder, flushing it
 * to disk, closing it, calling the optional beforeRename hook with the temporary path, and only
 * then moving it over the target. Windows and POSIX builds follow the same order with their own
 * file APIs. Every failure throws an Error of kind kFile that names the drawing, and removes the
 * temporary file once it exists, so the target is either left as it was or fully replaced.
 */
#include "atomic_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/text/path.h"

namespace tw::vsdx {

#ifdef _WIN32
// Windows: the same steps with the Win32 file API; paths are UTF-8 here.
void writeFileAtomically(const std::string& pathIn, std::string_view bytes,
                         const std::function<void(const std::string&)>& beforeRename) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    throw Error(errkind::kFile, "The drawing \"" + pathIn + "\" was not saved: " + why);
  };
  // The system's own words for the last failure, as strerror gives on Linux.
  auto why = [](const std::string& what, DWORD code) {
    return what + " (" + std::system_category().message(static_cast<int>(code)) + ").";
  };
  // ReplaceFileW wants whole paths (Wine refuses relative ones).
  std::error_code ec;
  const fs::path path = fs::absolute(pathFromUtf8(pathIn), ec);
  if (ec) fail(why("its folder cannot be found", static_cast<DWORD>(ec.value())));
  const fs::path folder = path.parent_path();
  HANDLE h = INVALID_HANDLE_VALUE;
  fs::path tmp;
  // Up to 100 names are tried. CREATE_NEW refuses an existing file, and adding the attempt number
  // to the tick count gives each retry a different name.
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    tmp = folder /
          (L"." + path.filename().wstring() + L".saving-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(GetTickCount64() + static_cast<unsigned>(attempt)));
    h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    // Only a name clash is worth retrying; any other error ends the loop and is reported below.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) fail(why("cannot create a file in its folder", GetLastError()));
  const std::string tmpName = utf8FromPath(tmp);
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    // WriteFile takes a DWORD length, so the bytes go in pieces of at most 1 GiB; 3 GiB of bytes
    // take three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) != 0;
    done += written;
  }
  ok = ok && FlushFileBuffers(h) != 0;
  // Saved before CloseHandle can overwrite the thread's last error.
  const DWORD writeError = ok ? 0 : GetLastError();
  // CloseHandle is evaluated first, so the handle is closed even after a failed write.
  ok = (CloseHandle(h) != 0) && ok;
  if (!ok) {
    const DWORD code = writeError ? writeError : GetLastError();
    DeleteFileW(tmp.c_str());
    fail(why("writing failed", code));
  }
  try {
    if (beforeRename) beforeRename(tmpName);
    // Replacing keeps what the old file had beyond its bytes (attributes,
    // security, the owner's sharing); a new drawing is only moved in place.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // An existing target is replaced; when no file is there, it is a plain move that waits for the
    // disk.
    const bool replaced = attributes != INVALID_FILE_ATTRIBUTES
                              ? ReplaceFileW(path.c_str(), tmp.c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                              : MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) fail(why("replacing the file failed", GetLastError()));
  } catch (...) {
    DeleteFileW(tmp.c_str());
    throw;
  }
}
#else
void writeFileAtomically(const std::string& pathIn, std::string_view bytes,
                         const std::function<void(const std::string&)>& beforeRename) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Save through a symbolic link into the file it names, keeping the link.
  fs::path path = pathIn;
  // If canonical fails, the link itself is replaced by the new file.
  if (fs::is_symlink(path, ec)) {
    const fs::path real = fs::canonical(path, ec);
    if (!ec) path = real;
  }
  // A bare file name is saved through the current folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // mkstemp replaces the six X's in place with a unique suffix; staying in the target's folder
  // keeps the rename on one file system.
  std::string tmpl = (folder / ("." + path.filename().string() + ".saving-XXXXXX")).string();
  auto fail = [&](const std::string& why) {
    throw Error(errkind::kFile, "The drawing \"" + pathIn + "\" was not saved: " + why);
  };
  const int fd = mkstemp(tmpl.data());
  if (fd < 0)
    fail(std::string("cannot create a file in its folder (") + std::strerror(errno) + ").");
  const std::string tmp = tmpl;
  try {
    struct stat st {};
    // The new file takes the old file's permission bits, or for a new drawing 0666 less the umask,
    // e.g. 0644 under umask 022.
    if (::stat(path.c_str(), &st) == 0) {
      (void)::fchmod(fd, st.st_mode & 07777);
    } else {
      // The umask can only be read by setting it, so it is put back at once.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      (void)::fchmod(fd, 0666 & ~mask);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        // A write interrupted by a signal is retried; a short write just advances done.
        if (errno == EINTR) continue;
        fail(std::string("writing failed (") + std::strerror(errno) + ").");
      }
      done += static_cast<std::size_t>(n);
    }
    // fsync comes before the rename, so a crash cannot leave the target renamed to a file whose
    // bytes are not yet on disk.
    if (::fsync(fd) != 0) fail(std::string("flushing failed (") + std::strerror(errno) + ").");
  } catch (...) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  // The close sits outside the try block because that block closes fd itself; the descriptor must
  // not be closed twice.
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    fail(std::string("closing failed (") + std::strerror(e) + ").");
  }
  try {
    if (beforeRename) beforeRename(tmp);
    if (::rename(tmp.c_str(), path.c_str()) != 0)
      fail(std::string("replacing the file failed (") + std::strerror(errno) + ").");
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  // Make the rename itself durable.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // Syncing the folder makes the changed directory entry durable; if the folder cannot be opened,
  // this step is skipped without an error.
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
}
#endif

}  // namespace tw::vsdx
