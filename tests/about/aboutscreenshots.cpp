// Saves two pictures of the About window: rain falling, and the picture
// uncovered. Usage: about_screenshots <folder>
#include "about/aboutdialog.h"
#include "about/rainview.h"
#include "recordingseams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace {

// Runs the event loop until the rain has reported `frames` more frames, sleeping between events.
// The connection is cut before returning because the lambda writes to a local counter that is gone
// afterwards.
void waitFrames(about::RainView *rain, int frames)
{
    int shown = 0;
    const QMetaObject::Connection counter =
        QObject::connect(rain, &about::RainView::frameShown, [&shown] { ++shown; });
    while (shown < frames)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(counter);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Exit status 2 means no folder was given; 1 means the window did not show or a picture could
    // not be saved.
    if (argc < 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    RecordingDialogs dialogs;
    RecordingShell shell;
    identity::Identity identity;
    identity.companyName = QStringLiteral("KELDARO");
    identity.productName = QStringLiteral("Tessaloom");
    identity.version = QStringLiteral("1.2");
    const QIcon icon(QStringLiteral(TESSALOOM_ICON));
    auto *dialog = new about::AboutDialog(
        {identity, icon, QDir::currentPath(), QStringLiteral("keldaro.example"), dialogs, shell});
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return 1;
    auto *rain = dialog->findChild<about::RainView *>(QStringLiteral("rainView"));

    waitFrames(rain, 60);
    if (!dialog->grab().save(folder.filePath(QStringLiteral("about-rain.png"))))
        return 1;

    // The slide is already under way when the double-click returns, so the loop below can wait for
    // its end before the second picture is taken.
    QTest::mouseDClick(dialog->findChild<QLabel *>(QStringLiteral("appIcon")), Qt::LeftButton);
    while (dialog->isSliding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitFrames(rain, 20);
    if (!dialog->grab().save(folder.filePath(QStringLiteral("about-cat.png"))))
        return 1;
    // A widget has to go before the application object, which is destroyed when main returns.
    delete dialog;
    return 0;
}
