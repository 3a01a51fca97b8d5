/*
 * Defines the logging category "parlance", known in code as lcConsole.
 */
#include "console.h"

Q_LOGGING_CATEGORY(lcConsole, "parlance")
