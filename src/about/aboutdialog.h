#pragma once

#include "about/buttonmenu.h"
#include "identity/identity.h"

#include <QDialog>
#include <QIcon>
#include <QMargins>
#include <QTimer>
#include <QUrl>

#include <memory>

class QMenu;

namespace desktop {
class Dialogs;
class Shell;
class WindowDrag;
} // namespace desktop

namespace Ui {
class AboutDialog;
}

namespace about {

class RainView;

// Everything the About window takes from the program around it.
struct AboutEnvironment
{
    identity::Identity identity;
    QIcon icon;                // the program's icon
    QString applicationFolder; // where license.txt lies
    QString siteHost;          // the maker's web site, without a scheme
    desktop::Dialogs &dialogs;
    desktop::Shell &shell;
    TickSource tickCount = steadyTickCount;
};

// The pages of the maker's site that the About window links to.
QUrl acknowledgementsAddress(const QString &siteHost);
QUrl uninstallPageAddress(const QString &siteHost);

// The licence text beside the program.
QString licensePath(const QString &applicationFolder);

// The window's outer size, on which the rain lays its grid: the client
// size in `frame` as the window system reports it, or, while it reports
// none (before the window is shown), in a tool window's frame at 96 DPI.
QSize outerSize(QSize clientSize, const QMargins &frame);
inline constexpr QMargins ToolWindowFrame{3, 20, 3, 3};

// The About window: name, version, logo, links and the licence, on a black
// ground with letters raining down its margins. A double-click on the icon
// slides the panel away and uncovers a picture; a double-click on the
// picture brings the panel back. It is application-modal and deletes itself
// on closing, so the opener creates one with `new` each time and calls show().
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int SlideDistance = 5; // pixels per step
    static constexpr int SlideInterval = 5; // ms
    static constexpr int Width = 446;
    static constexpr int Height = 374;

    explicit AboutDialog(const AboutEnvironment &environment, QWidget *parent = nullptr);
    ~AboutDialog() override;

    bool isSliding() const { return m_slideTimer.isActive(); }
    bool isDragging() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void startSlide();
    void slideStep();
    void coverPicture();
    void showInfoMenu();
    void showLicense();
    void renderPictures();

    std::unique_ptr<Ui::AboutDialog> m_ui;
    AboutEnvironment m_environment;
    QMenu *m_infoMenu = nullptr;
    QTimer m_slideTimer;
    ButtonMenuRule m_menuRule;
    desktop::WindowDrag *m_drag = nullptr;
};

} // namespace about
