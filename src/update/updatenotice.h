#pragma once

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <memory>

class QPropertyAnimation;
class QTimer;

namespace desktop {
class Shell;
class WindowDrag;
} // namespace desktop

namespace Ui {
class UpdateNotice;
}

namespace update {

// Where the notice sits: `margin` pixels below the top and left of the right
// edge of the screen.
QRect noticeGeometry(const QRect &screen, const QSize &size, int margin = 5);

// The page the link opens: the download link when it is a web address
// (http or https with a host), the maker's home page for anything else. The
// link comes off the network, possibly over plain http, so nothing else is
// handed to the desktop.
QUrl noticeLinkTarget(const QString &downloadUrl, const QString &host);

// The small frameless window that announces a new version in the top-right
// corner and closes itself after eleven seconds. Not modal; the main window
// keeps the focus.
class UpdateNotice : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        QString productName;
        QString latestVersion;
        QString downloadUrl;
        QString host; // for the home page when the link is no web address
    };

    // `mainWindow` owns the notice and gets the focus back when it opens.
    UpdateNotice(const Content &content, desktop::Shell &shell, QWidget *mainWindow);
    ~UpdateNotice() override;

    static constexpr int CloseCountdownStart = 11;

    // Opens the notice with its animation and starts the countdown, one tick
    // per `tick`; the notice closes when it reaches 0.
    void open(std::chrono::milliseconds tick = std::chrono::seconds(1));
    int closeCountdown() const { return m_closeCountdown; }
    bool isDragging() const;

    static constexpr std::chrono::milliseconds AnimationTime{100};

public Q_SLOTS:
    // Closes at once, as the close button does.
    void dismiss();
    void openDownloadPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void countDown();
    void updateLinkColour();
    QRect collapsedGeometry() const;

    std::unique_ptr<Ui::UpdateNotice> m_ui;
    desktop::Shell &m_shell;
    QPointer<QWidget> m_mainWindow;
    Content m_content;
    QRect m_place;
    QTimer *m_closeTimer;
    QTimer *m_linkTimer;
    QPropertyAnimation *m_animation;
    desktop::WindowDrag *m_drag;
    int m_closeCountdown = CloseCountdownStart;
    bool m_closing = false;
};

} // namespace update
