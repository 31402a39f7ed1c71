#pragma once

#include "base/fonts.h"
#include "gamefixtures.h"
#include "tabellone/consolewindow.h"
#include "tabellone/messagebar.h"
#include "widgets/failurereport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the console's tests share: settings of their own, a working folder
// with the three fixture cards for each test function, and the failures the
// console reports (in its bar, or in a box), kept as they are shown.
class ConsoleFixture
{
public:
    // Once, from initTestCase. CTest may run two of these executables at
    // once: each keeps its settings apart, or one run's clear() loses the
    // other's record of the last game started from a folder.
    bool setUp()
    {
        if (!m_config.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        base::fonts::loadApplicationFonts();
        QCoreApplication::setOrganizationName(QStringLiteral("NumerellaTest"));
        widgets::setFailureSink([this](const QString &text) { failures.append(text); });
        return true;
    }

    // From init: a new working folder holding the store, clean settings.
    bool enterFolder()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!writeFixtureStore(m_folder->filePath(QStringLiteral("Data.prm")), fixtureCards()))
            return false;
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_folder->path());
        QSettings().clear();
        failures.clear();
        return true;
    }

    // From cleanup.
    void leaveFolder()
    {
        QDir::setCurrent(m_previousFolder);
        QSettings().clear();
    }

    // What a console says in its bar goes with the failures reported.
    void watch(const tabellone::ConsoleWindow &console)
    {
        QObject::connect(console.messageBar(), &tabellone::MessageBar::messageShown,
                         console.messageBar(), [this](const QString &text) { failures.append(text); });
    }

    QString filePath(const QString &name) const { return m_folder->filePath(name); }
    QString path() const { return m_folder->path(); }

    QStringList failures;

private:
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previousFolder;
};
