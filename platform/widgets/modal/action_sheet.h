#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "platform/core/weak_delegate.h"
#include "platform/widgets/modal/modal_overlay.h"

namespace platform {

class ActionSheet;

// What an action sheet tells the object that asked for it, on the main thread.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // The user tapped the button at `buttonIndex`; the sheet goes away right after.
    virtual void clickedButtonAtIndex(ActionSheet* actionSheet, int buttonIndex) = 0;
};

// A modal sheet of choices rising from the foot of a window over a dimmed backdrop. Button
// indexes: the other buttons first (0, 1, 2, ...), the cancel button last.
//
// Life: see ModalView. A delegate that is a QObject and has gone is not called.
class ActionSheet final : public ModalView {
    Q_OBJECT
public:
    ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                QObject* parent = nullptr);
    ~ActionSheet() override;

    QString title() const { return mTitle; }
    ActionSheetDelegate* delegate() const;

    // Shows the sheet over the window of `view`. On the desktop every sheet rises from the foot
    // of that window; `rect` (in `view`'s coordinates) is kept for what asked for it.
    void showFromRect(const QRectF& rect, QWidget* view, bool animated);
    void showInView(QWidget* view);
    QRectF presentedFromRect() const { return mFromRect; }

    // Every sheet on screen, oldest first.
    static QList<ActionSheet*> visibleSheets();

protected:
    void buildContent(detail::ModalOverlay* overlay) override;
    void clicked(int index) override;

private:
    QString mTitle;
    WeakDelegate<ActionSheetDelegate> mDelegate;
    QRectF mFromRect;
};

}  // namespace platform
