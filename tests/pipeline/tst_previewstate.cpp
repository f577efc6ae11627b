/*
 * Runs PreviewState through short histories of events and compares the steps it gives back with
 * what the window and the runner should see. The fixture plays both partners: it carries the steps
 * out on m_scene as the window would, and it remembers the requests so that it can answer them as
 * the runner. Each event therefore meets the pane and the runner as the earlier events left them.
 * A table covers the transitions, and separate tests look at the requested area, the 1:1 region
 * and a missing private folder. init() has to run first, since it creates the state and the scene.
 */
#include "pipeline/previewstate.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using pipeline::PreviewRequest;
using pipeline::PreviewScene;
using pipeline::PreviewState;
using pipeline::PreviewSteps;

namespace {

// What reaches the window and the runner from one event, both of the
// state's rounds (the pane opens, then the request) taken together.
struct Outcome
{
    // The table's rows and carryOut() fill these members by position, so changing their order
    // changes what the rows mean.
    bool cancel = false;
    bool clear = false;
    PreviewSteps::Pane pane = PreviewSteps::Pane::Keep;
    bool shows = false;
    // Unset means that nothing is said and the status bar keeps its text, which is different from
    // a set but empty text.
    std::optional<QString> status;
    QString requested; // the picture asked of the runner; empty: none

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// QCOMPARE finds this by argument lookup when a row fails, so it has to stay in Outcome's
// namespace. QTest frees the returned text with delete[], hence the qstrdup() below.
char *toString(const Outcome &outcome)
{
    // Indexed by the value of PreviewSteps::Pane, so the words have to follow the order of that
    // enum.
    const char *panes[] = {"keep", "reveal", "hide"};
    const QString text =
        QStringLiteral("cancel=%1 clear=%2 pane=%3 shows=%4 status=%5 requested=%6")
            .arg(outcome.cancel)
            .arg(outcome.clear)
            .arg(QLatin1String(panes[int(outcome.pane)]))
            .arg(outcome.shows)
            .arg(outcome.status ? QLatin1Char('"') + *outcome.status + QLatin1Char('"')
                                : QStringLiteral("none"))
            .arg(outcome.requested);
    return qstrdup(text.toUtf8().constData());
}

// An event of the list, the pane, the runner or the batch.
struct Event
{
    enum Kind
    {
        Enable,
        Disable,
        Click,    // on the current row
        MoveTo,   // another current row: `image`
        NewScale, // the user chose another scale
        Resize,   // the pane settled at a size the runner's copy does not serve
        Ready,    // the runner's picture of `image`
        Fail,     // the runner could not preview `image`
        BatchStarts,
        BatchEnds,
    };
    Kind kind;
    // Used by MoveTo, Ready and Fail: a bare file name, to which happen() adds the folder. Empty
    // with MoveTo means that no row is current.
    QString image = {};
};

} // namespace

// Needed for the table's columns. QList<Event> needs no declaration of its own, as Qt derives it
// from Event's.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Event)

class TestPreviewState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // The state reads this through a callback, so a test can still change it after init().
    QString m_privateFolder;
    // Optional so that init() can build a new state in place for each test and row.
    std::optional<PreviewState> m_state;
    PreviewScene m_scene;
    int m_scale = 5;
    // Keyed by full path. A later request for the same picture replaces the earlier one, so only
    // the latest can be answered.
    QHash<QString, PreviewRequest> m_requested; // the runner's last request of each picture

    QString file(const QString &name) const { return m_folder.filePath(name); }
    static Event event(Event::Kind kind, const char *image = "")
    {
        return {kind, QString::fromLatin1(image)};
    }

