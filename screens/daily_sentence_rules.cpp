/*
 * Maps the daily-sentence screen's button codes to a section, a row and a language side and back,
 * looks sentences up by code, and answers the row count and scroll target a section has after it
 * is shown or hidden. Source (Chinese) codes start at 10000 with 1000 per section; target codes
 * start at 0 with 2000 per section. Speech text is trimmed of spaces and tabs only.
 */
#include "daily_sentence_rules.h"

namespace daily {

namespace {

constexpr int kSrcBase = 10000;
constexpr int kSrcSectionStep = 1000;
constexpr int kDestSectionStep = 2000;

// Every space character (the ideographic space of Chinese text among them) and the tab; never a
// line break.
bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

}  // namespace

int srcButtonCode(int section, int row)
{
    // Section 2, row 5 gives 10000 + 2000 + 5 = 12005.
    return kSrcBase + kSrcSectionStep * section + row;
}

int destButtonCode(int section, int row)
{
    // Section 3, row 7 gives 6000 + 7 = 6007.
    return kDestSectionStep * section + row;
}

std::optional<SentenceRef> sentenceForButtonCode(int code)
{
    if (code < 0) return std::nullopt;
    // 12005 reads back as section (2005 / 1000) = 2, row 2005 % 1000 = 5, Chinese side.
    if (code >= kSrcBase)
        return SentenceRef{(code - kSrcBase) / kSrcSectionStep, (code - kSrcBase) % kSrcSectionStep,
                           true};
    return SentenceRef{code / kDestSectionStep, code % kDestSectionStep, false};
}

std::optional<QString> sentenceText(const QList<SubTitleGroup>& groups, int code)
{
    const std::optional<SentenceRef> ref = sentenceForButtonCode(code);
    // Codes are never negative past this check, so only the upper bounds of section and row need
    // testing.
    if (!ref || ref->section >= groups.size()) return std::nullopt;
    const QList<SentencePair>& sentences = groups.at(ref->section).sentences;
    if (ref->row >= sentences.size()) return std::nullopt;
    const SentencePair& pair = sentences.at(ref->row);
    return ref->chinese ? pair.cns : pair.ens;
}

int numberOfRows(const QList<SubTitleGroup>& groups, int section, bool isShow)
{
    if (!isShow || section < 0 || section >= groups.size()) return 0;
    return int(groups.at(section).sentences.size());
}

std::optional<ScrollTarget> scrollTargetAfterToggle(const QList<SubTitleGroup>& groups, int section,
                                                    bool isShow)
{
    if (!isShow || section < 0 || section >= groups.size()) return std::nullopt;
    // An empty shown section is scrolled to as a whole, with no row.
    if (groups.at(section).sentences.isEmpty()) return ScrollTarget{section, std::nullopt};
    return ScrollTarget{section, 0};
}

QString trimmedForSpeech(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin))) ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1))) --end;
    // Only spaces and tabs at the ends are dropped; line breaks and inner spacing stay.
    return text.mid(begin, end - begin);
}

}  // namespace daily
