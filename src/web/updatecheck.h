#pragma once

#include "postform.h"
#include "siteaddress.h"

#include <QDate>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace web {

class UpdateStore;

// Names of the update store's values.
namespace updatekeys {
inline const QString ShowUpdate = QStringLiteral("ShowUpdate");
inline const QString LastUpdateCheck = QStringLiteral("LastUpdateCheck");
inline const QString LastUpdateCheckCount = QStringLiteral("LastUpdateCheckCount");
inline const QString CurrentVersion = QStringLiteral("CurrentVersion");
inline const QString CurrentUrl = QStringLiteral("CurrentURL");
} // namespace updatekeys

// Everything one check needs from outside.
struct UpdateCheckSetup
{
    QString title;   // "<company> - <product>": sent as the application, names the store
    QString version; // the running "major.minor"
    QString host = siteHost();
    QString storeFolder; // the store's file lies here
    PostFunction post = systemPost();
    std::function<QDate()> today = &QDate::currentDate;
    int timeoutMs = 10000;
};

struct UpdateCheckResult
{
    int showUpdate = 1; // as read from the store
    bool updateAvailable = false;
    QString latestVersion;
    QString downloadUrl; // the stored link at first, the reply's when it gave one
    bool failed = false;
    QString log; // what went wrong, for diagnosis only; never shown
};

// One complete check against the site, reading and writing `store`. Never
// throws; blocks for up to two posts.
UpdateCheckResult runUpdateCheck(const UpdateCheckSetup &setup, UpdateStore &store);

// The check on a thread of its own. The window polls isDone() and reads the
// result and the store only after it returned true.
class UpdateChecker
{
public:
    explicit UpdateChecker(UpdateCheckSetup setup);
    // A check still waiting on the network gives up at once; the thread is
    // gone when this returns.
    ~UpdateChecker();

    UpdateChecker(const UpdateChecker &) = delete;
    UpdateChecker &operator=(const UpdateChecker &) = delete;

    void start();
    bool isStarted() const { return m_thread != nullptr; }
    bool isDone() const { return m_done.load(std::memory_order_acquire); }

    const UpdateCheckResult &result() const { return m_result; }
    // Opened by the check; for the menu item once the check is done.
    UpdateStore *store() const { return m_store.get(); }

private:
    UpdateCheckSetup m_setup;
    UpdateCheckResult m_result;
    std::unique_ptr<UpdateStore> m_store;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_done{false};
};

} // namespace web
