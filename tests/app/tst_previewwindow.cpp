#include "app/previewcontroller.h"
#include "mainwindowfixture.h"
#include "pipeline/preview.h"
#include "pipeline/previewregion.h"
#include "testfiles.h"
#include "widgets/imagelistwidget.h"
#include "widgets/previewpane.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// G'MIC takes its time on a busy machine.
constexpr int ToolWait = 120000;

} // namespace

// The preview pane in the window, with the real G'MIC and its warm worker:
// whatever the user does, it shows a preview of the current row with the
// effect and scale chosen, or one being made of it, or nothing.
class TestPreviewWindow : public QObject, private MainWindowFixture
{
    Q_OBJECT

    widgets::PreviewPane &pane() { return *m_ui->previewPane; }
    QString tools() const { return m_appFolder + QStringLiteral("/gmic"); }
    // The real tool and worker, which never wait.
    QString referenceTools() const { return path(QStringLiteral("reference")); }

    // What the pane may show at any moment: nothing, or a picture of the
    // current row.
    bool paneIsRight()
    {
        return pane().image().isNull() || pane().source() == ui().imageList->currentPath();
    }
    // Waits until the pane shows a finished preview of `file` (out of a
    // batch, the status bar clears as it is shown).
    bool waitForPreviewOf(const QString &file)
    {
        const auto shown = [&] {
            return pane().source() == file && !pane().image().isNull() &&
                   (status().isEmpty() || status().startsWith(QStringLiteral("Processing")));
        };
        return QTest::qWaitFor(shown, ToolWait);
    }
    // The picture the pane must show for these choices at its present size,
    // made apart from the window by the same pipeline.
    void expectedPreview(const QString &file, pipeline::Effect effect, int scale, QImage *picture)
    {
        pipeline::Preview preview;
        QSignalSpy ready(&preview, &pipeline::Preview::ready);
        QSignalSpy failed(&preview, &pipeline::Preview::failed);
        QDir().mkpath(path(QStringLiteral("private")));
        preview.request({file, effect, scale,
                         (QSizeF(pane().size()) * pane().devicePixelRatioF()).toSize(),
                         referenceTools(), path(QStringLiteral("private"))});
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() || !failed.isEmpty(), ToolWait);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        *picture = ready.first().first().value<QImage>();
    }

    QToolButton *paneButton(const char *name) { return control<QToolButton>(m_form.get(), name); }
    QAction *action(const char *name) { return control<QAction>(m_form.get(), name); }
    // The regions of every preview shown from now on, in turn.
    std::shared_ptr<QList<QList<QRect>>> shownAreas()
    {
        auto shown = std::make_shared<QList<QList<QRect>>>();
        const auto *previews = m_form->findChild<app::PreviewController *>();
        if (!previews)
            return {};
        connect(&previews->preview(), &pipeline::Preview::ready, m_form.get(),
                [shown](const QImage &, const pipeline::PreviewRequest &request) {
                    *shown << request.areas;
                });
        return shown;
    }
    // Drags on the pane between two points of the picture (in its pixels).
    void dragOnPicture(QPointF from, QPointF to)
    {
        const QTransform onPane = pane().pictureToPane();
        const QPoint start = onPane.map(from).toPoint();
        const QPoint end = onPane.map(to).toPoint();
        QTest::mousePress(&pane(), Qt::LeftButton, {}, start);
        QTest::mouseMove(&pane(), (start + end) / 2);
        QTest::mouseMove(&pane(), end);
        QTest::mouseRelease(&pane(), Qt::LeftButton, {}, end);
    }
    // `actual` is `expected` give or take a pixel of the pane's rounding.
    static bool near(const QList<QRect> &actual, const QRect &expected, int slack)
    {
        if (actual.size() != 1)
            return false;
        const QRect &area = actual.first();
        return std::abs(area.left() - expected.left()) <= slack &&
               std::abs(area.top() - expected.top()) <= slack &&
               std::abs(area.right() - expected.right()) <= slack &&
               std::abs(area.bottom() - expected.bottom()) <= slack;
    }
    QImage drawn() { return pane().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The pane draws `picture` where it fits the effect's picture, enlarged
    // as the pane enlarges it (the screen's pixels are the test's: one to
    // one).
    bool showsFitted(const QImage &picture)
    {
        const QRect target = widgets::fittedRect(pane().image().size(), pane().rect());
        return drawn().copy(target) ==
               picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    }
    // The pane draws `picture` pixel for pixel, in its middle.
    bool showsActualSize(const QImage &picture)
    {
        const QPoint at((pane().width() - picture.width()) / 2,
                        (pane().height() - picture.height()) / 2);
        return drawn().copy(QRect(at, picture.size())) ==
               picture.convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        setUpFolder();
        QVERIFY(QDir().mkpath(tools()));
        // The tool and the worker wait to start while a file "hold" lies in
        // the test's folder, so a test can act during a batch: the batch's
        // workers start with it, the preview's before.
        const QByteArray hold = "#!/bin/sh\nwhile [ -e '" +
                                QFile::encodeName(path(QStringLiteral("hold"))) +
                                "' ]; do sleep 0.02; done\nexec '";
        for (const auto &[name, program] :
             {std::pair{"/gmic", GMIC_EXECUTABLE}, std::pair{"/gmic-worker", WORKER_EXECUTABLE}}) {
            const QString tool = tools() + QLatin1String(name);
            QVERIFY(writeFile(tool, hold + program + "' \"$@\"\n"));
            QVERIFY(QFile::setPermissions(tool,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QDir().mkpath(referenceTools()));
            QVERIFY(
                QFile::link(QString::fromLatin1(program), referenceTools() + QLatin1String(name)));
        }
        openWindow();
        ui().actionShowPreview->trigger();
    }

    void cleanup() { closeWindow(); }

    // Regions drawn on the preview belong to the current row, are asked
    // of the preview, and are taken back by the window's Undo.
    void regionsDrawnOnThePreview()
    {
        const QString a = picture(QStringLiteral("a.png"), {640, 480});
        const QString b = picture(QStringLiteral("b.png"), {320, 240});
        add({a, b});
        const auto shown = shownAreas();
        QVERIFY(shown);
        widgets::ImageListWidget &list = *ui().imageList;
        const QList<QRect> ofB{QRect(10, 20, 100, 50)};
        list.setRowAreas(1, ofB, QStringLiteral("Edit Regions"));
        clickRow(0);
        QVERIFY(waitForPreviewOf(a));
        QCOMPARE(pane().pictureSize(), QSize(640, 480));

        // The mode from the pane's button; the pane takes the keyboard.
        QAction *regions = action("actionRegions");
        QToolButton *button = paneButton("regionsButton");
        QVERIFY(button->isVisible());
        QVERIFY(regions->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(pane().isRegionsMode());
        QVERIFY(button->isChecked());
        QCOMPARE(m_form->focusWidget(), &pane());

        const qsizetype steps = list.undoStack().count();
        dragOnPicture({160, 120}, {480, 360});
        // The pane's pixels are coarser than the picture's.
        const QRect fitted = widgets::fittedRect(pane().image().size(), pane().rect());
        const int slack = int(std::ceil(640.0 / fitted.width())) + 1;
        QVERIFY2(near(list.rowAreas(0), QRect(160, 120, 320, 240), slack),
                 qPrintable(QString::number(list.rowAreas(0).size())));
        QCOMPARE(pane().areas(), list.rowAreas(0));
        QCOMPARE(list.undoStack().count(), steps + 1);
        QCOMPARE(list.markText(0), QStringLiteral("1 region"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isEmpty() && shown->last() == list.rowAreas(0), ToolWait);
        QCOMPARE(pane().source(), a);

        // Ctrl+Z takes the region back, in the list, the pane and the preview.
        QTest::keyClick(m_form.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(list.rowAreas(0).isEmpty());
        QVERIFY(pane().areas().isEmpty());
        QVERIFY(list.markText(0).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(shown->last().isEmpty(), ToolWait);

        // Drawn again, then deleted by the key and by the menu item.
        dragOnPicture({100, 100}, {200, 200});
        QCOMPARE(list.rowAreas(0).size(), 1);
        QTest::keyClick(&pane(), Qt::Key_Delete);
        QVERIFY(list.rowAreas(0).isEmpty());
        QCOMPARE(list.rowCount(), 2);
        dragOnPicture({100, 100}, {200, 200});
        QVERIFY(action("actionDeleteRegion")->isEnabled());
        action("actionDeleteRegion")->trigger();
        QVERIFY(list.rowAreas(0).isEmpty());

        // Another row: its own regions, on the pane and in its preview.
        clickRow(1);
        QCOMPARE(pane().areas(), ofB);
        QVERIFY(waitForPreviewOf(b));
        QTRY_VERIFY_WITH_TIMEOUT(shown->last() == ofB, ToolWait);

        // Esc ends the mode, and the pane's mouse compares again.
        pane().setFocus();
        QTest::keyClick(&pane(), Qt::Key_Escape);
        QVERIFY(!pane().isRegionsMode());
        QVERIFY(!regions->isChecked());
        QVERIFY(!action("actionDeleteRegion")->isEnabled());
        dragOnPicture({0, 0}, {300, 200});
        QCOMPARE(list.rowAreas(1), ofB);
    }

    void copyRegionsToSelectedRows()
    {
        const QString a = picture(QStringLiteral("a.png"), {64, 48});
        const QString b = picture(QStringLiteral("b.png"), {32, 24});
        const QString c = picture(QStringLiteral("c.png"), {128, 48});
        add({a, b, c});
        widgets::ImageListWidget &list = *ui().imageList;
        list.setRowAreas(0, {QRect(16, 12, 32, 24)}, QStringLiteral("Edit Regions"));
        QAction *copy = action("actionCopyRegions");
        clickRow(0);
        QVERIFY(!copy->isEnabled()); // nothing else is selected
        list.selectAll();
        QVERIFY(copy->isEnabled());
        const qsizetype steps = list.undoStack().count();
        copy->trigger();
        QCOMPARE(list.rowAreas(0), QList<QRect>{QRect(16, 12, 32, 24)});
        QCOMPARE(list.rowAreas(1), QList<QRect>{QRect(8, 6, 16, 12)});
        QCOMPARE(list.rowAreas(2), QList<QRect>{QRect(32, 12, 64, 24)});
        QCOMPARE(list.markText(2), QStringLiteral("1 region"));
        QCOMPARE(list.undoStack().count(), steps + 1);
        QVERIFY(ui().actionUndo->isEnabled());
        ui().actionUndo->trigger();
        QVERIFY(list.rowAreas(1).isEmpty());
        QVERIFY(list.rowAreas(2).isEmpty());
        QCOMPARE(list.rowAreas(0), QList<QRect>{QRect(16, 12, 32, 24)});
        QCOMPARE(list.rowCount(), 3);
    }

    void thePaneNeverShowsAnotherPicture()
    {
        const QString a = picture(QStringLiteral("a.png"), {64, 48});
        const QString b = picture(QStringLiteral("b.png"), {20, 30});
        const QString c = picture(QStringLiteral("c.png"), {30, 20});
        add({a, b, c});

        clickRow(0);
        QVERIFY(waitForPreviewOf(a));
        QCOMPARE(pane().image().size(), QSize(64, 48));
        clickRow(1);
        QVERIFY(paneIsRight());
        QVERIFY(waitForPreviewOf(b));
        QCOMPARE(pane().image().size(), QSize(20, 30));

        // Preview off and on again: nothing of before first.
        ui().actionShowPreview->trigger();
        QVERIFY(pane().isHidden());
        QVERIFY(pane().image().isNull());
        clickRow(0);
        ui().actionShowPreview->trigger();
        QVERIFY(paneIsRight());
        QVERIFY(waitForPreviewOf(a));

        // A picture that cannot be previewed any more, after a good one.
        QVERIFY(writeFile(c, "no longer a picture"));
        clickRow(2);
        QVERIFY(paneIsRight());
        QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QStringLiteral("No preview: ")), ToolWait);
        QVERIFY(pane().image().isNull());

        // The previewed row removed: the row that becomes current is
        // previewed.
        clickRow(1);
        QVERIFY(waitForPreviewOf(b));
        ui().actionDeleteSelected->trigger();
        QCOMPARE(ui().imageList->paths(), (QStringList{a, c}));
        QVERIFY(paneIsRight());

        // Clear, then a new list: nothing of the old one.
        clickRow(0);
        QVERIFY(waitForPreviewOf(a));
        ui().actionClear->trigger();
        QVERIFY(pane().isHidden());
        QVERIFY(pane().image().isNull());
        add({b});
        clickRow(0);
        QVERIFY(paneIsRight());
        QVERIFY(waitForPreviewOf(b));
    }

    // The keyboard moves the preview as a click does.
    void followsTheKeyboard()
    {
        const QString a = picture(QStringLiteral("a.png"), {64, 48});
        const QString b = picture(QStringLiteral("b.png"), {20, 30});
        add({a, b});
        clickRow(0);
        QVERIFY(waitForPreviewOf(a));
        ui().imageList->setFocus();
        QTest::keyClick(ui().imageList, Qt::Key_Down);
        QVERIFY(paneIsRight());
        QVERIFY(waitForPreviewOf(b));
        QTest::keyClick(ui().imageList, Qt::Key_Home);
        QVERIFY(waitForPreviewOf(a));
    }

    // A larger pane gets a picture made for its size, not an enlargement.
    void sharpAtAnyPaneSize()
    {
        const QString photo = picture(QStringLiteral("photo.png"), {1600, 1200});
        add({photo});
        clickRow(0);
        QVERIFY(waitForPreviewOf(photo));
        const auto fitted = [this] {
            return pipeline::previewSize(
                {1600, 1200}, (QSizeF(pane().size()) * pane().devicePixelRatioF()).toSize());
        };
        // The pane takes its place as the first preview is made.
        QTRY_COMPARE_WITH_TIMEOUT(pane().image().size(), fitted(), ToolWait);
        const QSize before = pane().image().size();

        m_form->resize(1100, 900);
        auto *splitter = qobject_cast<QSplitter *>(pane().parentWidget());
        QVERIFY(splitter);
        splitter->setSizes({200, 600});
        QTRY_VERIFY_WITH_TIMEOUT(pane().image().size() == fitted(), ToolWait);
        QVERIFY(pane().image().height() > before.height() * 2);
    }

    // The warm worker runs beside a batch: previews come during it, and at
    // its end the pane shows what is chosen then.
    void previewsDuringABatch()
    {
        const QString a = picture(QStringLiteral("a.png"), {64, 48});
        const QString b = picture(QStringLiteral("b.png"), {40, 30});
        add({a, b});
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        // The preview's worker has started before the hold.
        clickRow(0);
        QVERIFY(waitForPreviewOf(a));
        QVERIFY(writeFile(path(QStringLiteral("hold")), ""));
        ui().convertButton->click();
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Stop"));

        clickRow(1);
        QVERIFY(waitForPreviewOf(b));
        // Quadtree takes long on small pictures at large scales: a small one.
        ui().quadtreeEffect->click();
        ui().scaleSlider->setValue(3);
        QImage during;
        expectedPreview(b, pipeline::Effect::Quadtree, 3, &during);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(pane().image(), during, ToolWait);
        QCOMPARE(ui().convertButton->text(), QStringLiteral("Stop"));

        ui().simpleEffect->click();
        ui().scaleSlider->setValue(12);
        QVERIFY(QFile::remove(path(QStringLiteral("hold"))));
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QImage after;
        expectedPreview(b, pipeline::Effect::Simple, 12, &after);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(pane().image(), after, ToolWait);
        QCOMPARE(pane().source(), b);
    }

    // A preview asked for just before a batch ends after it: the batch's last
    // word stays in the status bar.
    void theBatchKeepsTheStatusBar()
    {
        const QString a = picture(QStringLiteral("a.png"), {64, 48});
        add({a});
        ui().destinationEdit->setText(path(QStringLiteral("out")));
        clickRow(0);
        QCOMPARE(status(), QStringLiteral("Generating Preview Image..."));
        ui().convertButton->click();
        ui().convertButton->click(); // "Stop" before the first image starts
        QTRY_COMPARE_WITH_TIMEOUT(ui().convertButton->text(), QStringLiteral("Convert"), ToolWait);
        QCOMPARE(status(), QStringLiteral("Stopped"));
        QTRY_VERIFY_WITH_TIMEOUT(pane().source() == a && !pane().image().isNull(), ToolWait);
        QCOMPARE(status(), QStringLiteral("Stopped"));
    }

    // Pictures of 1 bit a pixel preview in their colours.
    void palettePicturesKeepTheirColours()
    {
        QImage mono(800, 600, QImage::Format_Mono);
        mono.setColorTable({qRgb(230, 10, 10), qRgb(0, 0, 0)});
        mono.fill(0);
        const QString red = path(QStringLiteral("red.png"));
        QVERIFY(mono.save(red));
        add({red});
        clickRow(0);
        QVERIFY(waitForPreviewOf(red));
        const QImage shown = pane().image().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); y += 5) {
            for (int x = 0; x < shown.width(); x += 5) {
                const QRgb pixel = shown.pixel(x, y);
                QVERIFY2(qRed(pixel) > 200 && qGreen(pixel) < 40 && qBlue(pixel) < 40,
                         qPrintable(QStringLiteral("%1,%2: #%3").arg(x).arg(y).arg(pixel, 0, 16)));
            }
        }
    }

    void typedScales_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("scale");
        QTest::newRow("above the range") << "150" << 100;
        QTest::newRow("far above") << "99999999999999999999" << 100;
        QTest::newRow("below") << "0" << 1;
        QTest::newRow("within") << "35" << 35;
    }

    // A typed scale past the range becomes the nearest one; the box, the
    // slider and settings.ini agree on it.
    void typedScales()
    {
        QFETCH(QString, typed);
        QFETCH(int, scale);
        QSpinBox &spin = *ui().scaleSpin;
        spin.setFocus();
        spin.selectAll();
        QTest::keyClicks(&spin, typed);
        QTest::keyClick(&spin, Qt::Key_Return);
        QCOMPARE(spin.value(), scale);
        QCOMPARE(spin.text(), QString::number(scale));
        QCOMPARE(ui().scaleSlider->value(), scale);
        QVERIFY(readFile(m_form->settingsFolder() + QStringLiteral("settings.ini"))
                    .contains("Scale=" + QByteArray::number(scale) + "\r\n"));
    }

    void holdingOrComparingShowsTheOriginal_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as it is") << QSize(64, 48);
        QTest::newRow("reduced to the pane") << QSize(1400, 1000);
    }

    // The original the effect ran on takes the effect's place, pixel for
    // pixel, while the mouse button is held on the pane or while "Compare"
    // is on.
    void holdingOrComparingShowsTheOriginal()
    {
        QFETCH(QSize, size);
        const QString file = picture(QStringLiteral("a.png"), size);
        add({file});
        clickRow(0);
        QVERIFY(waitForPreviewOf(file));
        // The reduced copy is what the effect ran on (made anew when the pane
        // settles at another size).
        const auto original = [&] {
            return QImage(file)
                .scaled(pane().image().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage effect = pane().image();
        QCOMPARE(pane().original().convertToFormat(QImage::Format_RGB32), original());
        QVERIFY(effect.convertToFormat(QImage::Format_RGB32) != original());
        QVERIFY(showsFitted(effect));

        const QPoint middle = pane().rect().center();
        QTest::mousePress(&pane(), Qt::LeftButton, {}, middle);
        QVERIFY(showsFitted(original()));
        QTest::mouseRelease(&pane(), Qt::LeftButton, {}, middle);
        QVERIFY(showsFitted(effect));

        QToolButton *compare = paneButton("compareButton");
        QVERIFY(compare->isVisible());
        compare->click();
        QVERIFY(showsFitted(original()));
        // A new scale is made meanwhile; the original stays in view.
        ui().scaleSpin->setValue(12);
        QTRY_VERIFY_WITH_TIMEOUT(pane().image() != effect && status().isEmpty(), ToolWait);
        QCOMPARE(pane().original().convertToFormat(QImage::Format_RGB32), original());
        QVERIFY(showsFitted(original()));
        compare->click();
        QVERIFY(showsFitted(pane().image()));
        QVERIFY(!showsFitted(original()));

        // The pane's buttons go with it.
        ui().actionShowPreview->trigger();
        QVERIFY(!compare->isVisible());
        QVERIFY(!paneButton("actualSizeButton")->isVisible());
    }

    // A part of the picture at full size: one pixel of it to one of the
    // screen, the effect worked out on it, the original under the mouse
    // button; a drag moves it, a double click on the whole picture chooses
    // it.
    void theOneToOneViewShowsPicturePixelsUnscaled()
    {
        const QSize size(900, 700);
        const QString file = picture(QStringLiteral("big.png"), size);
        const QImage whole = QImage(file).convertToFormat(QImage::Format_RGB32);
        add({file});
        clickRow(0);
        QVERIFY(waitForPreviewOf(file));
        QToolButton *actual = paneButton("actualSizeButton");
        QVERIFY(actual->isVisible());
        actual->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane().isActualSize(), ToolWait);
        const QSize view = pane().size();
        QRect region = pipeline::regionAround({450, 350}, view, size);
        QCOMPARE(region.size(), view.boundedTo(size));
        QCOMPARE(pane().image().size(), region.size());
        QCOMPARE(pane().original().convertToFormat(QImage::Format_RGB32), whole.copy(region));
        QVERIFY(showsActualSize(pane().image()));
        QVERIFY(pane().image().convertToFormat(QImage::Format_RGB32) != whole.copy(region));

        const QPoint middle = pane().rect().center();
        QTest::mousePress(&pane(), Qt::LeftButton, {}, middle);
        QVERIFY(showsActualSize(whole.copy(region)));
        QTest::mouseRelease(&pane(), Qt::LeftButton, {}, middle);
        QVERIFY(showsActualSize(pane().image()));

        // Dragged up and left: the part further down and right comes.
        const QPoint to = middle - QPoint(40, 20);
        QTest::mousePress(&pane(), Qt::LeftButton, {}, middle);
        QTest::mouseMove(&pane(), middle - QPoint(20, 10));
        QTest::mouseMove(&pane(), to);
        QTest::mouseRelease(&pane(), Qt::LeftButton, {}, to);
        region =
            pipeline::regionAround(pipeline::regionCentre(region) + QPoint(40, 20), view, size);
        QTRY_COMPARE_WITH_TIMEOUT(pane().original().convertToFormat(QImage::Format_RGB32),
                                  whole.copy(region), ToolWait);
        QVERIFY(showsActualSize(pane().image()));

        // The whole picture again; a double click on its top left corner
        // shows that corner at 1:1.
        actual->click();
        QTRY_VERIFY_WITH_TIMEOUT(!pane().isActualSize() && !pane().image().isNull(), ToolWait);
        const QRect fitted = widgets::fittedRect(pane().image().size(), pane().rect());
        QTest::mouseDClick(&pane(), Qt::LeftButton, {}, fitted.topLeft());
        QVERIFY(actual->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(pane().isActualSize(), ToolWait);
        QCOMPARE(pane().original().convertToFormat(QImage::Format_RGB32),
                 whole.copy(QRect(QPoint(), region.size())));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
