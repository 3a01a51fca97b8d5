#pragma once

#include <QString>

namespace platform {

// Folders of the running app, under the XDG base folders, so that setting XDG_DATA_HOME and
// XDG_CONFIG_HOME gives a fresh app. A relative XDG variable is ignored (the XDG base directory
// rules), and the folders under HOME serve instead. Only the make functions create folders.
namespace paths {

// The app's data folder: the defaults store lives here. Empty when there is no usable home
// (`homeProblem`), as is every folder below.
QString dataDirectory();
// The app's own "Documents" folder inside its data folder (never the user's Documents).
QString documentsDirectory();
// The app's configuration folder.
QString configDirectory();
// What to tell the user when the app's folders have no usable home (HOME unset or relative, and
// no absolute XDG variables): nothing may then be written. Empty when the folders are usable.
QString homeProblem();

// Makes `path` and every missing folder above it owner-only (0700, whatever the umask), and
// narrows `path` itself to its owner when it exists wider. A link is neither followed nor
// changed. False when the folder is not there afterwards, and for a relative path.
bool makeOwnerOnlyPath(const QString& path);
// The app's data, Documents and configuration folders, owner-only (see makeOwnerOnlyPath).
void makeAppFolders();

}  // namespace paths
}  // namespace platform
