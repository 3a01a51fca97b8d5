#include "platform/core/localization.h"

#include <memory>

#include <QGuiApplication>
#include <QTranslator>

#include "platform/core/bundle.h"

namespace platform::localization {

namespace {
std::unique_ptr<QTranslator>& table()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
constexpr auto kContext = "Localizable";
}  // namespace

void load(const QLocale& locale)
{
    auto translator = std::make_unique<QTranslator>();
    const QString dir = Bundle::main().directory();
    if (translator->load(locale, QStringLiteral("Localizable"), QStringLiteral("_"), dir) ||
        translator->load(QStringLiteral("Localizable_en"), dir))
        table() = std::move(translator);
    else
        table().reset();
    // The app's name in this language is its display name: the desktop adds the display name
    // to every window title that differs from it ("Parlance 翻译 — Parlance").
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(localizedString(QStringLiteral("APP")));
}

QString localizedString(const QString& key)
{
    if (!table()) return key;
    const QByteArray utf8 = key.toUtf8();
    const QString found = table()->translate(kContext, utf8.constData());
    return found.isEmpty() ? key : found;
}

}  // namespace platform::localization
