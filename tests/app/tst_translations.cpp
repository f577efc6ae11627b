// The window in the desktop's language. Each run sets the language
// variables before Qt reads them, as a desktop session does:
//   tst_translations german          LANGUAGE=de, LANG=C.UTF-8
//   tst_translations c               LC_ALL=C, LANGUAGE=de
//   tst_translations english-first   LANGUAGE=en_GB:de, LANG=de_DE.UTF-8
#include "feedback/feedbackdialog.h"
#include "mainwindowfixture.h"
#include "platform/translations.h"
#include "update/updatenotice.h"
#include "web/siteclient.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// One command-line word and the desktop it imitates: main() looks the word up by name and puts the
// other strings into the environment. A null lcAll means that LC_ALL is removed, not set to an
// empty text.
struct Mode
{
    const char *name;
    const char *language; // LANGUAGE
    const char *lang;     // LANG
    const char *lcAll;    // LC_ALL, or none
    // The expectation the tests compare with; nothing in the program reads it. It is not the same
    // as "LANGUAGE names German": the "c" mode has LANGUAGE=de and still expects English.
    bool german;          // what the window should read
};

// The first two rows differ in LC_ALL alone, so together they show that LC_ALL=C switches off a
// LANGUAGE that would otherwise give German. In the third, English stands before German in
// LANGUAGE and has to win, although LANG is German.
constexpr Mode modes[] = {
    {"german", "de", "C.UTF-8", nullptr, true},
    {"c", "de", "C.UTF-8", "C", false},
    {"english-first", "en_GB:de", "de_DE.UTF-8", nullptr, false},
};

// Every text a person reads in `root` and its children, by the object's
// name and what the text is.
QMap<QString, QString> shownTexts(const QWidget *root)
{
    // Keys look like "fileMenu.title". Two objects with the same name and kind of text would share
    // a key, and the later one would replace the earlier.
    QMap<QString, QString> texts;
    const auto note = [&texts](const QObject *object, const char *what, const QString &text) {
        // Empty texts leave no key, so a text that is there in one language and missing in the
        // other shows up as a difference between the key lists.
        if (!text.isEmpty())
            texts.insert(object->objectName() + QLatin1Char('.') + QLatin1String(what), text);
    };
    // findChildren() leaves out the object it is called on, so the root goes in by hand; otherwise
    // the window's own title would be missed.
    QList<const QObject *> objects{root};
    for (const QObject *child : root->findChildren<QObject *>())
        objects.append(child);
    for (const QObject *object : objects) {
        // Objects without a name would all land on keys such as ".text" and overwrite one another.
        // Names starting with "qt_" belong to parts that Qt makes inside its own widgets.
        if (object->objectName().isEmpty() || object->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (const auto *action = qobject_cast<const QAction *>(object)) {
            note(action, "text", action->text());
            // A tool tip that merely repeats the action's text without the ampersands, "Open" for
            // "&Open", is passed on as empty, and note() then drops it. A tool tip with words of
            // its own is kept.
            note(action, "toolTip",
                 action->toolTip() == QString(action->text()).remove(QLatin1Char('&'))
                     ? QString()
                     : action->toolTip());
            note(action, "statusTip", action->statusTip());
            continue;
        }
        // The search returns plain QObjects too, such as layouts and models; what is neither an
        // action nor a widget has no text to read here.
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (!widget)
            continue;
        if (widget->isWindow())
            note(widget, "windowTitle", widget->windowTitle());
        note(widget, "toolTip", widget->toolTip());
        note(widget, "accessibleName", widget->accessibleName());
        note(widget, "accessibleDescription", widget->accessibleDescription());
        // The first matching type decides, so a widget gives its text through one branch. Combo
        // box items are numbered from 0: "formatCombo.item3" is the fourth entry.
        if (const auto *menu = qobject_cast<const QMenu *>(widget))
            note(menu, "title", menu->title());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            note(button, "text", button->text());
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            note(label, "text", label->text());
        else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
            note(box, "title", box->title());
        else if (const auto *bar = qobject_cast<const QToolBar *>(widget))
            note(bar, "windowTitle", bar->windowTitle());
        else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                note(combo, qPrintable(QStringLiteral("item%1").arg(i)), combo->itemText(i));
    }
    return texts;
}

// Texts that read the same in German: names of formats, keys and signs,
// words German has taken over, and the main window's title, which is the
// maker's and the product's names.
bool sameInEveryLanguage(const QString &text)
{
    // The whole text has to match: "PNG" is excused, "PNG files" would not be. A new text that is
    // rightly the same in German has to be added here, or everyTextFollowsTheLanguage() fails in
    // the german mode.
    static const QStringList same{
        QStringLiteral("PNG"),
        QStringLiteral("JPG"),
        QStringLiteral("BMP"),
        QStringLiteral("WEBP"),
        QStringLiteral("TIFF"),
        QStringLiteral("1:1"),
        QStringLiteral("%"),
        QStringLiteral("px"),
        QStringLiteral("F1"),
        QStringLiteral("✕"),
        QStringLiteral("Quadtree"),
        QStringLiteral("Feedback"),
        QStringLiteral("KELDARO - Tessaloom"),
    };
    return same.contains(text);
}

} // namespace

