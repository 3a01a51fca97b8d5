#pragma once

#include <QObject>
#include <QPointer>

namespace platform {
class Defaults;
class Window;
}  // namespace platform

// Tells the user on screen when the store stops keeping what they do.
//
// At launch: a store that cannot be written from the start (held by another program, or not
// writable) is told at once. While the app runs: the "Not saved" alert comes up once when writes
// start failing, and again only after they have worked in between. At quit: closing the window
// while something is still unwritten tries the write once more; if it still fails, the alert says
// what will be lost and the window stays open until it is closed a second time. A quit the program
// asks for itself is not held: the store's last console line says what is lost. A read that
// meets damage (a list or a reopened record that cannot be read) is told once, with the check
// and recovery the next start runs.
class SavingWatch final : public QObject {
public:
    SavingWatch(platform::Defaults& defaults, platform::Window* window, QObject* parent = nullptr);
    ~SavingWatch() override;
    SavingWatch(const SavingWatch&) = delete;
    SavingWatch& operator=(const SavingWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void savingChanged(bool saving);
    // Says on the console why nothing is kept and returns the alert's text for it.
    QString notSavingMessage() const;
    void showAlert(const QString& message);
    void showAlert(const QString& title, const QString& message);

    platform::Defaults& mDefaults;
    QPointer<platform::Window> mWindow;
    bool mTold = false;
    bool mToldAtQuit = false;
    bool mQuitting = false;  // the program itself asked to quit
};
