#pragma once

#include <QWidget>

namespace platform::detail {

// The dimmed backdrop of an alert or an action sheet: it covers a whole window, above every
// other child of it, and takes every touch so that nothing behind it can be tapped.
class ModalOverlay final : public QWidget {
    Q_OBJECT
public:
    // Covers `host`'s window; without one, the key window, else the active window, else it is a
    // window of its own of the device's size.
    explicit ModalOverlay(QWidget* host);
    ModalOverlay(const ModalOverlay&) = delete;
    ModalOverlay& operator=(const ModalOverlay&) = delete;

    // Shows it above everything.
    void present();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace platform::detail
