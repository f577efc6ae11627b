// What the main window costs at start: building it (form, settings file,
// controls) and showing it until its first paint, against a bare
// QMainWindow shown the same way. Process start and Qt's own set-up are
// the same for both and not counted. Then what German costs: loading the
// program's and Qt's texts, and the window built in German against English.
//
//   bench_startup [ROUNDS]

#include "app/mainwindow.h"
#include "benchsupport.h"
#include "platform/translations.h"
#include "recordingseams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Notes the first paint of a window.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

template <typename Make> double shownAfter(Make make)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window = make();
    PaintWatch watch;
    window->installEventFilter(&watch);
    window->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    window->removeEventFilter(&watch);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;

    QTemporaryDir work;
    const QString appFolder = work.filePath(QStringLiteral("app"));
    QDir().mkpath(appFolder);
    RecordingDialogs dialogs;
    RecordingShell shell;

    std::vector<double> bare, ours;
    for (int round = 0; round < rounds; ++round) {
        inTurns(
            round,
            [&] { bare.push_back(shownAfter([] { return std::make_unique<QMainWindow>(); })); },
            [&] {
                ours.push_back(shownAfter([&] {
                    return std::make_unique<app::MainWindow>(
                        app::AppEnvironment{appFolder, QString(), dialogs, shell});
                }));
            });
    }
    std::printf("bare window shown: %.1f ms, main window shown: %.1f ms (median of %d; the "
                "first round, with fonts and icons loaded: %.1f ms)\n",
                median(bare), median(ours), rounds, ours.front());

    // German: the texts loaded afresh each round, and the window then made
    // in turns with one in English.
    const auto makeMain = [&] {
        return std::make_unique<app::MainWindow>(
            app::AppEnvironment{appFolder, QString(), dialogs, shell});
    };
    const QLocale german(QLocale::German, QLocale::Germany);
    std::vector<double> loading, english, inGerman;
    for (int round = 0; round < rounds; ++round) {
        inTurns(
            round, [&] { english.push_back(shownAfter(makeMain)); },
            [&] {
                QElapsedTimer timer;
                timer.start();
                if (platform::installTranslations(application, german).isEmpty()) {
                    std::fprintf(stderr, "the German texts did not load\n");
                    std::exit(1);
                }
                loading.push_back(double(timer.nsecsElapsed()) / 1e6);
                inGerman.push_back(shownAfter(makeMain));
                const QList<QTranslator *> loaded = application.findChildren<QTranslator *>();
                for (QTranslator *translator : loaded) {
                    QCoreApplication::removeTranslator(translator);
                    delete translator;
                }
            });
    }
    std::printf("German texts loaded (ours and Qt's): %.2f ms; main window shown in English: "
                "%.1f ms, in German: %.1f ms (medians of %d)\n",
                median(loading), median(english), median(inGerman), rounds);
    return 0;
}
