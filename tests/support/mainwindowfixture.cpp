/*
 * Builds a main window over a temporary folder and drives it with mouse clicks. setUpFolder has to
 * come first, as the window and the pictures take their paths from its folder; ui() may be used
 * only while a window made by makeWindow or openWindow exists.
 */
#include "mainwindowfixture.h"

#include "testfiles.h"

#include <QDir>
#include <QTest>

void MainWindowFixture::setUpFolder()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = {};
    m_shell = {};
    m_appFolder = path(QStringLiteral("app"));
    QDir().mkpath(m_appFolder);
}

void MainWindowFixture::makeWindow()
{
    // The controls point into the old window, which goes when m_form is assigned below, so they
    // are dropped first.
    m_ui.reset();
    app::AppEnvironment environment{m_appFolder, QStringLiteral(TESSALOOM_EXE), m_dialogs, m_shell};
    environment.notifier = m_notifier;
    m_form = std::make_unique<app::MainWindow>(environment);
    m_ui = std::make_unique<MainWindowControls>(m_form.get());
}

void MainWindowFixture::openWindow()
{
    makeWindow();
    m_form->resize(700, 600);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void MainWindowFixture::closeWindow()
{
    m_ui.reset();
    m_form.reset();
}

QString MainWindowFixture::picture(const QString &relative, QSize size)
{
    const QString file = path(relative);
    if (!writePicture(file, size.width(), size.height()))
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

void MainWindowFixture::add(const QStringList &files)
{
    // Rows and boxes already there are counted in: with 3 rows and 1 message, adding two files
    // waits for a sum of 6.
    const int before = ui().imageList->rowCount() + int(m_dialogs.messages.size());
    m_dialogs.fileAnswers = {files};
    QTest::mouseClick(ui().addFilesButton, Qt::LeftButton);
    // Pictures are checked beside the event loop: each gives a row or a box.
    QTRY_COMPARE(ui().imageList->rowCount() + int(m_dialogs.messages.size()),
                 before + int(files.size()));
}

void MainWindowFixture::clickRow(int row)
{
    widgets::ImageListWidget &list = *ui().imageList;
    const QRect cell = list.rowRect(row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}
