#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// The localized string table: Qt Linguist tables ("Localizable_<locale>.qm" in the bundle) with
// the English text, or a language code, as the key. A key the table lacks gives the key itself.
namespace localization {

// Loads the table for `locale` (the system's by default); English when none fits.
void load(const QLocale& locale = QLocale::system());
QString localizedString(const QString& key);

}  // namespace localization

// Shorthand used by every screen.
inline QString localized(const QString& key) { return localization::localizedString(key); }

}  // namespace platform
