#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include "platform/core/configuration.h"
#include "rules/app_config.h"

namespace testsupport {

using ConfigurationValues = QList<QPair<QByteArray, QString>>;

// A configuration of the test's own: a file in a temporary folder, written from key/values
// (every other key keeps its default), and a `platform::Configuration` over it that the test
// hands to the services. The object stays the same for the fixture's life, so services that
// hold it see what `set` changes from their next read on.
class TestConfiguration {
public:
    explicit TestConfiguration(const ConfigurationValues& values = {});
    TestConfiguration(const TestConfiguration&) = delete;
    TestConfiguration& operator=(const TestConfiguration&) = delete;

    platform::Configuration& configuration() { return mConfiguration; }

    // Sets (or adds) keys, keeping the others, rewrites the file and reads it again.
    void set(const ConfigurationValues& values);
    void set(const QByteArray& key, const QString& value) { set({{key, value}}); }

private:
    QString write(const ConfigurationValues& values);

    QTemporaryDir mDir;
    ConfigurationValues mValues;
    platform::Configuration mConfiguration;
};

}  // namespace testsupport