// One process tests one mode, since the language is settled before the application exists. The
// tests that take the translators away put them back, because the tests after them rely on the
// same installed set.
class TestTranslations : public QObject, private MainWindowFixture
{
    Q_OBJECT

public:
    explicit TestTranslations(const Mode &mode) : m_mode(mode) {}

private:
    // A reference, not a copy: the Mode must outlive the test object. main() passes an element of
    // the static table, which does.
    const Mode &m_mode;
    // What installTranslations() returned in initTestCase(), kept so that
    // picksTheDesktopsLanguage() can check it.
    QString m_loaded;

    web::SiteClient m_site;

    // A window as it reads with the translators installed now.
    QMap<QString, QString> windowTexts(const QString &window = QStringLiteral("main"))
    {
        // The window is built anew on each call, so its texts come from the translators installed
        // at that moment and no change of language has to reach an open window. The map holds its
        // own strings and stays valid after closeWindow().
        if (window == QLatin1String("main")) {
            makeWindow();
            QMap<QString, QString> texts = shownTexts(m_form.get());
            closeWindow();
            return texts;
        }
        std::unique_ptr<QWidget> made;
        if (window == QLatin1String("feedback")) {
            identity::Identity product;
            product.productName = QStringLiteral("Tessaloom");
            made = std::make_unique<feedback::FeedbackDialog>(product, m_dialogs, m_shell, m_site,
                                                              QStringLiteral("keldaro.example"));
        } else {
            // Any name but "main" and "feedback" ends here. The notice is read as a child of a
            // bare widget, which has no object name and so adds no texts of its own.
            auto owner = std::make_unique<QWidget>();
            new update::UpdateNotice({QStringLiteral("Tessaloom"), QStringLiteral("2.10"),
                                      QStringLiteral("https://dl.example/t.deb"),
                                      QStringLiteral("keldaro.example")},
                                     m_shell, owner.get());
            made = std::move(owner);
        }
        return shownTexts(made.get());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so that standard paths looked up from here on lead to Qt's test locations
        // and not to the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        setUpFolder();
        // The real tool beside the program; an empty list never runs it.
        QVERIFY(QDir().mkpath(m_appFolder + QStringLiteral("/gmic")));
        // The folder has to exist before the link can be made in it, hence the mkpath() above.
        QVERIFY(QFile::link(QStringLiteral(GMIC_EXECUTABLE),
                            m_appFolder + QStringLiteral("/gmic/gmic")));
        // Done once for the run, before any window is made. The tests below find the translators
        // as children of the application, so they depend on that ownership.
        m_loaded = platform::installTranslations(*qApp);
    }

