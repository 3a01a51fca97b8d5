#pragma once

#include <QLoggingCategory>

// The diagnostic console: lines for a developer, never shown to the user. Nothing secret may be
// written here.
Q_DECLARE_LOGGING_CATEGORY(lcConsole)

#define CONSOLE qCInfo(lcConsole).noquote()
