#pragma once
// Making Visio find the program and its stencil, and taking that back: what
// the Windows installer runs (tarnwick --register / --unregister) once the
// files are in place and before they go. Visio looks for add-ons and
// stencils in the folders of two values of its per-user settings,
// "AddonsPath" and "StencilPath" under
// HKEY_CURRENT_USER\Software\Microsoft\Office\<version>\Visio\Application,
// each a list of folders separated by ";"; ours is appended to what is there
// and later removed from it, and nothing else of the list changes.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace tw {

// The two values that name our folder.
inline const QStringList VisioPathValues{QStringLiteral("AddonsPath"),
                                         QStringLiteral("StencilPath")};

// `paths` with `folder` appended, unless a folder of the list already names
// it (letter case and a trailing backslash aside).
QString AddFolder(const QString& paths, const QString& folder);
// `paths` without any entry that names `folder`; the others stay as written.
QString RemoveFolder(const QString& paths, const QString& folder);

// The Visio versions (such as "16.0") whose settings get our folder: those
// the user's settings already have, else those installed on the machine,
// else the current one.
QStringList VisioVersions(QSettings& userOffice, const QStringList& installed);

// Appends `folder` to both values of each of `versions`, under `userOffice`
// (HKEY_CURRENT_USER\Software\Microsoft\Office, or a stand-in).
void AddToVisioPaths(QSettings& userOffice, const QStringList& versions, const QString& folder);
// Removes `folder` from both values of every version under `userOffice`; a
// value left empty goes, and so does each key of ours that is left empty.
void RemoveFromVisioPaths(QSettings& userOffice, const QString& folder);

// The settings file the installer puts beside the program, as shipped.
QByteArray SettingsTemplate();
// Removes `path` when it still holds the shipped template; a file the user
// changed stays. True when it was removed.
bool RemoveUnchangedSettings(const QString& path);

// The program's own registration (Windows): its folder into Visio's paths,
// or out of them together with an unchanged settings file. Returns the exit
// code; errors go to standard error.
int RegisterWithVisio();
int UnregisterFromVisio();

}  // namespace tw
