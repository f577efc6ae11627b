/*
 * Checks in two table-driven tests how a result's file name is made from a pattern and what
 * becomes of a name that is taken. The first feeds patterns to OutputNames::fileName and compares
 * either the finished name or the start of the refusal. The second fills a fresh temporary folder
 * and a set of held paths, then asks OutputNames::choose for a path under both rules. No picture
 * is converted here, so the rows depend on nothing but names.
 */
#include "pipeline/outputnames.h"
#include "testfiles.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace pipeline;

// Result names from a pattern, and what a taken name does.
class TestOutputNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The names patterns give "photo" at scale 20 as the third picture, and
    // the patterns refused with their reason.
    void namePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // the file name; none when refused
        QTest::addColumn<QString>("problem");  // how the refusal begins
        // A row made here leaves the problem empty, which the test reads as "must not be refused",
        // not as "any problem will do".
        const auto named = [](const char *row, const QString &pattern, Effect effect,
                              const char *format, const char *expected) {
            QTest::newRow(row) << pattern << effect << QString::fromUtf8(format)
                               << QString::fromUtf8(expected) << QString();
        };
        const auto refused = [](const char *row, const QString &pattern, const char *problem) {
            QTest::newRow(row) << pattern << Effect::Simple << QStringLiteral("PNG") << QString()
                               << QString::fromUtf8(problem);
        };
        named("default", OutputNames::defaultPattern(), Effect::Simple, "JPG", "photo.jpg");
        named("every placeholder", "{name}-{effect}-{scale}-{n}", Effect::Quadtree, "WEBP",
              "photo-quadtree-20-3.webp");
        named("simple", "{effect}", Effect::Simple, "PNG", "simple.png");
        named("text, a placeholder twice", "Bild {n} von {n}", Effect::Simple, "TIFF",
              "Bild 3 von 3.tiff");
        // The dot of the extension joins those of the text: "..photo.." and ".png" make
        // "..photo...png", so dots at the edges are kept.
        named("dots among text", "..{name}..", Effect::Simple, "PNG", "..photo...png");
        named("no placeholder", "same", Effect::Simple, "PNG", "same.png");
        const QString separators =
            QStringLiteral("a name cannot hold / or \\: results stay in the destination folder");
        refused("parent folder", "../x", qPrintable(separators));
        refused("absolute", "/abs/{name}", qPrintable(separators));
        refused("subfolder", "{name}/x", qPrintable(separators));
        refused("backslash", "..\\{name}", qPrintable(separators));
        refused("dot dot", "..", "a name of dots alone stands for a folder");
        refused("dot", ".", "a name of dots alone stands for a folder");
        refused("empty", "", "the pattern is empty");
        refused("blanks", " \t ", "the pattern is empty");
        refused("trailing blank", "{name} ", "the pattern begins or ends with a blank");
        // The zero character is added by itself because a C string holding it would end there, and
        // the row would test plain "a".
        refused("NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("{n}"),
                "a name cannot hold control characters");
        refused("line break", "{name}\n", "the pattern begins or ends");
        refused("line break within", "a\nb", "a name cannot hold control characters");
        refused("unknown", "{unknown}",
                "{unknown} is no placeholder: use {name}, {effect}, "
                "{scale} or {n}");
        refused("placeholders are lower case", "{Name}", "{Name} is no placeholder");
        refused("empty braces", "x{}", "{} is no placeholder");
        refused("unclosed", "{name", "a { has no closing }");
        refused("unopened", "name}", "a } has no opening {");
        // The limit counts the extension too: 252 letters and the four of ".png" make 256 bytes,
        // one more than fits.
        refused("too long", QString(252, u'x'),
                "the name the pattern gives is too long (256 "
                "bytes; at most 255)");
    }

    void namePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(Effect, effect);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QFETCH(QString, problem);
        const ResultName name = OutputNames::fileName(
            pattern, {.name = "photo", .effect = effect, .scale = 20, .number = 3}, format);
        QCOMPARE(name.fileName, expected);
        // Any text starts with an empty string, so the first half alone would pass an unexpected
        // refusal in the rows that expect a name. Comparing the two for emptiness closes that gap.
        QVERIFY2(name.problem.startsWith(problem) && name.problem.isEmpty() == problem.isEmpty(),
                 qPrintable(name.problem));
        // The pattern alone is refused for what does not hang on the picture.
        const bool ofThePattern = !problem.startsWith(QStringLiteral("the name the pattern"));
        // Length depends on the picture's name and the format, so the pattern checked alone must
        // come out without a problem in the "too long" row and with the very same text in the
        // other refusals.
        QCOMPARE(OutputNames::problem(pattern), ofThePattern ? name.problem : QString());
    }

    // A taken name: on disk (files; folders in "/") or held by a picture of
    // the same batch still being converted ("!").
    void takenNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("skips");
        QTest::addColumn<QString>("expected"); // none: skipped
        QTest::addColumn<QString>("reason");
        const QString onDisk = QStringLiteral("skipped: the destination already holds same.png");
        const QString held =
            QStringLiteral("skipped: another picture of this batch takes the name same.png");
        QTest::newRow("free, numbers") << QStringList() << false << "same.png" << QString();
        QTest::newRow("free, skips") << QStringList() << true << "same.png" << QString();
        // Numbering starts at 2 and goes on to the first free one: with "same.png" and "same
        // (2).png" on disk the choice is "same (3).png".
        QTest::newRow("taken, numbers")
            << QStringList{"same.png", "same (2).png"} << false << "same (3).png" << QString();
        QTest::newRow("taken, skips") << QStringList{"same.png"} << true << QString() << onDisk;
        QTest::newRow("a folder, skips") << QStringList{"same.png/"} << true << QString() << onDisk;
        // Two pictures that a pattern gives the same name.
        QTest::newRow("held, numbers")
            << QStringList{"same.png!"} << false << "same (2).png" << QString();
        QTest::newRow("held, skips") << QStringList{"same.png!"} << true << QString() << held;
    }

    void takenNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(bool, skips);
        QFETCH(QString, expected);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QSet<QString> held;
        for (const QString &name : existing) {
            // A trailing mark is not part of the name. A held name exists just in the set, with
            // nothing on disk, so a choice that looked at the disk alone would miss it.
            if (name.endsWith(u'!'))
                held.insert(dir.filePath(name.chopped(1)));
            else if (name.endsWith(u'/'))
                QVERIFY(QDir(dir.path()).mkpath(name));
            else
                QVERIFY(writeFile(dir.filePath(name), "the user's own file"));
        }
        const OutputChoice choice =
            OutputNames::choose(dir.filePath(QStringLiteral("same.png")),
                                skips ? TakenNames::Skip : TakenNames::AddNumber, held);
        // Joining an empty name to the folder would give the folder's own path, so a skipped row
        // is compared with an empty string.
        QCOMPARE(choice.path, expected.isEmpty() ? QString() : dir.filePath(expected));
        QCOMPARE(choice.skipReason, reason);
    }
};

// Needs no display: the tests run with a core application alone.
QTEST_GUILESS_MAIN(TestOutputNames)
#include "tst_outputnames.moc"
