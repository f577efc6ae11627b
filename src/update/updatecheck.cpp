/*
 * Asks the maker's site whether a newer version is announced and keeps the answer in the update
 * store. beginCheck() decides from the store whether to ask at all and builds the form;
 * UpdateCheck posts it and hands the tries to finishCheck(), which judges the reply. Both halves
 * work on the same result, so the stored link and the showUpdate value from the first are still
 * there for the second. Problems are gathered in the result's log instead of being thrown to the
 * caller.
 */
#include "updatecheck.h"

#include "updaterules.h"
#include "updatestore.h"

#include <QLocale>

#include <exception>

namespace update {

namespace {

const QString CheckPath = QStringLiteral("/php/check2.php");
const QString InvalidResponse = QStringLiteral("INVALIDSERVERRESPONSE");

// Writes straight into the result it is given, which must outlive it. A message also marks the
// check as failed, and finishCheck() tests that flag before each further step.
class CheckLog
{
public:
    explicit CheckLog(UpdateCheckResult &result) : m_result(result) {}

    void record(const QString &message)
    {
        if (message.trimmed().isEmpty())
            return;
        m_result.failed = true;
        if (!m_result.log.isEmpty())
            m_result.log += QStringLiteral("\n\n");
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

} // namespace

CheckStart beginCheck(const UpdateCheckSetup &setup, UpdateStore &store)
{
    CheckStart start;
    UpdateCheckResult &result = start.result;
    CheckLog log(result);
    if (!store.isOpen())
        log.record(QStringLiteral("Error: Registry open problem!"));

    const QString lastCheck = store.readText(updatekeys::LastUpdateCheck, {});
    const int lastCount = store.readInteger(updatekeys::LastUpdateCheckCount, 0);
    const QString storedUrl = store.readText(updatekeys::CurrentUrl, {});
    // Set before the early returns below, so the last known link is available even when the site
    // is not asked.
    if (!storedUrl.isEmpty())
        result.downloadUrl = unscrambleText(storedUrl);
    result.showUpdate = store.readInteger(updatekeys::ShowUpdate, 1);
    if (result.showUpdate == 0)
        return start;

    const QString today = QLocale().toString(setup.today(), QLocale::ShortFormat);
    const std::optional<int> count = nextContactCount(lastCheck, lastCount, today);
    if (!count)
        return start;
    // Counted before anything is sent, so a contact that fails or is aborted still uses up one of
    // the day's.
    store.writeText(updatekeys::LastUpdateCheck, today);
    store.writeInteger(updatekeys::LastUpdateCheckCount, *count);
    start.contactCount = *count;

    // If building the form throws, `fields` stays empty, and start() then ends the check without a
    // contact.
    try {
        start.fields = web::FormFields{
            {QStringLiteral("cmd"), QStringLiteral("check")},
            {QStringLiteral("appname"), setup.title},
            {QStringLiteral("version"), setup.version},
            {QStringLiteral("os"), operatingSystemDescription()},
            {QStringLiteral("local"), localeName(QLocale::system())},
        };
    } catch (const std::exception &error) {
        log.record(QStringLiteral("Exception Error:\n") + QString::fromLocal8Bit(error.what()));
    }
    return start;
}

void finishCheck(const UpdateCheckSetup &setup, UpdateStore &store, int contactCount,
                 const QList<web::PostResult> &tries, UpdateCheckResult &result)
{
    CheckLog log(result);
    try {
        QString reply;
        // Try 0 is the HTTPS one and try 1 the plain HTTP one; a try missing from the list counts
        // as failed.
        const web::PostResult secure = tries.value(0, web::PostResult::failure({}));
        if (secure.succeeded()) {
            reply = secure.text();
        } else {
            log.record(QStringLiteral("HTTPS Response:\n") + secure.errorMessage());
            const web::PostResult plain = tries.value(1, web::PostResult::failure({}));
            if (plain.succeeded()) {
                // The plain reply stands in for the secure one, so the failure logged above no
                // longer counts.
                log.clear();
                reply = plain.text();
            } else {
                log.record(QStringLiteral("HTTP Response:\n") + plain.errorMessage());
            }
        }

        if (reply.startsWith(QLatin1String("ERROR")))
            log.record(InvalidResponse);
        const QStringList lines = replyLines(reply);
        // Numbers lines from 1; past the end it gives an empty string, so line(4) of a three-line
        // reply is empty instead of out of bounds.
        const auto line = [&lines](qsizetype number) {
            return number <= lines.size() ? lines.at(number - 1) : QString();
        };
        if (!result.failed) {
            const QString valid = extractTag(line(4), QStringLiteral("result"));
            if (valid != QLatin1String("0") && valid != QLatin1String("1"))
                log.record(InvalidResponse);
        }
        // Reached only with a valid reply; otherwise the stored version and link stay as they
        // were.
        if (!result.failed) {
            result.latestVersion = extractTag(line(1), QStringLiteral("version"));
            store.writeText(updatekeys::CurrentVersion, result.latestVersion);
            result.downloadUrl = extractTag(line(2), QStringLiteral("url"));
            // Stored scrambled, as beginCheck() unscrambles what it reads.
            store.writeText(updatekeys::CurrentUrl, scrambleText(result.downloadUrl));
            // showUpdate must be exactly 1: another value except 0 still lets the site be asked
            // but announces nothing. The same goes for contacts beyond NoticesPerDay.
            result.updateAvailable = isAnnouncedVersion(result.latestVersion, setup.version) &&
                                     result.showUpdate == 1 && contactCount <= NoticesPerDay;
        }
    } catch (const std::exception &error) {
        log.record(QStringLiteral("Exception Error:\n") + QString::fromLocal8Bit(error.what()));
    }
}

UpdateCheck::UpdateCheck(UpdateCheckSetup setup, web::SiteClient &site, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_site(site)
{
}

UpdateCheck::~UpdateCheck()
{
    if (m_call)
        m_call->abort();
}

void UpdateCheck::start()
{
    // The store doubles as the mark of a started check, so a second call does nothing.
    if (m_store)
        return;
    m_store =
        std::make_unique<UpdateStore>(m_setup.storeFolder, updateStoreFileName(m_setup.title));
    CheckStart begun = beginCheck(m_setup, *m_store);
    m_result = std::move(begun.result);
    m_contactCount = begun.contactCount;
    // Here finished() is emitted from within start(), so receivers must be connected before
    // calling it.
    if (!begun.fields) {
        end();
        return;
    }
    m_call = m_site.postToSite(m_setup.host, CheckPath, *begun.fields, m_setup.timeout);
    connect(m_call, &web::SiteCall::finished, this, [this] {
        finishCheck(m_setup, *m_store, m_contactCount, m_call->tries(), m_result);
        end();
    });
}

void UpdateCheck::end()
{
    // Set before the signal, so that receivers already see isDone() as true.
    m_done = true;
    Q_EMIT finished();
}

} // namespace update
