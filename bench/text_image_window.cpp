// A fairer yardstick for start-up than the bare window: a window of the default device's size
// that shows one line of text and one PNG picture, so it pays the font and image-decoder set-up
// that any real screen pays, and leaves as soon as its first frame has been drawn.
#include <csignal>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLabel(QStringLiteral("Translator"), &window);
    auto* picture = new QLabel(&window);
    picture->setPixmap(QPixmap(QStringLiteral(YARDSTICK_PICTURE)));
    layout->addWidget(text);
    layout->addWidget(picture);
    window.show();
    window.repaint();
    // As the app does: stopped here until continued, for the benchmark to count what it loaded.
    if (qEnvironmentVariableIsSet("PARLANCE_STOP_AT_FIRST_FRAME")) ::raise(SIGSTOP);
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
