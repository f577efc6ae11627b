#pragma once

#include <QAction>
#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>

#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

// Finds a window's control by its object name, as a user finds it by what
// it reads. A name that is missing, or names a control of another kind,
// ends the test run with a message that says which.
template <typename T> T *control(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s named \"%s\"", window->metaObject()->className(),
               T::staticMetaObject.className(), name);
    return found;
}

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
          actionExit(control<QAction>(w, "actionExit")),
          actionShowPreview(control<QAction>(w, "actionShowPreview")),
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
    QAction *actionExit;
    QAction *actionShowPreview;
    QAction *actionResetToDefaults;
    QAction *actionOnlineHelp;
    QAction *actionUpdateNotifications;
    QAction *actionOpen;
    QAction *actionOpenFolderLocation;
    QAction *actionProperties;
    QAction *actionDeleteSelected;
    QAction *actionDeleteAll;
};
