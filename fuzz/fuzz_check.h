#pragma once

#include <cstdio>
#include <cstdlib>

#include <QString>

// Stops the run with a message when an invariant does not hold, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__,        \
                         #condition);                                                         \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)

// Whether a text is well-formed UTF-16: every surrogate is one half of a pair.
inline bool isWellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}