    void picksTheDesktopsLanguage()
    {
        QCOMPARE(m_loaded, m_mode.german ? QStringLiteral("de") : QString());
        // Qt's own texts come in the same language: the names of keys in the
        // menus, the buttons of its dialogs.
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText),
                 m_mode.german ? QStringLiteral("Strg+O") : QStringLiteral("Ctrl+O"));
    }

    void menusButtonsAndBoxes_data()
    {
        QTest::addColumn<QString>("text"); // object name and what
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        // The key serves as the row's name as well, so a failure names the object. The texts are
        // read as UTF-8 because the German ones contain umlauts.
        const auto row = [](const char *what, const char *english, const char *german) {
            QTest::newRow(what) << QString::fromLatin1(what) << QString::fromUtf8(english)
                                << QString::fromUtf8(german);
        };
        row("fileMenu.title", "&File", "&Datei");
        row("settingsMenu.title", "&Settings", "&Einstellungen");
        row("helpMenu.title", "&Help", "&Hilfe");
        row("actionAddFiles.text", "Add Files...", "Dateien hinzufügen...");
        row("actionAddFolder.text", "Add Folder...", "Ordner hinzufügen...");
        row("actionExit.text", "Exit", "Beenden");
        row("actionShowPreview.text", "Show Preview", "Vorschau anzeigen");
        row("convertButton.text", "Convert", "Konvertieren");
        row("simpleEffect.text", "Simple", "Einfach");
        row("formatCombo.item0", "PNG", "PNG");
        row("formatCombo.item3", "WEBP", "WEBP");
    }

    void menusButtonsAndBoxes()
    {
        QFETCH(QString, text);
        QFETCH(QString, english);
        QFETCH(QString, german);
        // A key that is not in the map gives an empty string, which no row expects, so a renamed
        // object fails here instead of passing unnoticed.
        QCOMPARE(windowTexts().value(text), m_mode.german ? german : english);
    }

    void everyTextFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("window");
        // A lower bound, so that the comparison cannot pass because hardly any texts were found:
        // two empty maps would be equal.
        QTest::addColumn<int>("texts"); // at least
        QTest::newRow("main window") << QStringLiteral("main") << 40;
        QTest::newRow("feedback") << QStringLiteral("feedback") << 5;
        QTest::newRow("update notice") << QStringLiteral("notice") << 2;
    }

    // Every text of a window changes with the language, or none does.
    void everyTextFollowsTheLanguage()
    {
        QFETCH(QString, window);
        QFETCH(int, texts);
        const QMap<QString, QString> shown = windowTexts(window);
        // The same window is read twice, first with the translators and then without. They go back
        // in before the first check, because a failing QVERIFY2 or QCOMPARE leaves the function at
        // once and later tests would then run untranslated.
        const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
        for (QTranslator *translator : translators)
            QCoreApplication::removeTranslator(translator);
        const QMap<QString, QString> english = windowTexts(window);
        for (QTranslator *translator : translators)
            QCoreApplication::installTranslator(translator);

        QVERIFY2(english.size() >= texts, qPrintable(QStringList(english.values()).join(u',')));
        QCOMPARE(shown.keys(), english.keys());
        // With no translation loaded, taking the translators away must change nothing at all.
        if (!m_mode.german) {
            QCOMPARE(shown, english);
            return;
        }
        QStringList untranslated;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            // "&File" still reading "&File" is reported as "fileMenu.title: &File", while "PNG"
            // passes through the list of exceptions. All leftovers are gathered first, so one run
            // names the lot.
            if (shown.value(it.key()) == it.value() && !sameInEveryLanguage(it.value()))
                untranslated << it.key() + QStringLiteral(": ") + it.value();
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    }

    // The list's column titles come from its model, and the list hears of
    // a change of language while the window is open.
    void listColumnTitles()
    {
        openWindow();
        const QAbstractItemModel &list = *ui().imageList->model();
        // Asks the model afresh on each call, so the same lambda serves before and after the
        // change of language.
        const auto titles = [&list] {
            QStringList read;
            for (int column = 0; column < list.columnCount(); ++column)
                read << list.headerData(column, Qt::Horizontal).toString();
            return read;
        };
        const QStringList english{"Image Files", "Width", "Height"};
        const QStringList german{"Bilddateien", "Breite", "Höhe"};
        QCOMPARE(titles(), m_mode.german ? german : english);
        if (m_mode.german) {
            // The spy has to be listening before the first translator goes, or a signal sent
            // during the removal would be lost. The wait below also allows for one that comes
            // later from the event loop.
            QSignalSpy changed(&list, &QAbstractItemModel::headerDataChanged);
            const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
            for (QTranslator *translator : translators)
                QCoreApplication::removeTranslator(translator);
            QTRY_VERIFY(!changed.isEmpty());
            QCOMPARE(titles(), english);
            for (QTranslator *translator : translators)
                QCoreApplication::installTranslator(translator);
        }
        closeWindow();
    }

    // A status text set by the code, not the form.
    void statusAfterABatch()
    {
        openWindow();
        // Nothing was added, so the batch is empty and ends without running the tool; the status
        // is waited for, not expected at once.
        QTest::mouseClick(ui().convertButton, Qt::LeftButton);
        QTRY_COMPARE(status(),
                     m_mode.german ? QStringLiteral("Abgeschlossen") : QStringLiteral("Completed"));
        closeWindow();
    }
};

// The order matters: choose the mode, set the environment, drop the mode's word from the
// arguments, and only then create the application.
int main(int argc, char **argv)
{
    const Mode *mode = nullptr;
    for (const Mode &candidate : modes) {
        if (argc > 1 && std::strcmp(argv[1], candidate.name) == 0)
            mode = &candidate;
    }
    // A missing or unknown word ends the run with status 2 before Qt is started.
    if (!mode) {
        std::fprintf(stderr, "usage: %s german|c|english-first [test options]\n", argv[0]);
        return 2;
    }
    // The desktop's language is read once, when Qt first asks for it.
    setenv("LANGUAGE", mode->language, 1);
    setenv("LANG", mode->lang, 1);
    // LC_MESSAGES outranks LANG, and LC_ALL outranks both, so values inherited from the caller's
    // shell would override the mode. Both are cleared unless the mode sets LC_ALL itself.
    unsetenv("LC_MESSAGES");
    if (mode->lcAll)
        setenv("LC_ALL", mode->lcAll, 1);
    else
        unsetenv("LC_ALL");
    // Takes the mode's word out: {program, german, -v2} with argc 3 becomes {program, -v2} with
    // argc 2. Left in, QTest would take "german" for the name of a test function.
    argv[1] = argv[0];
    --argc;
    ++argv;
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    TestTranslations test(*mode);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
