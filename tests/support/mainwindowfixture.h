#pragma once

#include "app/mainwindow.h"
#include "controls.h"
#include "recordingseams.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

// The main window's controls, looked up once.
struct MainWindowControls
{
    explicit MainWindowControls(const QObject *w)
        : addFilesButton(control<QToolButton>(w, "addFilesButton")),
          addFolderButton(control<QToolButton>(w, "addFolderButton")),
          helpButton(control<QToolButton>(w, "helpButton")),
          imageList(control<widgets::ImageListWidget>(w, "imageList")),
          moveUpButton(control<QToolButton>(w, "moveUpButton")),
          moveDownButton(control<QToolButton>(w, "moveDownButton")),
          moveToTopButton(control<QToolButton>(w, "moveToTopButton")),
          moveToBottomButton(control<QToolButton>(w, "moveToBottomButton")),
          previewPane(control<widgets::PreviewPane>(w, "previewPane")),
          formatCombo(control<QComboBox>(w, "formatCombo")),
          simpleEffect(control<QRadioButton>(w, "simpleEffect")),
          quadtreeEffect(control<QRadioButton>(w, "quadtreeEffect")),
          scaleSlider(control<QSlider>(w, "scaleSlider")),
          scaleSpin(control<QSpinBox>(w, "scaleSpin")),
          chooseDestinationButton(control<QToolButton>(w, "chooseDestinationButton")),
          destinationEdit(control<QLineEdit>(w, "destinationEdit")),
          convertButton(control<QPushButton>(w, "convertButton")),
          commandLog(control<QPlainTextEdit>(w, "commandLog")),
          statusText(control<QLabel>(w, "statusText")),
          summaryText(control<QLabel>(w, "summaryText")),
          batchProgress(control<QProgressBar>(w, "batchProgress")),
          actionClear(control<QAction>(w, "actionClear")),
          actionAddFiles(control<QAction>(w, "actionAddFiles")),
          actionAddFolder(control<QAction>(w, "actionAddFolder")),
          actionAddFolderTree(control<QAction>(w, "actionAddFolderTree")),
          actionKeepFolderStructure(control<QAction>(w, "actionKeepFolderStructure")),
          actionExit(control<QAction>(w, "actionExit")),
          actionShowPreview(control<QAction>(w, "actionShowPreview")),
          actionKeepCameraInformation(control<QAction>(w, "actionKeepCameraInformation")),
          actionUndo(control<QAction>(w, "actionUndo")),
          actionConvertFailedAgain(control<QAction>(w, "actionConvertFailedAgain")),
          actionRemoveConverted(control<QAction>(w, "actionRemoveConverted")),
          actionOutputNames(control<QAction>(w, "actionOutputNames")),
          actionResetToDefaults(control<QAction>(w, "actionResetToDefaults")),
          actionOnlineHelp(control<QAction>(w, "actionOnlineHelp")),
          actionUpdateNotifications(control<QAction>(w, "actionUpdateNotifications")),
          actionOpen(control<QAction>(w, "actionOpen")),
          actionOpenFolderLocation(control<QAction>(w, "actionOpenFolderLocation")),
          actionProperties(control<QAction>(w, "actionProperties")),
          actionDeleteSelected(control<QAction>(w, "actionDeleteSelected")),
          actionDeleteAll(control<QAction>(w, "actionDeleteAll"))
    {
    }

    QToolButton *addFilesButton;
    QToolButton *addFolderButton;
    QToolButton *helpButton;
    widgets::ImageListWidget *imageList;
    QToolButton *moveUpButton;
    QToolButton *moveDownButton;
    QToolButton *moveToTopButton;
    QToolButton *moveToBottomButton;
    widgets::PreviewPane *previewPane;
    QComboBox *formatCombo;
    QRadioButton *simpleEffect;
    QRadioButton *quadtreeEffect;
    QSlider *scaleSlider;
    QSpinBox *scaleSpin;
    QToolButton *chooseDestinationButton;
    QLineEdit *destinationEdit;
    QPushButton *convertButton;
    QPlainTextEdit *commandLog;
    QLabel *statusText;
    QLabel *summaryText;
    QProgressBar *batchProgress;
    QAction *actionClear;
    QAction *actionAddFiles;
    QAction *actionAddFolder;
    QAction *actionAddFolderTree;
    QAction *actionKeepFolderStructure;
    QAction *actionExit;
    QAction *actionShowPreview;
    QAction *actionKeepCameraInformation;
    QAction *actionUndo;
    QAction *actionConvertFailedAgain;
    QAction *actionRemoveConverted;
    QAction *actionOutputNames;
    QAction *actionResetToDefaults;
    QAction *actionOnlineHelp;
    QAction *actionUpdateNotifications;
    QAction *actionOpen;
    QAction *actionOpenFolderLocation;
    QAction *actionProperties;
    QAction *actionDeleteSelected;
    QAction *actionDeleteAll;
};

// A main window over a folder of its own ("app" in a fresh temporary
// folder), with dialogs and a shell that record what they are asked: what
// every window test sets up, and the steps a user takes in most of them.
class MainWindowFixture
{
protected:
    // A fresh folder, dialogs and shell; no window yet.
    void setUpFolder();
    // The window over that folder, made but not shown.
    void makeWindow();
    // Made, sized 700 x 600 and shown.
    void openWindow();
    void closeWindow();

    MainWindowControls &ui() { return *m_ui; }
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QString status() const { return m_ui->statusText->text(); }
    // A PNG picture at `relative` whatever its name says (readers look at
    // the content too), its folders made.
    QString picture(const QString &relative, QSize size = {48, 36});
    // Adds files through "Add Files" and its dialog, and waits until each
    // has given a row or a message box.
    void add(const QStringList &files);
    void clickRow(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_appFolder;
    RecordingDialogs m_dialogs;
    RecordingShell m_shell;
    // Given to the windows made from here on; none: the desktop hears nothing.
    desktop::DesktopNotifier *m_notifier = nullptr;
    std::unique_ptr<app::MainWindow> m_form;
    std::unique_ptr<MainWindowControls> m_ui;
};
