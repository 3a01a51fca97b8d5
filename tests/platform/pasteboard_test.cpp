/*
 * Checks that the process-wide pasteboard is the same object on each call and reads back each
 * string set on it, including non-ASCII text and an empty string.
 */
#include <gtest/gtest.h>

#include "platform/widgets/pasteboard.h"

using platform::Pasteboard;

namespace {

TEST(PasteboardTest, ReadsBackWhatWasSet)
{
    Pasteboard& pasteboard = Pasteboard::general();
    EXPECT_EQ(&pasteboard, &Pasteboard::general());
    const QString texts[] = {
        QStringLiteral("hello"), QStringLiteral(" 你好\n OR \n 👋 +=+ text"),
        QString(),  // empties what the previous text left
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        pasteboard.setString(text);
        EXPECT_EQ(pasteboard.string(), text);
    }
}

}  // namespace