    // Carries out the steps as the window does: the pane opens at the size
    // the splitter gives it, and the runner works on what it is asked.
    Outcome carryOut(const PreviewSteps &steps)
    {
        Outcome outcome{steps.cancel,      steps.clearPane, steps.pane,
                        steps.showPicture, steps.status,    {}};
        // Cancelling comes before the request below: steps holding both must leave the runner
        // marked as running.
        if (steps.cancel)
            m_scene.running = false;
        if (steps.pane != PreviewSteps::Pane::Keep)
            m_scene.paneHidden = steps.pane == PreviewSteps::Pane::Hide;
        // The area is set before the second round further down, so that round already asks for a
        // picture of 300 by 150.
        if (steps.pane == PreviewSteps::Pane::Reveal)
            m_scene.paneArea = QSize(300, 150);
        if (steps.request) {
            m_scene.running = true;
            m_requested.insert(steps.request->image, *steps.request);
            outcome.requested = QFileInfo(steps.request->image).fileName();
        }
        // The second round sees the scene with the pane open. Its request is taken over, and its
        // status too if it has one; otherwise the first round's status stands.
        if (steps.thenRequest) {
            const Outcome then = carryOut(m_state->request(m_scene));
            outcome.status = then.status ? then.status : outcome.status;
            outcome.requested = then.requested;
        }
        return outcome;
    }

    // The runner is done with `image`.
    PreviewRequest answered(const QString &image)
    {
        const PreviewRequest request = m_requested.value(file(image));
        // Only the answer to the newest request leaves the runner idle. After a move from a.png to
        // b.png, an answer for a.png leaves it running, since b.png is still being worked on.
        if (request == m_state->asked())
            m_scene.running = false;
        return request;
    }

    Outcome happen(const Event &event)
    {
        switch (event.kind) {
        case Event::Enable:
            return carryOut(m_state->setEnabled(true, m_scene));
        case Event::Disable:
            return carryOut(m_state->setEnabled(false, m_scene));
        case Event::Click:
            return carryOut(m_state->ask(m_scene, true));
        case Event::MoveTo:
            m_scene.image = event.image.isEmpty() ? QString() : file(event.image);
            return carryOut(m_state->currentMoved(m_scene));
        case Event::NewScale:
            // Counting up gives a scale not yet used in this test, 6 the first time, so the
            // picture already shown no longer fits the choice.
            return carryOut(m_state->setLook(pipeline::Effect::Simple, ++m_scale, 0, m_scene));
        case Event::Resize:
            return carryOut(m_state->paneResized(m_scene, false));
        case Event::Ready: {
            // answered() comes first, so the state is handed a scene in which the runner's work is
            // already accounted for.
            const PreviewRequest request = answered(event.image);
            return carryOut(m_state->ready(QImage(4, 3, QImage::Format_RGB32), request, m_scene));
        }
        case Event::Fail: {
            const PreviewRequest request = answered(event.image);
            return carryOut(m_state->failed(QStringLiteral("broken"), request, m_scene));
        }
        case Event::BatchStarts:
            // The scene and the state are both told of the batch; starting one gives no steps to
            // carry out.
            m_scene.batchRunning = true;
            m_state->batchStarted();
            return {};
        case Event::BatchEnds:
            m_scene.batchRunning = false;
            return carryOut(m_state->batchFinished(m_scene));
        }
        // Each kind returns in its own case, so no listed event gets here.
        return {};
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // Empty files will do: the state needs the rows' files to exist, and the pictures come
        // from happen(). A name not listed here, such as gone.png, stands for a deleted file.
        for (const char *name : {"a.png", "b.png"}) {
            QFile picture(file(QLatin1String(name)));
            QVERIFY(picture.open(QIODevice::WriteOnly));
        }
        m_privateFolder = file(QStringLiteral("private"));
        m_state.emplace(QStringLiteral("tools"), [this] { return m_privateFolder; });
        // Members not named here go back to their defaults, so each test begins with a closed
        // pane, an idle runner and no batch.
        m_scene = {.image = file(QStringLiteral("a.png")), .imageSize = {640, 480}};
        m_scale = 5;
        m_requested.clear();
    }

