/*
 * Routes the shared pasteboard's text to and from the application clipboard; general() returns one
 * instance, created on first use.
 */
#include "platform/widgets/pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setString(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Pasteboard::string() const
{
    return QGuiApplication::clipboard()->text();
}

}  // namespace platform
