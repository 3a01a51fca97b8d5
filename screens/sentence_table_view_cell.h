#pragma once

#include <memory>

#include <QFont>
#include <QSizeF>
#include <QString>

#include "platform/widgets/controls.h"
#include "platform/widgets/table_view.h"

// One sentence pair of the daily-sentence browser, 90 points high: the first text (the Chinese
// sentence) in a two-line label at the top, the second text (the English one) below it. Each text
// has a play button, made and tagged but not placed in the cell, so not shown; the cell owns them.
class SentenceTableViewCell final : public platform::TableViewCell {
    Q_OBJECT
public:
    // Tags of the two labels in the content view.
    static constexpr int kSrcLabelTag = 1;
    static constexpr int kDestLabelTag = 2;

    SentenceTableViewCell(platform::TableViewCellStyle style, const QString& reuseIdentifier,
                          QWidget* parent = nullptr);
    ~SentenceTableViewCell() override;

    QString mSrc() const { return m_src; }
    // Shows `text` in the first label; a text equal to the one shown changes nothing, a null
    // text never counts as equal.
    void setMSrc(const QString& text);
    QString mDest() const { return m_dest; }
    void setMDest(const QString& text);

    platform::Button* mSrcBtn() const { return m_srcBtn.get(); }
    // The cell takes the button (and drops the one before).
    void setMSrcBtn(platform::Button* button) { m_srcBtn.reset(button); }
    platform::Button* mDestBtn() const { return m_destBtn.get(); }
    void setMDestBtn(platform::Button* button) { m_destBtn.reset(button); }

    // The content view's label with tag 1 or 2; nullptr for other tags.
    platform::Label* viewWithTag(int tag) const;

private:
    QString m_src;
    QString m_dest;
    std::unique_ptr<platform::Button> m_srcBtn;
    std::unique_ptr<platform::Button> m_destBtn;
};

// A label's tag, as the cell and the screens set it (0 when none).
int viewTag(const QObject* view);
void setViewTag(QObject* view, int tag);

// The font in which `text` fits `box` in at most two lines wrapped at its width, the lines' height
// (as the faces drawn in them make it) within its height: `font` itself when it does, else
// smaller, down to a third of its size (below that the text is cut).
QFont fittedTwoLineFont(const QString& text, const QFont& font, const QSizeF& box);
