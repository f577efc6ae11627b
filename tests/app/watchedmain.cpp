#include "app/program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>

#include <cstdio>

// The program as shipped, but it says "shown" on standard output once its
// main window is on the screen, and its site is a stand-in on 127.0.0.1 at
// the port the test hands over.

namespace {

class ShownWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed() &&
                qobject_cast<QMainWindow *>(QWidget::find(window->winId()))) {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::instance()->removeEventFilter(this);
            }
        }
        return false;
    }
};

void watchForTheWindow()
{
    QCoreApplication::instance()->installEventFilter(new ShownWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheWindow)

int main(int argc, char *argv[])
{
    const QString port = qEnvironmentVariable("TESSALOOM_TEST_SITE_PORT");
    return app::runProgram(argc, argv,
                           {QStringLiteral("127.0.0.1:") + port, QStringLiteral(TESSALOOM_APP_ID)});
}
