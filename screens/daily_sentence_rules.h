#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "store/common_action_class.h"

// The sentence screen's rules, free of widgets: the play buttons' codes and their reading, the
// rows of a section under the one expand flag, where an expansion scrolls, and the text handed
// to the synthesiser.
namespace daily {

// Group `section`, sentence `row`: the first (Chinese) text's button is 10000 + 1000 * section +
// row, the second (English) text's 2000 * section + row. The codes stay distinct only for sections
// 0 to 4 and rows below 1000; from section 5 on a second-text code reaches 10000 and reads back
// as a first-text code.
int srcButtonCode(int section, int row);
int destButtonCode(int section, int row);

// What a play-button code names.
struct SentenceRef {
    int section = 0;
    int row = 0;
    bool chinese = false;  // the pair's "cns" text; otherwise its "ens" text
    friend bool operator==(const SentenceRef&, const SentenceRef&) = default;
};
// Codes of 10000 and more name a first (Chinese) text, smaller ones a second (English) text.
// A negative code names nothing.
std::optional<SentenceRef> sentenceForButtonCode(int code);

// The text a code names in `groups`; nothing when it names no sentence there.
std::optional<QString> sentenceText(const QList<SubTitleGroup>& groups, int code);

// Rows of section `section`: none while collapsed, else every sentence of that group.
int numberOfRows(const QList<SubTitleGroup>& groups, int section, bool isShow);

// Where the table scrolls after a header of `section` flipped the flag to `isShow`: row 0 of that
// section after an expansion; the section's header when that group has no sentence (it has no
// row 0); nothing after a collapse, or for a section that is not there.
struct ScrollTarget {
    int section = 0;
    std::optional<int> row;  // nothing: the header
    friend bool operator==(const ScrollTarget&, const ScrollTarget&) = default;
};
std::optional<ScrollTarget> scrollTargetAfterToggle(const QList<SubTitleGroup>& groups, int section,
                                                    bool isShow);

// Spaces (any space character, the ideographic one included) and tabs trimmed from both ends;
// line breaks stay.
QString trimmedForSpeech(const QString& text);

}  // namespace daily
