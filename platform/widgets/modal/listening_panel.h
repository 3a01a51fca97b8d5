#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace platform {

class ModalKeyboard;

// The speech clients' own card over the window: a title, a level meter, a line of message and
// one button ("Done" while listening). It dims the window behind it like an alert and holds the
// keyboard like one (see ModalKeyboard): Enter taps its button, Escape asks its owner to cancel
// (`cancelRequested`). Tests find the cards on screen through visiblePanels().
class ListeningPanel final : public QObject {
    Q_OBJECT
public:
    // Centred at `centre` of `host` (in host coordinates); without a host, in the key window.
    ListeningPanel(QWidget* host, const QPointF& centre, const QString& title);
    ~ListeningPanel() override;  // gives the keyboard back
    ListeningPanel(const ListeningPanel&) = delete;
    ListeningPanel& operator=(const ListeningPanel&) = delete;

    QString title() const;
    void setTitle(const QString& title);
    QString message() const;
    void setMessage(const QString& message);
    // 0 to 1.
    void setLevel(qreal level);
    int levelPercent() const;
    // The meter: a progress bar to assistive technology, drawn as a row of level bars.
    QProgressBar* meter() const { return mOverlay ? mMeter : nullptr; }
    QString buttonTitle() const;
    void setButtonTitle(const QString& title);
    void setButtonEnabled(bool enabled);
    QPushButton* button() const { return mOverlay ? mButton : nullptr; }
    QWidget* card() const { return mOverlay ? mCard : nullptr; }

    // As the user tapping the button.
    void tapButton();

    static QList<ListeningPanel*> visiblePanels();

signals:
    void buttonTapped();
    // Escape was pressed while the card holds the keyboard (Enter taps the button).
    void cancelRequested();

private:
    QPointer<QWidget> mOverlay;
    QWidget* mCard = nullptr;
    QLabel* mTitle = nullptr;
    QLabel* mMessage = nullptr;
    QProgressBar* mMeter = nullptr;
    QPushButton* mButton = nullptr;
    std::unique_ptr<ModalKeyboard> mKeyboard;
};

}  // namespace platform
