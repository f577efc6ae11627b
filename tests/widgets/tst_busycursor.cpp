/*
 * Checks that several holders of a busy cursor don't disturb one another, by driving BusyCursor
 * objects and reading the application's override cursor back after each change.
 */
#include "widgets/busycursor.h"

#include <QApplication>
#include <QTest>

#include <optional>

namespace {

bool cursorIsBusy()
{
    // Null when no override is set, hence the test before the shape is read.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BusyCursor;
}

} // namespace

class BusyCursorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachWorkTakesBackOnlyItsOwn()
    {
        widgets::BusyCursor checks;
        // Optional, so that it can be destroyed midway while checks lives on.
        std::optional<widgets::BusyCursor> batch(std::in_place);
        checks.setBusy(true);
        checks.setBusy(true); // told twice, taken back once
        batch->setBusy(true);
        checks.setBusy(false);
        QVERIFY(cursorIsBusy());
        // checks has nothing left to take back; batch's cursor must survive this.
        checks.setBusy(false);
        QVERIFY(cursorIsBusy());

        batch.reset(); // gone while busy
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void showsTheShapeItWasGiven()
    {
        {
            widgets::BusyCursor blocking(Qt::WaitCursor);
            blocking.setBusy(true);
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // blocking went out of scope still busy, so its destructor alone must have restored the
        // cursor.
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(BusyCursorTest)
#include "tst_busycursor.moc"
