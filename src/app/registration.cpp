/*
 * Adds the program's folder to Visio's per-user add-on and stencil path lists, and removes it
 * again. Entries are compared through folderKey, so letter case, blanks, slash direction and
 * trailing separators don't matter. AddFolder and RemoveFolder work on one list string, and the
 * VisioPaths functions apply them to both values of each version. RegisterWithVisio and
 * UnregisterFromVisio drive these against the user's registry key and flush the changes through
 * check. Off Windows, both entry points only report an error and return 1.
 */
#include "registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <exception>

#include "platform/error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tw {

namespace {

const QString kCurrentVersion = QStringLiteral("16.0");

// One entry of a path list as Windows compares folders: no surrounding
// blanks, no trailing separator, any letter case.
QString folderKey(QString entry) {
  // Example: " C:/Tools/ " becomes "c:\tools"; the size guard below keeps a lone backslash.
  entry = entry.trimmed();
  entry.replace(QLatin1Char('/'), QLatin1Char('\\'));
  while (entry.size() > 1 && entry.endsWith(QLatin1Char('\\'))) entry.chop(1);
  return entry.toLower();
}

QString applicationKey(const QString& version) {
  return version + QStringLiteral("/Visio/Application");
}

// Removes `group` when it holds neither values nor keys.
bool removeIfEmpty(QSettings& s, const QString& group) {
  // Returns whether the group was empty and so removed, which lets callers stop a chain of
  // removals at the first group still in use.
  s.beginGroup(group);
  const bool empty = s.childKeys().isEmpty() && s.childGroups().isEmpty();
  s.endGroup();
  if (empty) s.remove(group);
  return empty;
}

int fail(const std::exception& e) {
  printErrorLine(e);
  return 1;
}

#ifdef _WIN32
void check(QSettings& s, const char* what) {
  // sync writes pending changes and sets the status, so a failed registry write surfaces here as
  // an error that names the key.
  s.sync();
  if (s.status() != QSettings::NoError)
    throw Error(errkind::kGeneral, std::string("Visio's settings could not be ") + what + " (\"" +
                                       s.fileName().toStdString() + "\").");
}

// The folder of the running program, as Windows writes it.
QString programFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut off, so the buffer doubles and the
    // call repeats; a smaller result is the full length.
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw Error(errkind::kGeneral, "The program's own file name cannot be read.");
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const QString file = QString::fromStdWString(buffer);
  return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

// Versions with Visio installed for the machine, in either registry view
// (a 32-bit Visio on 64-bit Windows keeps its keys in the 32-bit one).
QStringList installedVisioVersions() {
  QStringList found;
  // Both views are read, and a version found in both is listed once.
  for (const auto format : {QSettings::Registry64Format, QSettings::Registry32Format}) {
    QSettings machine(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Office"), format);
    for (const QString& v : machine.childGroups())
      if (machine.contains(v + QStringLiteral("/Visio/InstallRoot/Path")) && !found.contains(v))
        found << v;
  }
  return found;
}

const QString kUserOffice = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Office");
#endif

}  // namespace

QString AddFolder(const QString& paths, const QString& folder) {
  const QString key = folderKey(folder);
  // Example: adding C:\Tools to "C:\A;c:\tools\" returns the list unchanged, adding it to "C:\A;"
  // gives "C:\A;C:\Tools", and adding it to a blank list gives just the folder.
  for (const QString& entry : paths.split(QLatin1Char(';')))
    if (folderKey(entry) == key) return paths;
  if (paths.trimmed().isEmpty()) return folder;
  return paths.endsWith(QLatin1Char(';')) ? paths + folder : paths + QLatin1Char(';') + folder;
}

QString RemoveFolder(const QString& paths, const QString& folder) {
  const QString key = folderKey(folder);
  QStringList kept;
  bool removed = false;
  for (const QString& entry : paths.split(QLatin1Char(';'))) {
    if (folderKey(entry) == key) {
      removed = true;
      continue;
    }
    kept << entry;
  }
  if (!removed) return paths;
  // The separator that stood before our entry goes with it.
  while (!kept.isEmpty() && kept.last().trimmed().isEmpty()) kept.removeLast();
  return kept.join(QLatin1Char(';'));
}

QStringList VisioVersions(QSettings& userOffice, const QStringList& installed) {
  static const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+$"));
  QStringList versions;
  // User versions come first, in registry order, then installed ones not yet listed. Only names
  // shaped like "16.0" count, and a user version counts only when it already has a Visio key.
  for (const QString& v : userOffice.childGroups()) {
    if (!version.match(v).hasMatch()) continue;
    userOffice.beginGroup(v);
    const bool hasVisio = userOffice.childGroups().contains(QStringLiteral("Visio"));
    userOffice.endGroup();
    if (hasVisio) versions << v;
  }
  for (const QString& v : installed)
    if (version.match(v).hasMatch() && !versions.contains(v)) versions << v;
  if (versions.isEmpty()) versions << kCurrentVersion;
  return versions;
}

void AddToVisioPaths(QSettings& userOffice, const QStringList& versions, const QString& folder) {
  for (const QString& v : versions) {
    for (const QString& name : VisioPathValues) {
      const QString key = applicationKey(v) + QLatin1Char('/') + name;
      const QString before = userOffice.value(key).toString();
      const QString after = AddFolder(before, folder);
      // Writes only when the list changes or the value is absent, so an existing list that already
      // names the folder is left untouched.
      if (after != before || !userOffice.contains(key)) userOffice.setValue(key, after);
    }
  }
}

void RemoveFromVisioPaths(QSettings& userOffice, const QString& folder) {
  // Every child group is visited, not only version-shaped ones, so the folder is taken out
  // wherever the two values exist.
  for (const QString& v : userOffice.childGroups()) {
    bool changed = false;
    for (const QString& name : VisioPathValues) {
      const QString key = applicationKey(v) + QLatin1Char('/') + name;
      if (!userOffice.contains(key)) continue;
      const QString before = userOffice.value(key).toString();
      const QString after = RemoveFolder(before, folder);
      if (after == before) continue;
      changed = true;
      if (after.trimmed().isEmpty())
        userOffice.remove(key);
      else
        userOffice.setValue(key, after);
    }
    // Keys that held only our values were made by the registration.
    if (changed && removeIfEmpty(userOffice, applicationKey(v)) &&
        removeIfEmpty(userOffice, v + QStringLiteral("/Visio")))
      removeIfEmpty(userOffice, v);
  }
}

bool RemoveUnchangedSettings(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray held = file.readAll();
  file.close();
  // Compares the whole contents byte for byte; an unreadable file, or one that differs by a single
  // byte, stays.
  return held == SettingsTemplate() && QFile::remove(path);
}

int RegisterWithVisio() {
#ifdef _WIN32
  try {
    const QString folder = programFolder();
    QSettings user(kUserOffice, QSettings::NativeFormat);
    const QStringList versions = VisioVersions(user, installedVisioVersions());
    AddToVisioPaths(user, versions, folder);
    // The success line is printed only after the flush has succeeded.
    check(user, "written");
    std::printf("tarnwick: Visio %s finds the add-on and the stencil in %s\n",
                versions.join(QStringLiteral(", ")).toUtf8().constData(),
                folder.toUtf8().constData());
    return 0;
  } catch (const std::exception& e) {
    return fail(e);
  }
#else
  return fail(Error(errkind::kGeneral, "--register is for the Windows program beside Visio."));
#endif
}

int UnregisterFromVisio() {
#ifdef _WIN32
  try {
    const QString folder = programFolder();
    QSettings user(kUserOffice, QSettings::NativeFormat);
    RemoveFromVisioPaths(user, folder);
    check(user, "changed");
    // Its result is not checked: an edited settings file stays and the exit code is still 0.
    RemoveUnchangedSettings(folder + QStringLiteral("\\tarnwick.ini"));
    return 0;
  } catch (const std::exception& e) {
    return fail(e);
  }
#else
  return fail(Error(errkind::kGeneral, "--unregister is for the Windows program beside Visio."));
#endif
}

}  // namespace tw
