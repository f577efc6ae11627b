/*
 * Asks the site whether a newer version exists and turns the answer into a result and stored
 * values. The check reads the store first, which can end it before the site is contacted, then
 * posts over https and, if that fails, over http. It runs straight through on the calling thread;
 * the checker class gives it a thread of its own. Result and store belong to that thread until the
 * atomic flag is set, so other threads must see the flag first.
 */
#include "updatecheck.h"

#include "updaterules.h"
#include "updatestore.h"

#include <QLocale>
#include <QThread>

#include <exception>

namespace web {

namespace {

const QString CheckPath = QStringLiteral("/php/check2.php");
const QString InvalidResponse = QStringLiteral("INVALIDSERVERRESPONSE");

class CheckLog
{
public:
    explicit CheckLog(UpdateCheckResult &result) : m_result(result) {}

    // Marks the check as failed and adds to the log. A blank message does neither, so a failure
    // needs some text to count.
    void record(const QString &message)
    {
        if (message.trimmed().isEmpty())
            return;
        m_result.failed = true;
        if (!m_result.log.isEmpty())
            m_result.log += QStringLiteral("\r\r");
        m_result.log += message;
    }
    void clear()
    {
        m_result.failed = false;
        m_result.log.clear();
    }

private:
    UpdateCheckResult &m_result;
};

// Both tries differ in the scheme alone; path and host stay the same.
QString addressText(const QString &scheme, const QString &host)
{
    return siteAddress(scheme, CheckPath, host).toString();
}

} // namespace

UpdateCheckResult runUpdateCheck(const UpdateCheckSetup &setup, UpdateStore &store)
{
    UpdateCheckResult result;
    CheckLog log(result);
    if (!store.isOpen())
        log.record(QStringLiteral("Error: Registry open problem!"));

    const QString lastCheck = store.readText(updatekeys::LastUpdateCheck, {});
    const int lastCount = store.readInteger(updatekeys::LastUpdateCheckCount, 0);
    // The link is kept scrambled. Reading it here gives the result a link even when the check ends
    // before contacting the site.
    const QString storedUrl = store.readText(updatekeys::CurrentUrl, {});
    if (!storedUrl.isEmpty())
        result.downloadUrl = unscrambleText(storedUrl);
    // A missing value counts as 1, so checking is on by default. With 0 the check returns here and
    // leaves the stored date and count as they were.
    result.showUpdate = store.readInteger(updatekeys::ShowUpdate, 1);
    if (result.showUpdate == 0)
        return result;

    const QString today = QLocale().toString(setup.today(), QLocale::ShortFormat);
    const std::optional<int> count = nextContactCount(lastCheck, lastCount, today);
    if (!count)
        return result;
    // Written before the post, so a contact that fails still uses up one of the day's count.
    store.writeText(updatekeys::LastUpdateCheck, today);
    store.writeInteger(updatekeys::LastUpdateCheckCount, *count);

    try {
        const FormFields fields{
            {QStringLiteral("cmd"), QStringLiteral("check")},
            {QStringLiteral("appname"), setup.title},
            {QStringLiteral("version"), setup.version},
            {QStringLiteral("os"), operatingSystemDescription()},
            {QStringLiteral("local"), localeName(QLocale::system())},
        };

        QString reply;
        const PostResult secure =
            setup.post(addressText(QStringLiteral("https"), setup.host), fields, setup.timeoutMs);
        if (secure.succeeded()) {
            reply = secure.text();
        } else {
            log.record(QStringLiteral("HTTPS Response:\r") + secure.errorMessage());
            const PostResult plain = setup.post(addressText(QStringLiteral("http"), setup.host),
                                                fields, setup.timeoutMs);
            if (plain.succeeded()) {
                // The plain reply makes up for the failed secure try; with the failure still set,
                // the reply would not be parsed below.
                log.clear();
                reply = plain.text();
            } else {
                log.record(QStringLiteral("HTTP Response:\r") + plain.errorMessage());
            }
        }

        if (reply.startsWith(QLatin1String("ERROR")))
            log.record(InvalidResponse);
        const QStringList lines = replyLines(reply);
        // Lines are numbered from 1. A number past the end gives empty text, so a reply cut short,
        // or none after two failed posts, is not read out of range.
        const auto line = [&lines](qsizetype number) {
            return number <= lines.size() ? lines.at(number - 1) : QString();
        };
        if (!result.failed) {
            // This tag only shows that the reply is well formed: 0 and 1 are treated alike, and
            // the version decides below.
            const QString valid = extractTag(line(4), QStringLiteral("result"));
            if (valid != QLatin1String("0") && valid != QLatin1String("1"))
                log.record(InvalidResponse);
        }
        if (!result.failed) {
            result.latestVersion = extractTag(line(1), QStringLiteral("version"));
            store.writeText(updatekeys::CurrentVersion, result.latestVersion);
            result.downloadUrl = extractTag(line(2), QStringLiteral("url"));
            store.writeText(updatekeys::CurrentUrl, scrambleText(result.downloadUrl));
            // Contacts beyond NoticesPerDay still refresh the stored version and link but announce
            // nothing.
            result.updateAvailable = isAnnouncedVersion(result.latestVersion, setup.version) &&
                                     result.showUpdate == 1 && *count <= NoticesPerDay;
        }
    } catch (const std::exception &error) {
        // Fields set before the exception keep their values, so the result may be partly filled.
        log.record(QStringLiteral("Exception Error:\r") + QString::fromLocal8Bit(error.what()));
    }
    return result;
}

UpdateChecker::UpdateChecker(UpdateCheckSetup setup) : m_setup(std::move(setup)) {}

UpdateChecker::~UpdateChecker()
{
    if (!m_thread)
        return;
    // Ends every event loop of the thread, including a post's wait; later
    // waits return at once, so the check runs out within moments.
    m_thread->quit();
    // The thread's function uses this object's members, so they may go only after it has ended.
    m_thread->wait();
}

// Works once per object: the thread is kept after it ends, so a later call returns at once.
void UpdateChecker::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] {
        m_store =
            std::make_unique<UpdateStore>(m_setup.storeFolder, updateStoreFileName(m_setup.title));
        m_result = runUpdateCheck(m_setup, *m_store);
        // Everything above is visible to whoever sees this.
        m_done.store(true, std::memory_order_release);
    }));
    m_thread->start();
}

} // namespace web
