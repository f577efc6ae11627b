/*
 * Checks that one set of batch choices leads to the same work wherever it is filled in. The tests
 * follow the choices through the program: their defaults, the lookup of an effect by its word, the
 * image made from choices and a picture, and the checks that must pass before a batch starts. The
 * table-driven tests pair a _data method that fills rows with a method of the same name that runs
 * once for each row. Every row works in a new temporary folder, so nothing one row leaves on disk
 * can reach the next.
 */
#include "pipeline/areas.h"
#include "pipeline/batch.h"
#include "pipeline/batchchoices.h"
#include "pipeline/preview.h"
#include "pipeline/privatefolder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace pipeline;

// Lets Qt carry these types in a QVariant, which the columns and QFETCH of the tables below depend
// on. The macro specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(pipeline::BatchHindrance::Kind)
Q_DECLARE_METATYPE(std::optional<pipeline::Effect>)
Q_DECLARE_METATYPE(QList<pipeline::PictureRegion>)

namespace {

// Builds a region measured in pixels. The text is kept beside the rectangle because a refusal
// names the region by it, as the row with "300,0,10,10" expects.
PictureRegion pixels(const QString &given, const QRect &rect)
{
    return {given, QRectF(rect), false};
}

// Builds a region measured in percent of the picture, so {50, 0, 50, 100} means the right half
// whatever the picture's size.
PictureRegion percent(const QString &given, const QRectF &rect)
{
    return {given, rect, true};
}

} // namespace

