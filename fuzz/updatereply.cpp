// The maker's site's answer to the update check, whatever it holds.

#include "fuzzcheck.h"

#include "update/updatecheck.h"
#include "update/updaterules.h"
#include "update/updatestore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Static, so one folder and one store.ini serve all inputs of the process, and a reply may
    // meet what an earlier one left there.
    static QTemporaryDir folder;
    update::UpdateStore store(folder.path(), QStringLiteral("store.ini"));
    const update::UpdateCheckSetup setup{.title = QStringLiteral("Maker - Program"),
                                         .version = QStringLiteral("1.2"),
                                         .host = QStringLiteral("site.invalid"),
                                         .storeFolder = folder.path()};
    update::UpdateCheckResult result;
    const QString reply = QString::fromUtf8(fuzzBytes(data, size));
    update::finishCheck(setup, store, 1, {web::PostResult::reply(reply)}, result);
    // A reply may be refused, and then nothing more is asked of the result.
    if (!result.failed) {
        // The link is stored scrambled and read back as it came.
        const QString stored = store.readText(update::updatekeys::CurrentUrl, QString());
        FUZZ_CHECK(update::unscrambleText(stored) == result.downloadUrl);
        // The length limit binds just when an update is announced; without one, latestVersion may
        // have whatever length the check left in it.
        FUZZ_CHECK(!result.updateAvailable ||
                   result.latestVersion.size() <= update::MaxVersionLength);
    }
    return 0;
}