    void transitions_data()
    {
        QTest::addColumn<QList<Event>>("before");
        QTest::addColumn<Event>("event");
        QTest::addColumn<Outcome>("expected");
        using E = Event;
        using Pane = PreviewSteps::Pane;
        const QString generating = QStringLiteral("Generating Preview Image...");
        const QString noPreview = QStringLiteral("No preview: broken");
        const QString cleared;

        // Idle.
        QTest::newRow("turned on: the current row is asked for")
            << QList<E>{} << event(E::Enable)
            << Outcome{false, true, Pane::Reveal, false, generating, QStringLiteral("a.png")};
        QTest::newRow("idle: a click asks again, keeping the picture")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png")} << event(E::Click)
            << Outcome{false, false, Pane::Reveal, false, generating, QStringLiteral("a.png")};
        QTest::newRow("idle: the picture comes and the status bar clears")
            << QList<E>{event(E::Enable)} << event(E::Ready, "a.png")
            << Outcome{false, false, Pane::Keep, true, cleared, {}};
        QTest::newRow("idle: a new pane size asks quietly")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png")} << event(E::Resize)
            << Outcome{false, false, Pane::Reveal, false, std::nullopt, QStringLiteral("a.png")};
        QTest::newRow("closed pane: a new size asks nothing")
            << QList<E>{} << event(E::Resize) << Outcome{};

        // Running: the newest request wins.
        QTest::newRow("running: the same request is not made twice")
            << QList<E>{event(E::Enable)} << event(E::Click)
            << Outcome{false, true, Pane::Reveal, false, std::nullopt, {}};
        QTest::newRow("running: another row is asked for at once")
            << QList<E>{event(E::Enable)} << event(E::MoveTo, "b.png")
            << Outcome{false, true, Pane::Reveal, false, generating, QStringLiteral("b.png")};
        QTest::newRow("running: the older row's picture is dropped")
            << QList<E>{event(E::Enable), event(E::MoveTo, "b.png")} << event(E::Ready, "a.png")
            << Outcome{};
        QTest::newRow("running: the newest row's picture is shown")
            << QList<E>{event(E::Enable), event(E::MoveTo, "b.png")} << event(E::Ready, "b.png")
            << Outcome{false, false, Pane::Keep, true, cleared, {}};

        // Failure.
        QTest::newRow("failure: nothing to show closes the pane")
            << QList<E>{event(E::Enable)} << event(E::Fail, "a.png")
            << Outcome{false, true, Pane::Hide, false, noPreview, {}};
        // Unlike the row above, a.png already has a picture from the old scale, so the failure is
        // only reported and the pane stays open.
        QTest::newRow("failure: the row's own picture stays")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png"), event(E::NewScale)}
            << event(E::Fail, "a.png") << Outcome{false, false, Pane::Keep, false, noPreview, {}};
        QTest::newRow("failure: of a row no longer current, unsaid")
            << QList<E>{event(E::Enable), event(E::MoveTo, "b.png")} << event(E::Fail, "a.png")
            << Outcome{};

        // Row change.
        QTest::newRow("row change: the shown picture's row moved")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png")} << event(E::MoveTo, "a.png")
            << Outcome{};
        QTest::newRow("row change: to the row being previewed")
            << QList<E>{event(E::Enable)} << event(E::MoveTo, "a.png") << Outcome{};
        // Cancel is expected although the runner has already answered; the state gives it whenever
        // the pane has to empty for want of a row.
        QTest::newRow("row change: no row left")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png")} << event(E::MoveTo)
            << Outcome{true, true, Pane::Hide, false, std::nullopt, {}};
        QTest::newRow("row change: its file is gone")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png")} << event(E::MoveTo, "gone.png")
            << Outcome{true, true, Pane::Hide, false, std::nullopt, {}};

        // Preview off.
        QTest::newRow("off: the pane empties and closes")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png")} << event(E::Disable)
            << Outcome{true, true, Pane::Hide, false, std::nullopt, {}};
        // The fixture still remembers the request, so the runner can answer after the cancel, as a
        // real one might.
        QTest::newRow("off: a late picture is dropped")
            << QList<E>{event(E::Enable), event(E::Disable)} << event(E::Ready, "a.png")
            << Outcome{};
        QTest::newRow("off: a click asks nothing")
            << QList<E>{event(E::Enable), event(E::Disable)} << event(E::Click) << Outcome{};
        QTest::newRow("off: a row change asks nothing")
            << QList<E>{event(E::Enable), event(E::Disable)} << event(E::MoveTo, "b.png")
            << Outcome{};

        // A batch holds the status bar.
        QTest::newRow("batch: a request says nothing")
            << QList<E>{event(E::BatchStarts)} << event(E::Enable)
            << Outcome{false, true, Pane::Reveal, false, std::nullopt, QStringLiteral("a.png")};
        QTest::newRow("batch: a preview asked before leaves the batch's text")
            << QList<E>{event(E::Enable), event(E::BatchStarts)} << event(E::Ready, "a.png")
            << Outcome{false, false, Pane::Keep, true, std::nullopt, {}};
        // The picture shown is from scale 5, while 6 was chosen during the batch and then failed.
        // The end of the batch asks for it again, without a status text.
        QTest::newRow("batch end: the pane catches up with the choices")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png"), event(E::BatchStarts),
                        event(E::NewScale), event(E::Fail, "a.png")}
            << event(E::BatchEnds)
            << Outcome{false, false, Pane::Reveal, false, std::nullopt, QStringLiteral("a.png")};
        // Scale and picture still agree here, so the end of the batch has nothing to do.
        QTest::newRow("batch end: the pane shows what is chosen")
            << QList<E>{event(E::Enable), event(E::Ready, "a.png"), event(E::BatchStarts)}
            << event(E::BatchEnds) << Outcome{};
    }

    // Each event, after a history, gives what the pane, the status bar and
    // the runner see.
    void transitions()
    {
        QFETCH(QList<Event>, before);
        // QFETCH names the variable after its column, so in this function `event` hides the helper
        // event().
        QFETCH(Event, event);
        QFETCH(Outcome, expected);
        // The history's outcomes are not compared; its effects on the state, the scene and the
        // remembered requests are what the last event builds on.
        for (const Event &earlier : before)
            happen(earlier);
        QCOMPARE(happen(event), expected);
    }

    // What the runner is asked for fits the pane as it is once opened, not
    // as it was while closed.
    void anOpenedPaneIsAskedForAtItsNewSize()
    {
        // An area of 0 by 0 while closed makes the difference visible: a request made before the
        // pane opens would carry this size instead of 300 by 150.
        m_scene.paneArea = QSize(0, 0);
        QCOMPARE(happen(event(Event::Enable)).requested, QStringLiteral("a.png"));
        QCOMPARE(m_state->asked().area, QSize(300, 150));
        QCOMPARE(m_state->asked().tempFolder, m_privateFolder);
    }

    // The shown picture is the row's: a 1:1 view asks for a part around its
    // middle, and the whole picture's late preview is not shown over it.
    void theActualSizeViewAsksForAPart()
    {
        m_scene.paneHidden = false;
        m_scene.paneArea = QSize(300, 150);
        happen(event(Event::Enable));
        happen(event(Event::Ready, "a.png"));
        QVERIFY(m_state->shown().region.isEmpty());
        m_state->setActualSize(true, m_scene);
        const PreviewSteps steps = m_state->request(m_scene);
        QVERIFY(steps.request);
        // The middle of 640 by 480 is 320, 240, and half the pane is 150 by 75, so the part begins
        // at 170, 165.
        QCOMPARE(steps.request->region, QRect(170, 165, 300, 150));
        // The steps above were not carried out, so the fixture still holds the earlier request for
        // the whole picture and can answer it late.
        const PreviewRequest whole = m_requested.value(file(QStringLiteral("a.png")));
        QCOMPARE(m_state->ready(QImage(4, 3, QImage::Format_RGB32), whole, m_scene),
                 PreviewSteps());
    }

    // Without a private folder for its files nothing is asked, and the pane
    // stays as it is.
    void noPrivateFolderNoPreview()
    {
        m_privateFolder.clear();
        // An Outcome() has Pane::Keep, so carryOut() leaves paneHidden as init() set it, which the
        // next line confirms.
        QCOMPARE(happen(event(Event::Enable)), Outcome());
        QVERIFY(m_scene.paneHidden);
    }
};

QTEST_GUILESS_MAIN(TestPreviewState)
#include "tst_previewstate.moc"
