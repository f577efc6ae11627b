/*
 * Checks how version strings get from a resource block in an ELF section to the identity the
 * program shows. A test describes a block as a VersionResourceLayout, buildVersionResource turns
 * it into bytes, fileWithBlock stores them in an ELF file, and readVersionStrings and readIdentity
 * read that file back. The two readers fail differently: the first throws platform::OSError, the
 * second returns an identity with empty names. One test reads the built program instead of a made
 * file, and another queries a block straight from its bytes.
 */
#include "elfwriter.h"
#include "identity/elfsection.h"
#include "identity/identity.h"
#include "identity/versioninfo.h"
#include "identity/versionresource.h"
#include "platform/oserror.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace identity;

namespace {

using Translations = QList<QPair<std::uint16_t, std::uint16_t>>;

// Kept in the order in which fieldsOf returns its members, since readsEveryFieldInOrder compares
// the two by position. partialEntries also reaches in by index: 0 must stay CompanyName and 3
// InternalName.
const QList<QPair<QString, QString>> FullEntries = {
    {QStringLiteral("CompanyName"), QStringLiteral("Company")},
    {QStringLiteral("FileDescription"), QStringLiteral("Description")},
    {QStringLiteral("FileVersion"), QStringLiteral("3.4.5.6")},
    {QStringLiteral("InternalName"), QStringLiteral("internal")},
    {QStringLiteral("LegalCopyright"), QStringLiteral("Copyright")},
    {QStringLiteral("LegalTrademarks"), QStringLiteral("Trademarks")},
    {QStringLiteral("OriginalFilename"), QStringLiteral("original.exe")},
    {QStringLiteral("ProductName"), QStringLiteral("Product")},
    {QStringLiteral("ProductVersion"), QStringLiteral("3.4")},
    {QStringLiteral("Comments"), QStringLiteral("Comments")},
    {QStringLiteral("PrivateBuild"), QStringLiteral("Private")},
    {QStringLiteral("SpecialBuild"), QStringLiteral("Special")},
};

// Returned by value, so a test can change one part without touching the others. The table key is
// the translation pair written in hex, 0x0409 and 0x04E4 giving 040904E4; if the two disagree, the
// strings are not found.
VersionResourceLayout fullLayout()
{
    VersionResourceLayout layout;
    layout.fileVersion = VersionNumber{3, 4, 5, 6};
    layout.productVersion = VersionNumber{3, 4, 0, 0};
    layout.stringTables = {{QStringLiteral("040904E4"), FullEntries}};
    layout.translations = Translations{{0x0409, 0x04E4}};
    return layout;
}

QStringList fieldsOf(const VersionStrings &d)
{
    return {d.companyName,    d.fileDescription, d.fileVersion,      d.internalName,
            d.legalCopyright, d.legalTrademarks, d.originalFileName, d.productName,
            d.productVersion, d.comments,        d.privateBuild,     d.specialBuild};
}

} // namespace

class TestVersionInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString fileWithBlock(const QString &name, const QByteArray &block)
    {
        const QString path = m_dir.filePath(name);
        // Aborts the run instead of using QVERIFY, whose plain return does not compile in a
        // function that returns a QString. The rows of translations() pass one and the same name,
        // so a later call has to replace the earlier file.
        if (!writeElfWithSection(path, VersionSectionName, block))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void theProgramCarriesItsOwnIdentity()
    {
        const VersionStrings data = readVersionStrings(QStringLiteral(TESSALOOM_EXE));
        QCOMPARE(data.companyName, QStringLiteral("KELDARO"));
        QCOMPARE(data.productName, QStringLiteral("Tessaloom"));
        // The block spells it "OriginalFilename"; names match without case.
        QCOMPARE(data.originalFileName, QStringLiteral("tessaloom"));
        QCOMPARE(data.fileVersion, QStringLiteral("1.2.0.0"));
        QVERIFY(data.privateBuild.isEmpty());
        QVERIFY(data.specialBuild.isEmpty());

        const Identity identity = readIdentity(QStringLiteral(TESSALOOM_EXE));
        // Two parts, against the four of the FileVersion string above: this version comes from the
        // block's fixed numbers, as partialEntries shows by removing them.
        QCOMPARE(identity.version, QStringLiteral("1.2"));
        QCOMPARE(identity.title, QStringLiteral("KELDARO - Tessaloom"));
    }

    void readsEveryFieldInOrder()
    {
        const QString path =
            fileWithBlock(QStringLiteral("full"), buildVersionResource(fullLayout()));
        QStringList expected;
        for (const auto &entry : FullEntries)
            expected << entry.second;
        QCOMPARE(fieldsOf(readVersionStrings(path)), expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        // Decides what contents means: the bytes of the version section when true, the whole file
        // when false.
        QTest::addColumn<bool>("elf");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("version"); // what the program then calls itself

        // reset() leaves out the translation table, while an empty list keeps a table without
        // pairs. Both end in ENODATA, as no pair names a string block, yet the fixed version is
        // still found and reads 3.4.
        VersionResourceLayout noTranslation = fullLayout();
        noTranslation.translations.reset();
        VersionResourceLayout emptyTranslation = fullLayout();
        emptyTranslation.translations = Translations{};

        QTest::newRow("missing file")
            << "missing" << QByteArray() << false << ENOENT << "65535.65535";
        QTest::newRow("not an executable")
            << "text" << QByteArray("plain text\n") << false << ENODATA << "65535.65535";
        QTest::newRow("empty section")
            << "empty" << QByteArray() << true << ENODATA << "65535.65535";
        // The length 8 is passed because a QByteArray made from the bare literal would end at the
        // first zero, after one byte.
        QTest::newRow("garbage block")
            << "garbage" << QByteArray("\x10\0\0\0xyzw", 8) << true << EBADMSG << "65535.65535";
        // The ELF file is well formed and the block inside it is cut to 100 bytes, so the code is
        // that of a damaged block, not the ENODATA of an absent one.
        QTest::newRow("block longer than its section")
            << "cut" << buildVersionResource(fullLayout()).left(100) << true << EBADMSG
            << "65535.65535";
        QTest::newRow("no translation table")
            << "notrans" << buildVersionResource(noTranslation) << true << ENODATA << "3.4";
        QTest::newRow("empty translation table")
            << "emptytrans" << buildVersionResource(emptyTranslation) << true << ENODATA << "3.4";
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, elf);
        QFETCH(int, code);
        QFETCH(QString, version);

        QString path = m_dir.filePath(name);
        if (elf) {
            path = fileWithBlock(name, contents);
        } else if (!contents.isEmpty()) {
            // This object lives in the branch alone, so its destructor has written and closed the
            // file before the reader opens it. With no contents neither branch runs and the path
            // names nothing, hence ENOENT.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        try {
            readVersionStrings(path);
            QFAIL("no error raised");
        } catch (const platform::OSError &error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.text(), QStringLiteral("System Error.  Code: %1.\n%2")
                                       .arg(code)
                                       .arg(platform::systemErrorMessage(code)));
        }
        // The program still starts, nameless.
        const Identity identity = readIdentity(path);
        // readIdentity meets the same failure without throwing: both names stay empty and the
        // separator remains. The version does not need the strings, so the rows that lack just a
        // translation still give 3.4.
        QCOMPARE(identity.title, QStringLiteral(" - "));
        QCOMPARE(identity.version, version);
    }

    void errorTexts()
    {
        QCOMPARE(platform::OSError(0).text(), QStringLiteral("A call to an OS function failed"));
        // Spelled out in full, whereas failures() builds its expected text with systemErrorMessage
        // and so would not notice a wrong message.
        QCOMPARE(platform::OSError(ENOENT).text(),
                 QStringLiteral("System Error.  Code: 2.\nNo such file or directory"));
    }

    void translations_data()
    {
        QTest::addColumn<Translations>("translations");
        QTest::addColumn<QString>("company");

        // Both blocks exist; only the first translation names the one read.
        QTest::newRow("first is US English")
            << Translations{{0x0409, 0x04E4}, {0x0407, 0x04B0}} << "English";
        QTest::newRow("first is German")
            << Translations{{0x0407, 0x04B0}, {0x0409, 0x04E4}} << "Deutsch";
        // Same language, other code page: no fallback.
        QTest::newRow("absent block") << Translations{{0x0409, 0x04B0}} << "";
    }

    void translations()
    {
        QFETCH(Translations, translations);
        QFETCH(QString, company);

        VersionResourceLayout layout = fullLayout();
        // One key has a capital letter and the other a small one; finding both shows that the hex
        // digits match without case.
        layout.stringTables = {
            {QStringLiteral("040904E4"),
             {{QStringLiteral("CompanyName"), QStringLiteral("English")}}},
            {QStringLiteral("040704b0"),
             {{QStringLiteral("CompanyName"), QStringLiteral("Deutsch")}}},
        };
        layout.translations = translations;
        const QString path =
            fileWithBlock(QStringLiteral("translations"), buildVersionResource(layout));
        const VersionStrings data = readVersionStrings(path);
        QCOMPARE(data.companyName, company);
        // Getting the company back from all twelve fields joined shows that the other eleven are
        // empty. For the absent block the reader returns empty strings and raises no error, unlike
        // for a block with no translation.
        QCOMPARE(fieldsOf(data).join(QString()), company);
    }

    void partialEntries()
    {
        VersionResourceLayout layout = fullLayout();
        layout.stringTables.first().entries.removeAt(3); // InternalName
        // Com, a zero and pany make 8 units. The count is given because fromUtf16 would otherwise
        // stop at the zero and leave the reader nothing to cut.
        layout.stringTables.first().entries[0].second = QString::fromUtf16(u"Com\0pany", 8);
        layout.fileVersion.reset();
        const QString path = fileWithBlock(QStringLiteral("partial"), buildVersionResource(layout));

        const VersionStrings data = readVersionStrings(path);
        QCOMPARE(data.companyName, QStringLiteral("Com")); // cut at the zero
        QVERIFY(data.internalName.isEmpty());
        QCOMPARE(data.fileVersion, QStringLiteral("3.4.5.6"));
        QCOMPARE(data.specialBuild, QStringLiteral("Special"));

        // Names without a fixed version: the version reads as all ones.
        const Identity identity = readIdentity(path);
        QCOMPARE(identity.title, QStringLiteral("Com - Product"));
        QCOMPARE(identity.version, QStringLiteral("65535.65535"));
    }

    void queriesFollowTheVersionApi()
    {
        const std::optional<VersionBlock> block =
            VersionBlock::fromBytes(buildVersionResource(fullLayout()));
        QVERIFY(block);
        // The first number sits in the high 16 bits and the second in the low 16: 3 and 4 give
        // 0x00030004.
        QCOMPARE(block->fileVersionMS(), std::uint32_t(0x00030004));
        QCOMPARE(block->queryText(u"\\StringFileInfo\\040904e4\\companyname"),
                 QStringLiteral("Company"));
        QCOMPARE(block->queryText(u"\\\\StringFileInfo\\040904E4\\ProductName\\"),
                 QStringLiteral("Product"));
        QVERIFY(!block->query(u"\\StringFileInfo\\040904E4\\ProgramID"));
        // 0409 is the start of an existing key, so this would be found if keys matched by prefix.
        QVERIFY(!block->query(u"\\StringFileInfo\\0409"));
        const std::optional<QByteArrayView> translation =
            block->query(u"\\VarFileInfo\\Translation");
        QVERIFY(translation);
        // Each number takes two bytes, the low one first: 0x0409 is 09 04 and 0x04E4 is E4 04. The
        // view owns nothing, so block must still be alive here.
        QCOMPARE(translation->toByteArray(), QByteArray("\x09\x04\xE4\x04", 4));
    }

    void sectionsOfOtherFiles()
    {
        // A file that is not ELF, and ELF without the section, have none.
        const QString other = m_dir.filePath(QStringLiteral("other"));
        QVERIFY(writeElfWithSection(other, ".text", "abc"));
        QCOMPARE(readElfSection(other, VersionSectionName), std::nullopt);
        QCOMPARE(readElfSection(other, ".text"), QByteArray("abc"));
        QVERIFY(!readElfSection(QStringLiteral(TESSALOOM_EXE), ".versioninfo.x"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
