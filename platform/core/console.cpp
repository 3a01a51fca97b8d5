/*
 * Defines the logging category that the CONSOLE macro writes info lines to.
 */
#include "platform/core/console.h"

Q_LOGGING_CATEGORY(lcConsole, "parlance")
