#pragma once

#include <QString>

namespace platform {

// Folders of the running app, under the standard XDG folders, so that setting XDG_DATA_HOME and
// XDG_CONFIG_HOME gives a fresh app. Nothing here creates a folder.
namespace paths {

// The app's data folder: the defaults store lives here.
QString dataDirectory();
// The app's own "Documents" folder inside its data folder (never the user's Documents).
QString documentsDirectory();
// The app's configuration folder.
QString configDirectory();

}  // namespace paths
}  // namespace platform