// One batch's choices, whoever fills them: the window or the command line.
class TestBatchChoices : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Usable only once init() has made the folder; before that the pointer is null.
    QString path(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    // Qt Test calls this before each row of a table too. Assigning the new folder deletes the one
    // before it, so links and files can be made again under the same names.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // What nobody chose is the same wherever a batch's values pass: the
    // image, the job and the preview start from the choices' defaults.
    void theDefaultsAgree()
    {
        const BatchChoices choices;
        // The default format has to be the first entry of the format list, and the default effect
        // the first of the effect list. Reordering either list without changing the defaults fails
        // here.
        QCOMPARE(choices.format, QString(outputFormats().front().name));
        QCOMPARE(pixelEffects().front().effect, choices.effect);
        // An empty text from problem() means the pattern can be used.
        QVERIFY(OutputNames::problem(choices.namePattern).isEmpty());

        const BatchImage image;
        const ConversionJob job;
        const PreviewRequest preview;
        const NameFields fields;
        // Each pair takes the effect and scale of one type, so a type that gains its own different
        // default fails in the loop. A new type that carries these two values needs a pair of its
        // own here.
        for (const auto &[effect, scale] :
             {std::pair{image.effect, image.scale}, std::pair{job.effect, job.scale},
              std::pair{preview.effect, preview.scale}, std::pair{fields.effect, fields.scale}}) {
            QCOMPARE(effect, choices.effect);
            QCOMPARE(scale, choices.scale);
        }
        QCOMPARE(image.quality, choices.quality);
        QCOMPARE(job.quality, choices.quality);
        QCOMPARE(image.takenNames, choices.takenNames);
        QCOMPARE(image.namePattern, choices.namePattern);
        QCOMPARE(image.keepsCameraInformation, choices.keepsCameraInformation);
    }

    // Each effect has one word, for the command line and the {effect}
    // token alike, and one command of the tool.
    void theEffects_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<std::optional<Effect>>("effect"); // none: no effect's word
        QTest::addColumn<QString>("toolCommand");
        QTest::newRow("simple") << "simple" << std::optional(Effect::Simple) << "pixelize";
        // The lookup ignores case, yet the found word and the file name must be in lower case:
        // "QuadTree" has to give "quadtree" and "a-quadtree.png".
        QTest::newRow("Quadtree, any case")
            << "QuadTree" << std::optional(Effect::Quadtree) << "fx_quadtree";
        QTest::newRow("the shown name") << "Simple" << std::optional(Effect::Simple) << "pixelize";
        QTest::newRow("another word") << "blur" << std::optional<Effect>() << QString();
        // The beginning of a word is not enough; only the whole word finds an effect.
        QTest::newRow("a word's start") << "quad" << std::optional<Effect>() << QString();
    }
    void theEffects()
    {
        QFETCH(QString, word);
        QFETCH(std::optional<Effect>, effect);
        QFETCH(QString, toolCommand);
        const PixelEffect *found = findPixelEffect(word);
        // Rows without an effect end after this comparison, which keeps the dereference of the
        // optional below to rows that hold a value.
        QCOMPARE(found != nullptr, effect.has_value());
        if (!found)
            return;
        QCOMPARE(found->effect, *effect);
        // Compares addresses, not contents: the lookup by word and the lookup by effect must lead
        // to the same entry, so the two can never describe an effect differently.
        QCOMPARE(&pixelEffect(*effect), found);
        QCOMPARE(QString(found->word), word.toLower());
        // A result's name holds the word, whatever the user typed.
        QCOMPARE(OutputNames::fileName(QStringLiteral("{name}-{effect}"),
                                       {.name = QStringLiteral("a"), .effect = *effect},
                                       QStringLiteral("PNG"))
                     .fileName,
                 QStringLiteral("a-%1.png").arg(word.toLower()));
        QVERIFY(makeToolCommand(*effect, 5, QStringLiteral("in.png"), QStringLiteral("out.png"))
                    .arguments.contains(toolCommand));
    }

    // The picture and the choices make the image; the regions given for
    // every picture come first, placed on its size, then its own areas.
    void theImageOfAPicture_data()
    {
        QTest::addColumn<bool>("keepsStructure");
        QTest::addColumn<QList<PictureRegion>>("regions");
        QTest::addColumn<QList<QRect>>("own");
        QTest::addColumn<QList<QRect>>("areas"); // of the image
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("misfit"); // the region that fails the picture
        QTest::newRow("whole picture, structure kept")
            << true << QList<PictureRegion>() << QList<QRect>() << QList<QRect>() << "2024/May"
            << QString();
        QTest::newRow("structure not kept") << false << QList<PictureRegion>() << QList<QRect>()
                                            << QList<QRect>() << QString() << QString();
        // On the picture of 200 x 100 the second region starts at 50% of 200, which is 100, and is
        // 100 wide and 100 high. The expected list also fixes the order: given regions first, then
        // the picture's own area.
        QTest::newRow("regions, then its own areas")
            << false
            << QList<PictureRegion>{pixels("0,0,10,5", {0, 0, 10, 5}),
                                    percent("50%,0%,50%,100%", {50, 0, 50, 100})}
            << QList<QRect>{{1, 1, 2, 2}}
            << QList<QRect>{{0, 0, 10, 5}, {100, 0, 100, 100}, {1, 1, 2, 2}} << QString()
            << QString();
        // On 200 x 100 this gives x = 20, y = 10, a width of 0.5% of 200 = 1 and a height of 1% of
        // 100 = 1.
        QTest::newRow("a percentage widened to whole pixels")
            << false << QList<PictureRegion>{percent("10%,10%,0.5%,1%", {10, 10, 0.5, 1})}
            << QList<QRect>() << QList<QRect>{{20, 10, 1, 1}} << QString() << QString();
        // The first region fits, but the second starts at x = 300 on a picture 200 wide. One
        // misfit refuses the whole image, and the refusal must name the second region, not the
        // first.
        QTest::newRow("a region beside the picture")
            << false
            << QList<PictureRegion>{pixels("0,0,10,5", {0, 0, 10, 5}),
                                    pixels("300,0,10,10", {300, 0, 10, 10})}
            << QList<QRect>{{1, 1, 2, 2}} << QList<QRect>() << QString() << "300,0,10,10";
    }
    void theImageOfAPicture()
    {
        QFETCH(bool, keepsStructure);
        QFETCH(QList<PictureRegion>, regions);
        QFETCH(QList<QRect>, own);
        QFETCH(QList<QRect>, areas);
        QFETCH(QString, subfolder);
        QFETCH(QString, misfit);
        // Scale, block size and quality have three different numbers, so a value copied into the
        // wrong field shows up. The typed destination differs from the folder handed to
        // makeBatchImage, and the image must carry the latter.
        const BatchChoices choices{.effect = Effect::Quadtree,
                                   .scale = 12,
                                   .blockSize = 7,
                                   .format = QStringLiteral("WEBP"),
                                   .quality = 33,
                                   .destination = QStringLiteral("~/typed"),
                                   .keepsCameraInformation = true,
                                   .keepsFolderStructure = keepsStructure,
                                   .namePattern = QStringLiteral("{n}-{name}"),
                                   .takenNames = TakenNames::Skip,
                                   .regions = regions};
        const QSize size(200, 100);
        const BatchPicture picture{platform::FileName(QStringLiteral("/in/2024/May/a.png")), size,
                                   true, QStringLiteral("2024/May"), own};
        // The result holds either an image or a misfit. The alternative is verified before
        // std::get, which would throw on the wrong one.
        const auto made = makeBatchImage(choices, picture, QStringLiteral("/out"));
        if (!misfit.isEmpty()) {
            QVERIFY(std::holds_alternative<RegionMisfit>(made));
            const RegionMisfit &refused = std::get<RegionMisfit>(made);
            QCOMPARE(refused.given, misfit);
            // The reason must be the very text that Areas::problem gives for the same rectangle
            // and size, so both places explain a misfit alike.
            QCOMPARE(refused.problem, Areas::problem(QRect(300, 0, 10, 10), size));
            QVERIFY(!refused.problem.isEmpty());
            return;
        }
        QVERIFY(std::holds_alternative<BatchImage>(made));
        const BatchImage &image = std::get<BatchImage>(made);
        QCOMPARE(image.input.shown(), QStringLiteral("/in/2024/May/a.png"));
        QCOMPARE(image.destination, QStringLiteral("/out"));
        // The picture brings "2024/May" in each row; the image keeps it only when the folder
        // structure is kept, and has an empty subfolder otherwise.
        QCOMPARE(image.subfolder, subfolder);
        QCOMPARE(image.areas, areas);
        QCOMPARE(image.size, size);
        QVERIFY(image.damaged);
        QCOMPARE(image.effect, Effect::Quadtree);
        QCOMPARE(image.scale, 12);
        QCOMPARE(image.blockSize, 7);
        QCOMPARE(image.format, QStringLiteral("WEBP"));
        QCOMPARE(image.quality, 33);
        QVERIFY(image.keepsCameraInformation);
        QCOMPARE(image.namePattern, QStringLiteral("{n}-{name}"));
        QCOMPARE(image.takenNames, TakenNames::Skip);
    }

    // The checks before a batch, in their order: the first that fails is
    // said, the private folder is made only once those before it pass, and
    // nothing is made in the user's way when one fails.
    void theChecksBeforeABatch_data()
    {
        QTest::addColumn<bool>("tool");
        QTest::addColumn<QString>("destination"); // {dir}: the test's folder
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("tempBase"); // {dir}: the test's folder
        QTest::addColumn<BatchHindrance::Kind>("kind");
        QTest::addColumn<QString>("reason"); // how it begins; {dir}: the test's folder
        QTest::addColumn<bool>("privateFolderMade");
        using Kind = BatchHindrance::Kind;
        const QString out = QStringLiteral("{dir}/out");
        const QString name = QStringLiteral("{name}");
        const QString temp = QStringLiteral("{dir}/tmp");
        QTest::newRow("ready") << true << out << name << temp << Kind::None << QString() << true;
        // Tool, destination, pattern and private folder are all wrong here, and only the missing
        // tool may be reported. The rows below put right one thing after another and so prove the
        // order of the checks.
        QTest::newRow("the tool missing, and all else wrong too")
            << false << "out"
            << "../{name}"
            << "{dir}/file/tmp" << Kind::ToolMissing << "{dir}/tool/gmic" << false;
        // The pattern is wrong as well, so this row fails if the pattern is looked at before the
        // destination.
        QTest::newRow("a relative destination")
            << true << "out"
            << "../{name}" << temp << Kind::Destination
            << "The destination folder \"out\" is not a full path" << false;
        QTest::newRow("no destination") << true << QString() << name << temp << Kind::Destination
                                        << "Unable to create directory" << false;
        // The private folder could not be made either, so the pattern must be checked before that
        // folder is asked for.
        QTest::newRow("a pattern leaving the destination")
            << true << out << "../{name}"
            << "{dir}/file/tmp" << Kind::NamePattern
            << OutputNames::problem(QStringLiteral("../{name}")) << false;
        QTest::newRow("a private folder that cannot be made")
            << true << out << name << "{dir}/file/tmp" << Kind::Folders
            << "Cannot create a private folder for the tool in {dir}/file/tmp: " << false;
        // Creating the destination is the last step, which is why the private folder already
        // exists when this row fails.
        QTest::newRow("a destination behind a file")
            << true << "{dir}/file/out" << name << temp << Kind::Folders
            << "Cannot create the destination folder {dir}/file/out: {dir}/file is a file" << true;
    }
    void theChecksBeforeABatch()
    {
        QFETCH(bool, tool);
        QFETCH(QString, destination);
        QFETCH(QString, pattern);
        QFETCH(QString, tempBase);
        QFETCH(BatchHindrance::Kind, kind);
        QFETCH(QString, reason);
        QFETCH(bool, privateFolderMade);
        // Takes the text by value because replace() changes it in place. Text without {dir}, such
        // as "out", comes back unchanged and so stays relative.
        const auto inDir = [this](QString text) {
            return text.replace(QStringLiteral("{dir}"), m_dir->path());
        };
        QVERIFY(QDir().mkpath(path(QStringLiteral("tool"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        // A plain file where a folder would be needed: nothing can be created below it, which is
        // what the rows with {dir}/file rely on.
        QVERIFY(writeFile(path(QStringLiteral("file")), "in the way"));
        if (tool)
            QVERIFY(
                QFile::link(QStringLiteral(GMIC_EXECUTABLE), path(QStringLiteral("tool/gmic"))));

        // Lives outside the callback because the callback returns a reference to its content. It
        // stays empty when the checks never ask for the folder.
        std::optional<PrivateFolder> temp;
        int asked = 0;
        const BatchChoices choices{.destination = inDir(destination), .namePattern = pattern};
        const BatchHindrance hindrance =
            checkBatchStart(choices, path(QStringLiteral("tool")), [&]() -> const PrivateFolder & {
                ++asked;
                // emplace() would destroy an earlier folder and leave references to it dangling,
                // one more reason for the limit of a single call verified below.
                return temp.emplace(inDir(tempBase));
            });
        QCOMPARE(hindrance.kind, kind);
        // Some reasons are compared only by their beginning, since the system's own words may
        // follow. Any text starts with an empty one, so the next comparison is needed to prove
        // that the ready row has no reason at all.
        QVERIFY2(hindrance.reason.startsWith(inDir(reason)), qPrintable(hindrance.reason));
        QCOMPARE(reason.isEmpty(), hindrance.reason.isEmpty());
        // False both when the folder was never asked for and when it was asked for but could not
        // be made.
        QCOMPARE(temp && temp->isValid(), privateFolderMade);
        QVERIFY(asked <= 1);
        QCOMPARE(QFileInfo::exists(path(QStringLiteral("out"))),
                 kind == BatchHindrance::Kind::None);
        if (kind == BatchHindrance::Kind::None)
            QCOMPARE(hindrance.destination, path(QStringLiteral("out")));
    }
};

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TestBatchChoices)
#include "tst_batchchoices.moc"
