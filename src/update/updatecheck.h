#pragma once

#include "web/siteclient.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace update {

class UpdateStore;

// Names of the update store's values.
namespace updatekeys {
inline const QString ShowUpdate = QStringLiteral("ShowUpdate");
inline const QString LastUpdateCheck = QStringLiteral("LastUpdateCheck");
inline const QString LastUpdateCheckCount = QStringLiteral("LastUpdateCheckCount");
inline const QString CurrentVersion = QStringLiteral("CurrentVersion");
inline const QString CurrentUrl = QStringLiteral("CurrentURL");
} // namespace updatekeys

// Everything one check needs from outside but the site client.
struct UpdateCheckSetup
{
    QString title;       // "<company> - <product>": sent as the application, names the store
    QString version;     // the running "major.minor"
    QString host;        // the maker's site
    QString storeFolder; // the store's file lies here
    std::function<QDate()> today = &QDate::currentDate;
    std::chrono::milliseconds timeout{10000}; // per try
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

// The check's two halves, without the network. beginCheck reads the store
// and, when the site is to be asked, counts the contact and gives the form
// to send; finishCheck judges what the site's tries came to and stores the
// answer.
struct CheckStart
{
    UpdateCheckResult result;
    std::optional<web::FormFields> fields; // nothing: no contact this time
    int contactCount = 0;                  // today's contacts, this one included
};
CheckStart beginCheck(const UpdateCheckSetup &setup, UpdateStore &store);
void finishCheck(const UpdateCheckSetup &setup, UpdateStore &store, int contactCount,
                 const QList<web::PostResult> &tries, UpdateCheckResult &result);

// One complete check against the site, on the thread it lives on: started
// by start(), it reports by finished(), also when it asked nothing.
// Destroying it ends a call still under way.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    UpdateCheck(UpdateCheckSetup setup, web::SiteClient &site, QObject *parent = nullptr);
    ~UpdateCheck() override;

    void start();
    bool isStarted() const { return m_store != nullptr; }
    bool isDone() const { return m_done; }

    const UpdateCheckResult &result() const { return m_result; }
    // Opened by the check; for the menu item once the check is done.
    UpdateStore *store() const { return m_store.get(); }

Q_SIGNALS:
    void finished();

private:
    void end();

    UpdateCheckSetup m_setup;
    web::SiteClient &m_site;
    UpdateCheckResult m_result;
    std::unique_ptr<UpdateStore> m_store;
    QPointer<web::SiteCall> m_call;
    int m_contactCount = 0;
    bool m_done = false;
};

} // namespace update
