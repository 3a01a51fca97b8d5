// The yardstick for start-up: a bare Qt window of the default device's size that leaves as soon
// as its first frame has been drawn, the way the app does under PARLANCE_QUIT_AFTER_FIRST_FRAME.
#include <csignal>

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    window.setAutoFillBackground(true);
    window.show();
    window.repaint();
    // As the app does: stopped here until continued, for the benchmark to count what it loaded.
    if (qEnvironmentVariableIsSet("PARLANCE_STOP_AT_FIRST_FRAME")) ::raise(SIGSTOP);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
