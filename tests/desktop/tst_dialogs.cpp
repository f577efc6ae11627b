/*
 * Checks how desktop::nameFilters turns a string of names and patterns parted by | into Qt's
 * filter list: semicolons become blanks, the patterns go into parentheses, and *.* becomes *.
 */
#include "desktop/dialogs.h"

#include <QTest>

// What the program's dialogs are given.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogTexts()
    {
        QCOMPARE(desktop::nameFilters(QStringLiteral(
                     "Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff|All Files|*.*")),
                 QStringList(
                     {QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff)"),
                      QStringLiteral("All Files (*)")}));
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_dialogs.moc"
