#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The 41 language codes, which targets each source allows, and which input buttons a source
// offers. Codes are compared as exact, case-sensitive texts.

// All codes in the order the picker shows them.
const QStringList& LanguageCodeList();

// Source code -> the targets the picker offers for it, in order: "zh-CHS" allows every code,
// "yue" only "zh-CHS", every other code the 40 codes without "yue". The relation is symmetric.
const QMap<QString, QStringList>& allowedTargetTable();
// The targets of `source`; the 40-code list for a code that is not in the table.
const QStringList& allowedTargets(const QString& source);

// The codes each translation engine serves.
const QStringList& baiduCodes();
const QStringList& bingCodes();
const QStringList& googleCodes();

// Codes as each service spells them on the wire; other codes go out unchanged.
QString googleWireCode(const QString& code);
QString baiduWireCode(const QString& code);

// Which input buttons the main screen shows for a source code: voice input serves 15 codes,
// photo translation only English.
struct InputButtons {
    bool voice = false;
    bool photo = false;
    friend bool operator==(const InputButtons&, const InputButtons&) = default;
};
InputButtons inputButtonsFor(const QString& sourceCode);
