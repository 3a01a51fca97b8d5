#pragma once

#include <QString>

namespace platform {

// Folders of the running app, under the standard XDG folders, so that setting XDG_DATA_HOME and
// XDG_CONFIG_HOME gives a fresh app. Only the make functions create folders.
namespace paths {

// The app's data folder: the defaults store lives here.
QString dataDirectory();
// The app's own "Documents" folder inside its data folder (never the user's Documents).
QString documentsDirectory();
// The app's configuration folder.
QString configDirectory();

// Makes `path` and every missing folder above it owner-only (0700, whatever the umask), and
// narrows `path` itself to its owner when it exists wider. A link is neither followed nor
// changed. False when the folder is not there afterwards.
bool makeOwnerOnlyPath(const QString& path);
// The app's data, Documents and configuration folders, owner-only (see makeOwnerOnlyPath).
void makeAppFolders();

}  // namespace paths
}  // namespace platform
