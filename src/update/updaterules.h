#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the daily update check, without threads, files or network.
namespace update {

// Contacts per calendar day, and how many of them may raise the notice.
inline constexpr int ContactsPerDay = 5;
inline constexpr int NoticesPerDay = 3;

// The day's contact count after one more contact, or nothing when the day's
// contacts are used up. A date text other than the last one starts a new day.
std::optional<int> nextContactCount(const QString &lastCheckDate, int lastCheckCount,
                                    const QString &today);

// The reply split at CR, LF or CR LF.
QStringList replyLines(const QString &reply);

// The value of a line "<tag>value</tag>" (tag in lower case, nothing around
// it); empty for anything else.
QString extractTag(const QString &line, const QString &tag);

// Whether `latest`, as the site names it, is a version to announce against
// the running `current` one: different in any way, at most
// MaxVersionLength characters and, without its dots, an integer.
inline constexpr int MaxVersionLength = 32;
bool isAnnouncedVersion(const QString &latest, const QString &current);

// The stored form of the download link and back. Non-hexadecimal input
// reads as empty; an odd last digit is ignored.
QString scrambleText(const QString &text);
QString unscrambleText(const QString &hex);

// The "os=" field: "<name> (Version <major>.<minor>, Build <build>, <edition>)",
// with " Service Pack <n>" after the name when there is one.
QString formatOperatingSystem(const QString &name, int major, int minor, int build, int servicePack,
                              bool is64Bit);
// The same for the system we run on, from QSysInfo.
QString operatingSystemDescription();

// The "local=" field: the locale's language-region name ("en-US"), "xx"
// for the C locale.
QString localeName(const QLocale &locale);

// The update store's file name: the MD5 of the title in upper-case hex.
QString updateStoreFileName(const QString &title);

} // namespace update
